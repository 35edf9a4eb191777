#pragma once
// LoopbackServer: a tiny HTTP server on 127.0.0.1 for tests, on the default GLib main context (so it
// answers while the test runs the GLib loop). Routes map a path to a reply; every request is recorded.
// A reply may be held: the request then gets no answer until the server goes (time-out tests); or left
// unfinished: its body is sent without a length and the answer never ends.
// It can also serve https with a self-signed certificate, which a verifying client must refuse.
// Header-only so that every test folder can use it.

#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testing_net {

class LoopbackServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string body;
        std::string contentType;
        std::map<std::string, std::string> headers; // by lower-case name
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        bool hold = false; // never answer
        bool unfinished = false; // send the body in chunks (no length given), then never end the answer
    };
    using Route = std::function<Reply(Request const&)>;

    enum class Scheme { Http, HttpsSelfSigned };

    explicit LoopbackServer(Scheme scheme = Scheme::Http)
        : m_scheme(scheme)
    {
        GError* error = nullptr;
        if (scheme == Scheme::HttpsSelfSigned) {
            GTlsCertificate* certificate = g_tls_certificate_new_from_pem(kSelfSignedPem, -1, &error);
            if (!certificate)
                g_error("test certificate: %s", error->message);
            m_server = soup_server_new("tls-certificate", certificate, nullptr);
            g_object_unref(certificate);
        } else {
            m_server = soup_server_new(nullptr, nullptr);
        }
        auto options = SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | (scheme == Scheme::HttpsSelfSigned ? SOUP_SERVER_LISTEN_HTTPS : 0));
        if (!soup_server_listen_local(m_server, 0, options, &error)) {
            g_error("loopback server cannot listen: %s", error->message);
        }
        GSList* uris = soup_server_get_uris(m_server);
        m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        soup_server_add_handler(m_server, nullptr, &LoopbackServer::handle, this, nullptr);
    }

    ~LoopbackServer()
    {
        for (auto* message : m_held)
            g_object_unref(message);
        soup_server_disconnect(m_server);
        g_object_unref(m_server);
    }

    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    // "http://127.0.0.1:<port>/" (or https) followed by `path`.
    std::string address(std::string const& path = {}) const
    {
        return std::string(m_scheme == Scheme::Http ? "http" : "https") + "://127.0.0.1:" + std::to_string(m_port) + "/" + path;
    }
    int port() const { return m_port; }

    // Routes by exact path ("/api/applist"); unrouted paths answer 404.
    void route(std::string path, Route route) { m_routes[std::move(path)] = std::move(route); }
    void reply(std::string path, int status, std::string body, std::string contentType = "application/json")
    {
        route(std::move(path), [=](Request const&) { return Reply { status, body, contentType, false }; });
    }

    std::vector<Request> const& requests() const { return m_requests; }

private:
    // A certificate for 127.0.0.1 that no trust store knows, with its key (test data only).
    static constexpr char const* kSelfSignedPem = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUKCWQqSIlwbiXOJsEkcrP7jD0R8wwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDEwMDEzM1oYDzIxMjYxMTIw
MTAwMTMzWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARUO4N0R45teLqggE6ctwLqdKAZ2aE+Mg3IlUYSRcUQWBZrGzKmnV48
dPMfPy14D0UqR6f6FsTJeB0WSgXRL3F9o2QwYjAdBgNVHQ4EFgQUFWY4AxUqMIqp
bvituJiHGDKyQUMwHwYDVR0jBBgwFoAUFWY4AxUqMIqpbvituJiHGDKyQUMwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQCtjN6k/jsl2HgBZnrU96qBEffY8Hx6aVkOcD8W9S1cSwIgFIFnqX7kX+PRYYqG
35WCCElX7ZsuBQQUhFl2nJ5JQ4U=
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgy/AL6PoHVDbcIXZP
8i40A+ZXbvm76fmoPbHKoM260hehRANCAARUO4N0R45teLqggE6ctwLqdKAZ2aE+
Mg3IlUYSRcUQWBZrGzKmnV48dPMfPy14D0UqR6f6FsTJeB0WSgXRL3F9
-----END PRIVATE KEY-----
)";

    static void handle(SoupServer*, SoupServerMessage* message, char const* path, GHashTable*, gpointer data)
    {
        auto* self = static_cast<LoopbackServer*>(data);
        Request request;
        request.method = soup_server_message_get_method(message);
        request.path = path;
        SoupMessageBody* body = soup_server_message_get_request_body(message);
        if (body && body->length) {
            GBytes* bytes = soup_message_body_flatten(body);
            gsize size = 0;
            auto const* text = static_cast<char const*>(g_bytes_get_data(bytes, &size));
            request.body.assign(text, size);
            g_bytes_unref(bytes);
        }
        char const* contentType = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "content-type");
        request.contentType = contentType ? contentType : "";
        soup_message_headers_foreach(soup_server_message_get_request_headers(message), [](char const* name, char const* value, gpointer out) {
            std::string key = name;
            for (char& c : key)
                c = char(g_ascii_tolower(c));
            (*static_cast<std::map<std::string, std::string>*>(out))[key] = value;
        }, &request.headers);
        self->m_requests.push_back(request);

        auto found = self->m_routes.find(request.path);
        if (found == self->m_routes.end()) {
            soup_server_message_set_status(message, 404, nullptr);
            return;
        }
        Reply reply = found->second(request);
        if (reply.hold) {
            self->m_held.push_back(SOUP_SERVER_MESSAGE(g_object_ref(message)));
            soup_server_message_pause(message);
            return;
        }
        soup_server_message_set_status(message, guint(reply.status), nullptr);
        if (reply.unfinished) {
            auto* headers = soup_server_message_get_response_headers(message);
            soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
            soup_message_headers_set_content_type(headers, reply.contentType.c_str(), nullptr);
            soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, reply.body.data(), reply.body.size());
            self->m_held.push_back(SOUP_SERVER_MESSAGE(g_object_ref(message)));
            return;
        }
        soup_server_message_set_response(message, reply.contentType.c_str(), SOUP_MEMORY_COPY, reply.body.data(), reply.body.size());
    }

    Scheme m_scheme = Scheme::Http;
    SoupServer* m_server = nullptr;
    int m_port = 0;
    std::map<std::string, Route> m_routes;
    std::vector<Request> m_requests;
    std::vector<SoupServerMessage*> m_held;
};

} // namespace testing_net
