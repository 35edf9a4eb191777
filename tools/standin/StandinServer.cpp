/*
 * Runs an HTTP server on the IPv4 loopback address that answers the app's service requests with
 * canned data. libsoup delivers each request to handle, which reads the body and passes the
 * method, path and body to respond. respond picks a reply by method and path prefix. For the two
 * API paths, an injected failure chosen in the options can replace the normal answer. serveFile
 * lets files from a promotion folder take precedence over the built-in promotion assets, and every
 * request result is written through log.
 */
#include "standin/StandinServer.h"

#include "standin/StandinPages.h"

#include "core/Json.h"

#include <libsoup/soup.h>

#include <fstream>
#include <span>
#include <sstream>

namespace standin {

namespace {

// One entry of the app list; the company name is the same for each entry.
core::Value app(char const* bundleId, char const* scheme, char const* name)
{
    return core::Value::makeDictionary({
        { "bundle_id", bundleId },
        { "url_scheme", scheme },
        { "name", name },
        { "company_name", "Kelu Dulo" },
    });
}

// SOUP_MEMORY_COPY makes libsoup copy the bytes, so body can be a temporary.
void reply(SoupServerMessage* message, int status, std::string const& body, char const* contentType = "application/json")
{
    soup_server_message_set_status(message, guint(status), nullptr);
    soup_server_message_set_response(message, contentType, SOUP_MEMORY_COPY, body.data(), body.size());
}

void replyJson(SoupServerMessage* message, int status, core::Value const& value)
{
    // If serialization fails, the reply is the text "null" with status 200 still set.
    reply(message, status, core::Json::serialize(value).value_or("null"));
}

char const* contentTypeOf(std::filesystem::path const& file)
{
    // The match is case-sensitive, so "TILE.PNG" is served as application/octet-stream.
    auto extension = file.extension().string();
    if (extension == ".png")
        return "image/png";
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".html")
        return "text/html; charset=utf-8";
    if (extension == ".json")
        return "application/json";
    return "application/octet-stream";
}

// A plain file name: no folders, no dot names.
bool isPlainFileName(std::string const& name)
{
    // Rejects "", "a/b", "a\\b", ".hidden" and "..", so a name can only refer to a file directly
    // inside the promotion folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name[0] != '.';
}

// What a wrong-types or null-members answer holds in place of each member.
core::Value wrongMember(StandinServer::Failure failure, int index)
{
    // NullMembers makes every member null. Otherwise members cycle through four wrong types by
    // position, so promo_id, which has index 4, gets 42 again, like image_url at index 0.
    if (failure == StandinServer::Failure::NullMembers)
        return core::Value();
    switch (index % 4) {
    case 0: return core::Value(42);
    case 1: return core::Value::makeArray({ "https://example.org/" });
    case 2: return core::Value::makeDictionary({ { "url", "https://example.org/" } });
    default: return core::Value(true);
    }
}

// For the app list, the answer is an array holding one wrongly typed app and the bare number 7.
// For the promotion tile, it is a single object with all five expected keys.
core::Value wrongAnswer(StandinServer::Failure failure, bool appList)
{
    static constexpr char const* kAppMembers[] = { "bundle_id", "url_scheme", "name", "company_name" };
    static constexpr char const* kPromotionMembers[] = { "image_url", "page_url", "campaign_id", "campaign_name", "promo_id" };
    int index = 0;
    core::Value::Dictionary members;
    for (char const* key : appList ? std::span<char const* const>(kAppMembers) : std::span<char const* const>(kPromotionMembers))
        members[key] = wrongMember(failure, index++);
    return appList ? core::Value::makeArray({ core::Value(std::move(members)), core::Value(7) }) : core::Value(std::move(members));
}

} // namespace

// Names must match exactly, so "Hang" and "none " give nullopt.
std::optional<StandinServer::Failure> StandinServer::failureNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Failure> kNames[] = {
        { "none", Failure::None },
        { "refuse", Failure::Refuse },
        { "hang", Failure::Hang },
        { "500", Failure::Status500 },
        { "garbage", Failure::Garbage },
        { "huge", Failure::Huge },
        { "wrong-types", Failure::WrongTypes },
        { "null-members", Failure::NullMembers },
    };
    for (auto const& [text, failure] : kNames)
        if (text == name)
            return failure;
    return std::nullopt;
}

std::unique_ptr<StandinServer> StandinServer::start(Options options, std::string& error)
{
    // The object is built first, so its handler is registered before any connection can be
    // accepted.
    std::unique_ptr<StandinServer> server(new StandinServer(std::move(options)));
    GError* failure = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, guint16(server->m_options.port));
    g_object_unref(loopback);
    bool listening = soup_server_listen(server->m_server, address, SoupServerListenOptions(0), &failure);
    g_object_unref(address);
    if (!listening) {
        error = failure ? failure->message : "cannot listen";
        g_clear_error(&failure);
        return nullptr;
    }
    GSList* uris = soup_server_get_uris(server->m_server);
    // With no listening URI, the port stays 0, and baseAddress then names port 0.
    server->m_port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return server;
}

StandinServer::StandinServer(Options options)
    : m_options(std::move(options))
    , m_server(soup_server_new(nullptr, nullptr))
{
    // A null path registers the handler for every path. The lambda adapts libsoup's callback type
    // to handle's void* parameters.
    soup_server_add_handler(
        m_server, nullptr,
        +[](SoupServer* server, SoupServerMessage* message, char const* path, GHashTable* query, gpointer self) {
            StandinServer::handle(server, message, path, query, self);
        },
        this, nullptr);
}

StandinServer::~StandinServer()
{
    soup_server_disconnect(m_server);
    g_object_unref(m_server);
}

std::string StandinServer::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void StandinServer::handle(SoupServer*, SoupServerMessage* message, char const* path, void*, void* data)
{
    auto* self = static_cast<StandinServer*>(data);
    std::string body;
    // A missing or empty request body leaves body empty, which later fails JSON parsing on POST.
    if (SoupMessageBody* requestBody = soup_server_message_get_request_body(message); requestBody && requestBody->length) {
        GBytes* bytes = soup_message_body_flatten(requestBody);
        gsize size = 0;
        auto const* text = static_cast<char const*>(g_bytes_get_data(bytes, &size));
        body.assign(text, size);
        g_bytes_unref(bytes);
    }
    // A null path becomes "", which matches no route and gets the 404 reply.
    self->respond(message, soup_server_message_get_method(message), path ? path : "", body);
}

void StandinServer::respond(SoupServerMessage* message, std::string const& method, std::string const& path, std::string const& body)
{
    // Only POST bodies are parsed; other methods get a failed result that no GET branch reads.
    auto json = method == "POST" ? core::Json::parse(body) : core::Result<core::Value>::failure("no body");

    // Failure injection applies only to the two API paths and runs before their normal handling;
    // the collect and GET routes are never affected. When fail has already replied, nothing more
    // is sent.
    if (method == "POST" && (path == "/api/applist" || path == "/api/titleTile") && fail(message, path))
        return;
    if (method == "POST" && path == "/api/applist") {
        // Any valid JSON is accepted here, including an array or a number, whereas titleTile
        // insists on an object.
        if (!json)
            return refuse(message, "POST /api/applist: 400 (body is not JSON)", "JSON body expected");
        log("POST /api/applist: 200");
        return replyJson(message, 200, core::Value::makeArray({
            app("com.keludulo.teaparty", "keludulo-teaparty", "Tea Party"),
            app("com.keludulo.bathtime", "keludulo-bathtime", "Bath Time"),
            app("com.keludulo.littlegarden", "keludulo-littlegarden", "Little Garden"),
        }));
    }
    if (method == "POST" && path == "/api/titleTile") {
        if (!json || !json->isDictionary())
            return refuse(message, "POST /api/titleTile: 400 (body is not a JSON object)", "JSON object expected");
        log("POST /api/titleTile: 200");
        return replyJson(message, 200, core::Value::makeDictionary({
            { "image_url", baseAddress() + "promo/tile.png" },
            { "page_url", baseAddress() + "promo/page.html" },
            { "campaign_id", "standin-campaign" },
            { "campaign_name", "Stand-in Campaign" },
            { "promo_id", "standin-promo-1" },
        }));
    }
    // Any path under "/collect/" is accepted. The events member must be an array.
    if (method == "POST" && path.rfind("/collect/", 0) == 0) {
        auto const* events = json ? json->find("events") : nullptr;
        if (!events || !events->isArray())
            return refuse(message, "POST " + path + ": 400 (not a batch)", "batch expected");
        std::string names;
        // Each event is named by its "event", else its "name", else its "event_token" member, else
        // "?". For example, [{event:"a"},{name:"b"},{}] is logged as "a, b, ?".
        for (auto const& event : *events->array()) {
            auto const* name = event.find("event");
            if (!name)
                name = event.find("name");
            if (!name)
                name = event.find("event_token");
            names += (names.empty() ? "" : ", ") + (name ? name->textValue("?") : std::string("?"));
        }
        log("POST " + path + ": 200, " + std::to_string(events->size()) + " events: " + names);
        // Reports how many events arrived, without checking their contents.
        return replyJson(message, 200, core::Value::makeDictionary({ { "accepted", int(events->size()) } }));
    }
    if (method == "GET" && path == "/remote-config") {
        log("GET /remote-config: 200");
        return replyJson(message, 200, core::Value::makeDictionary({ { "entries", core::Value(m_options.remoteConfig) } }));
    }
    // A readable file with a plain name in the promotion folder wins. Otherwise control falls
    // through to the built-in tile.png and page.html, and any other /promo/ path ends in 404.
    if (method == "GET" && path.rfind("/promo/", 0) == 0 && serveFile(message, path))
        return;
    if (method == "GET" && path == "/promo/tile.png") {
        log("GET " + path + ": 200");
        // The built-in tile is always drawn at 300 pixels square. If drawing fails, it is an empty
        // 200 reply.
        return reply(message, 200, promotionTilePicture(300), "image/png");
    }
    if (method == "GET" && path == "/promo/page.html") {
        log("GET " + path + ": 200");
        return reply(message, 200, promotionPage(), "text/html; charset=utf-8");
    }
    // Every path under "/for-parents/" gets the same page.
    if (method == "GET" && path.rfind("/for-parents/", 0) == 0) {
        log("GET " + path + ": 200");
        return reply(message, 200, parentsPage(), "text/html; charset=utf-8");
    }
    // Anything unmatched ends here, including a GET to an API path and a POST to a /promo/ path.
    log(method + " " + path + ": 404");
    reply(message, 404, "not found", "text/plain");
}

bool StandinServer::serveFile(SoupServerMessage* message, std::string const& path)
{
    // Strips the seven characters of "/promo/", so "/promo/tile.png" gives "tile.png".
    std::string name = path.substr(7);
    if (!m_options.promoFolder || !isPlainFileName(name))
        return false;
    auto file = *m_options.promoFolder / name;
    std::ifstream in(file, std::ios::binary);
    // If the file is missing or unreadable, false lets respond try the built-in answers.
    if (!in)
        return false;
    std::stringstream content;
    content << in.rdbuf();
    log("GET " + path + ": 200");
    reply(message, 200, content.str(), contentTypeOf(file));
    return true;
}

bool StandinServer::fail(SoupServerMessage* message, std::string const& path)
{
    // When m_failPromotionOnly is set, the app list is answered normally and only titleTile gets
    // the configured failure.
    auto const failure = m_failPromotionOnly && path != "/api/titleTile" ? Failure::None : m_options.failure;
    std::string const line = "POST " + path + ": ";
    switch (failure) {
    case Failure::None:
        return false;
    case Failure::Refuse:
        log(line + "connection closed without an answer");
        // Taking the connection out of libsoup and closing it means the client sees the socket
        // close with no HTTP response at all.
        if (GIOStream* stream = soup_server_message_steal_connection(message)) {
            g_io_stream_close(stream, nullptr, nullptr);
            g_object_unref(stream);
        }
        return true;
    case Failure::Hang:
        log(line + "left without an answer");
        // Pausing keeps the request open with no response sent while it stays paused.
        soup_server_message_pause(message);
        return true;
    case Failure::Status500:
        log(line + "500");
        reply(message, 500, "internal error", "text/plain");
        return true;
    case Failure::Garbage:
        log(line + "200, not JSON");
        reply(message, 200, "<html>\x01 this is not JSON {", "application/json");
        return true;
    case Failure::Huge:
        log(line + "200, " + std::to_string(kHugeBodySize) + " bytes");
        // One JSON array holding a single string of kHugeBodySize 'x' characters, so the body is
        // four bytes longer than that count.
        reply(message, 200, "[\"" + std::string(kHugeBodySize, 'x') + "\"]");
        return true;
    case Failure::WrongTypes:
    case Failure::NullMembers:
        log(line + (failure == Failure::NullMembers ? "200, null members" : "200, members of the wrong types"));
        // The shape follows the path: an array for the app list, an object for titleTile.
        replyJson(message, 200, wrongAnswer(failure, path == "/api/applist"));
        return true;
    }
    // Reached only for a value outside the enumerators, which is treated like None.
    return false;
}

void StandinServer::refuse(SoupServerMessage* message, std::string const& line, char const* error)
{
    log(line);
    // Client errors carry a JSON object with a single error member.
    replyJson(message, 400, core::Value::makeDictionary({ { "error", error } }));
}

void StandinServer::log(std::string const& line) const
{
    // Without a logger, lines are dropped.
    if (m_logger)
        m_logger(line);
}

} // namespace standin
