#pragma once
// net::HttpClient: asynchronous HTTP requests to one base address, with JSON bodies and JSON answers.
//
// Contract:
// - Main thread only. Every request ends in exactly one callback, success or failure, posted to the
//   client's run loop; never inside the call that issued it, not even for a failure that is known at
//   once (an address that cannot be resolved).
// - Request bodies are JSON text sent with "content-type: application/json" on every request.
// - Success: a 2xx answer whose body is JSON (or any body when the request expects any). Failure:
//   invalid request, transport error, time-out, a non-2xx status (with its code) or a body that is not
//   JSON where JSON is expected. Outside JSON is read with core::Json's depth limit and UTF-8 check.
// - Each request has a time-out: its own, or the client's (30 s unless set).
// - Each answer body has a size limit: the client's (8 MB unless set), enforced while it streams in.
// - TLS certificates are always verified (the system's trust store through GIO's TLS backend); there is
//   no way to accept an invalid one.
// - Destroying the client cancels every request in flight: none of their callbacks runs afterwards.
// - Request observers (process-wide) see every request of every client when it is issued.
//
// The answers arrive through the GLib main context of the thread that issued the request, so that
// context must be iterated (the app's GLib run loop driver does it; a host on the manual driver must
// iterate the default GLib context itself). Time-outs are real time, timed on that context, whatever
// clock the run loop has.

#include "core/RunLoop.h"
#include "net/HttpTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

typedef struct _SoupSession SoupSession;
struct _GError;

namespace net {

class HttpClient {
public:
    using Success = std::function<void(HttpResponse const& response)>;
    using Failure = std::function<void(HttpResponse const& response, HttpError const& error)>;
    using Observer = std::function<void(HttpRequestRecord const& request)>;

    // A registered request observer; removes it on destruction.
    class ObserverHandle {
    public:
        ObserverHandle() = default;
        explicit ObserverHandle(std::uint64_t id) : m_id(id) {}
        ObserverHandle(ObserverHandle&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
        ObserverHandle& operator=(ObserverHandle&& other) noexcept;
        ObserverHandle(ObserverHandle const&) = delete;
        ObserverHandle& operator=(ObserverHandle const&) = delete;
        ~ObserverHandle() { reset(); }
        void reset();

    private:
        std::uint64_t m_id = 0;
    };

    static constexpr core::Duration kDefaultTimeout = core::seconds(30);
    static constexpr std::size_t kDefaultMaximumBodySize = 8 * 1024 * 1024;

    // Sees every request of every client, in issuing order, on the issuing thread.
    [[nodiscard]] static ObserverHandle addObserver(Observer observer);

    // `baseAddress` is an http or https address; request paths resolve against it the way a link in a
    // page does ("applist" under "https://host/api/" is "https://host/api/applist").
    explicit HttpClient(std::string baseAddress, core::RunLoop& loop = core::RunLoop::main());
    ~HttpClient();
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;

    std::string const& baseAddress() const { return m_baseAddress; }
    core::Duration timeout() const { return m_timeout; }
    void setTimeout(core::Duration timeout) { m_timeout = timeout; }
    // The largest answer body accepted, in bytes (8 MB unless set); a larger one fails as TooLarge,
    // refused as soon as its announced length or the bytes received so far pass the limit.
    std::size_t maximumBodySize() const { return m_maximumBodySize; }
    void setMaximumBodySize(std::size_t bytes) { m_maximumBodySize = bytes; }
    // Requests issued and not yet answered (or whose callback has not run yet).
    std::size_t requestsInFlight() const;

    void post(std::string_view path, core::Value const& body, Success success, Failure failure);
    void get(std::string_view path, Success success, Failure failure);
    void send(HttpRequest request, Success success, Failure failure);

private:
    struct Callbacks {
        Success success;
        Failure failure;
        void* cancellable = nullptr; // GCancellable*, owned; null for a request that never left
    };
    // What outlives the client for the requests' own bookkeeping: posted deliveries hold it weakly.
    struct Shared {
        std::map<std::uint64_t, Callbacks> pending;
    };
    struct Operation;

    static void headReceived(void* session, void* result, void* operation);
    static void readMore(Operation* operation);
    static void finishTooLarge(Operation* operation);
    static void finish(Operation* operation, struct _GError* error);
    static void complete(std::unique_ptr<Operation> operation, HttpResponse response, std::optional<HttpError> failure);
    static int timedOut(void* operation);
    static void deliver(std::weak_ptr<Shared> const& shared, std::uint64_t id, HttpResponse const& response,
        std::optional<HttpError> const& error);
    void failLater(std::uint64_t id, HttpError error);

    std::string m_baseAddress;
    core::RunLoop& m_loop;
    core::Duration m_timeout = kDefaultTimeout;
    std::size_t m_maximumBodySize = kDefaultMaximumBodySize;
    SoupSession* m_session = nullptr;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::uint64_t m_lastId = 0;
};

} // namespace net
