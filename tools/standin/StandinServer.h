#pragma once
// standin::StandinServer: the local stand-in of the maker's services, an HTTP server on 127.0.0.1 only,
// on the default GLib main context. It answers:
//   POST /api/applist        (a JSON body)   the maker's apps: [{bundle_id, url_scheme, name, company_name}]
//   POST /api/titleTile      (a JSON object) a promotion: {image_url, page_url, campaign_id, campaign_name, promo_id}
//   POST /collect/<client>   (a JSON object with "events")  takes an analytics batch, logs its event names
//   GET  /remote-config      {"entries": {...}}: the configured entries, none by default
//   GET  /promo/tile.png     the promotion tile's picture
//   GET  /promo/page.html    the promotion page
//   GET  /for-parents/...    the parents' page, which uses every native handler of the page bridge
//   GET  /promo/<file>       a file of the promo folder, when one is given (plain file names only; it
//                            takes the place of the built-in picture and page of the same name)
// A POST whose body is not the JSON asked for gets 400; anything else 404. Every request makes one log
// line; batch envelopes (which carry tokens) are never logged.
//
// A failure mode, chosen per run (or changed by a test), makes both cross-promotion requests fail in
// one way: refuse (the connection is closed without an answer), hang (never answered), status500,
// garbage (a 200 answer that is not JSON), huge (a 200 answer larger than any client takes), wrong
// types (members that are numbers, lists or objects) or null members. A test may have it fail the
// promotion request only, so that the app list is answered first.

#include "core/Value.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace standin {

class StandinServer {
public:
    using Logger = std::function<void(std::string const& line)>;

    enum class Failure { None, Refuse, Hang, Status500, Garbage, Huge, WrongTypes, NullMembers };
    // "refuse", "hang", "500", "garbage", "huge", "wrong-types", "null-members" ("none": None).
    static std::optional<Failure> failureNamed(std::string_view name);
    static constexpr std::size_t kHugeBodySize = 9 * 1024 * 1024;

    struct Options {
        int port = 0; // 0: any free port
        Failure failure = Failure::None;
        std::optional<std::filesystem::path> promoFolder;
        core::Value::Dictionary remoteConfig;
    };

    // Nothing, with `error` set, when it cannot listen.
    static std::unique_ptr<StandinServer> start(Options options, std::string& error);
    ~StandinServer();
    StandinServer(StandinServer const&) = delete;
    StandinServer& operator=(StandinServer const&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string baseAddress() const;
    void setLogger(Logger logger) { m_logger = std::move(logger); }
    Failure failure() const { return m_options.failure; }
    void setFailure(Failure failure) { m_options.failure = failure; }
    // Whether the failure mode spares the app list and fails only the promotion request.
    void setFailingThePromotionOnly(bool only) { m_failPromotionOnly = only; }

private:
    explicit StandinServer(Options options);
    static void handle(SoupServer*, SoupServerMessage* message, char const* path, void* query, void* self);
    void respond(SoupServerMessage* message, std::string const& method, std::string const& path, std::string const& body);
    void refuse(SoupServerMessage* message, std::string const& line, char const* error);
    // Answers a cross-promotion request in the failure mode; false when there is none.
    bool fail(SoupServerMessage* message, std::string const& path);
    bool serveFile(SoupServerMessage* message, std::string const& path);
    void log(std::string const& line) const;

    Options m_options;
    SoupServer* m_server = nullptr;
    int m_port = 0;
    Logger m_logger;
    bool m_failPromotionOnly = false;
};

} // namespace standin
