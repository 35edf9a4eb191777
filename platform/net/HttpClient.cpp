/*
 * Runs HTTP requests through a libsoup session. send() registers the callbacks under a fresh id in
 * the shared pending map, tells the process-wide observers, then either posts an early failure or
 * starts an Operation. Each Operation goes from headReceived through a chain of readMore pieces to
 * finish or finishTooLarge, and complete() posts the result to the run loop, where deliver() takes
 * the callbacks out of the map and calls one. Operations and posted work hold the pending map only
 * weakly, so destroying the client silences every later delivery; a per-request timer cancels the
 * operation and marks it as timed out.
 */
#include "net/HttpClient.h"

#include "core/Json.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace net {

char const* methodName(HttpMethod method)
{
    // Any method other than Post is sent as GET.
    return method == HttpMethod::Post ? "POST" : "GET";
}

namespace {

// Process-wide list guarded by its mutex; ids count up from 1, so a handle whose id is 0 holds no
// registration.
struct ObserverRegistry {
    std::mutex lock;
    std::uint64_t lastId = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<HttpClient::Observer>>> observers;
};

ObserverRegistry& observerRegistry()
{
    static ObserverRegistry registry;
    return registry;
}

void notifyObservers(HttpRequestRecord const& record)
{
    // Observers are copied out under the lock and called after it is released, so an observer may
    // add or remove observers without deadlocking, and a removed one stays alive until its call
    // returns.
    std::vector<std::shared_ptr<HttpClient::Observer>> snapshot;
    {
        auto& registry = observerRegistry();
        std::lock_guard guard(registry.lock);
        for (auto& entry : registry.observers)
            snapshot.push_back(entry.second);
    }
    for (auto& observer : snapshot)
        (*observer)(record);
}

// The absolute http(s) address of `path` under `base`, or the reason it has none.
std::optional<std::string> resolveAddress(std::string const& base, std::string_view path, std::string& why)
{
    GError* error = nullptr;
    std::string ref(path);
    // Resolves the path the way a link resolves against its page, then parses the result again to
    // check its scheme and host.
    char* resolved = g_uri_resolve_relative(base.c_str(), ref.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), &error);
    if (!resolved) {
        // The GError's message is copied into `why` before the error is freed.
        why = error ? error->message : "cannot resolve the address";
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string address(resolved);
    g_free(resolved);

    GUri* uri = g_uri_parse(address.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), &error);
    if (!uri) {
        why = error ? error->message : "invalid address";
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
    char const* host = g_uri_get_host(uri);
    bool hasHost = host && *host;
    g_uri_unref(uri);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") {
        why = "only http and https addresses are requested";
        return std::nullopt;
    }
    if (!hasHost) {
        why = "the address has no host";
        return std::nullopt;
    }
    return address;
}

// Whole seconds and truncated tenths: 1234 ms gives 1.2 s, 30000 ms gives 30.0 s.
std::string describeSeconds(core::Duration duration)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return std::to_string(ms / 1000) + "." + std::to_string((ms % 1000) / 100) + " s";
}

} // namespace

// One request on the wire. Owned by libsoup's completion: it lives until finished() runs, which
// libsoup guarantees exactly once, also after cancellation.
struct HttpClient::Operation {
    // The run loop the result is posted to.
    core::RunLoop* loop = nullptr;
    // Weak, so a request in flight keeps neither the client's bookkeeping nor its callbacks alive.
    std::weak_ptr<Shared> shared;
    std::uint64_t id = 0;
    SoupMessage* message = nullptr; // owned
    GCancellable* cancellable = nullptr; // owned
    // The pending timer's source id; 0 once it has fired.
    guint timeoutSource = 0;
    core::Duration timeout {};
    // Set by the timer, so finish() reports the resulting cancellation as a time-out rather than a
    // transport error.
    bool didTimeOut = false;
    ExpectedBody expected = ExpectedBody::Json;
    std::size_t maximumBodySize = 0;
    GInputStream* body = nullptr; // owned, once the answer's head has arrived
    // The body collected so far, never more than maximumBodySize bytes.
    std::string received;

    ~Operation()
    {
        // Removing the timer keeps it from firing on an operation that no longer exists.
        if (timeoutSource)
            g_source_remove(timeoutSource);
        g_clear_object(&body);
        g_clear_object(&message);
        g_clear_object(&cancellable);
    }
};

HttpClient::ObserverHandle& HttpClient::ObserverHandle::operator=(ObserverHandle&& other) noexcept
{
    // The registration this handle held is dropped first; moving a handle into itself changes
    // nothing.
    if (this != &other) {
        reset();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void HttpClient::ObserverHandle::reset()
{
    if (!m_id)
        return;
    auto& registry = observerRegistry();
    std::lock_guard guard(registry.lock);
    // Removes only this handle's entry; a second reset finds m_id 0 and returns at once.
    std::erase_if(registry.observers, [this](auto const& entry) { return entry.first == m_id; });
    m_id = 0;
}

HttpClient::ObserverHandle HttpClient::addObserver(Observer observer)
{
    auto& registry = observerRegistry();
    std::lock_guard guard(registry.lock);
    // Taken under the lock, so ids from different threads never repeat.
    auto id = ++registry.lastId;
    registry.observers.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return ObserverHandle(id);
}

HttpClient::HttpClient(std::string baseAddress, core::RunLoop& loop)
    : m_baseAddress(std::move(baseAddress))
    , m_loop(loop)
    , m_session(soup_session_new())
{
}

HttpClient::~HttpClient()
{
    // Cancelling makes libsoup finish each operation later with a cancellation error; the deliveries
    // posted by then find no shared state and call nothing.
    for (auto& [id, callbacks] : m_shared->pending) {
        if (callbacks.cancellable) {
            g_cancellable_cancel(G_CANCELLABLE(callbacks.cancellable));
            g_object_unref(callbacks.cancellable);
        }
    }
    // Entries removed here are never delivered: a later deliver() finds no entry, and the loop
    // above has already dropped the references send() took on the cancellables.
    m_shared->pending.clear();
    // Operations hold this block only weakly, so once it is gone complete() posts nothing and just
    // frees the operation.
    m_shared.reset();
    g_object_unref(m_session);
}

std::size_t HttpClient::requestsInFlight() const
{
    // Counts entries still in the map, including requests whose result is posted but whose
    // callback has not run; deliver() removes them.
    return m_shared->pending.size();
}

void HttpClient::post(std::string_view path, core::Value const& body, Success success, Failure failure)
{
    // Expects a JSON answer and uses the client's time-out.
    send(HttpRequest { HttpMethod::Post, std::string(path), body, std::nullopt, ExpectedBody::Json }, std::move(success),
        std::move(failure));
}

void HttpClient::get(std::string_view path, Success success, Failure failure)
{
    send(HttpRequest { HttpMethod::Get, std::string(path), std::nullopt, std::nullopt, ExpectedBody::Json },
        std::move(success), std::move(failure));
}

void HttpClient::send(HttpRequest request, Success success, Failure failure)
{
    // Registered first, so a failure posted below still finds its callbacks when it is delivered.
    auto id = ++m_lastId;
    // No cancellable yet: a request that fails before leaving has nothing to cancel.
    m_shared->pending[id] = Callbacks { std::move(success), std::move(failure), nullptr };

    std::string why;
    auto address = resolveAddress(m_baseAddress, request.path, why);
    std::optional<std::string> bodyText;
    if (request.body)
        bodyText = core::Json::serialize(*request.body);

    // Observers see every request, invalid ones included: the resolved address when there is one,
    // else the path as given, and an empty body when there is none or it cannot be serialised.
    notifyObservers(HttpRequestRecord { request.method, address ? *address : request.path, bodyText.value_or("") });

    // Failures known at once still go through the run loop, so no callback runs inside send().
    if (!address)
        return failLater(id, HttpError { HttpError::Kind::InvalidRequest, 0, "invalid address: " + why });
    if (request.body && !bodyText)
        return failLater(id, HttpError { HttpError::Kind::InvalidRequest, 0, "the body cannot be written as JSON" });

    SoupMessage* message = soup_message_new(methodName(request.method), address->c_str());
    if (!message)
        return failLater(id, HttpError { HttpError::Kind::InvalidRequest, 0, "invalid address" });
    // Set on every request, GET included.
    soup_message_headers_replace(soup_message_get_request_headers(message), "content-type", "application/json");
    if (bodyText) {
        GBytes* bytes = g_bytes_new(bodyText->data(), bodyText->size());
        soup_message_set_request_body_from_bytes(message, "application/json", bytes);
        g_bytes_unref(bytes);
    }

    // From here the libsoup completion chain owns it; finish() or finishTooLarge() hands it to
    // complete(), which frees it.
    auto* operation = new Operation;
    operation->loop = &m_loop;
    operation->shared = m_shared;
    operation->id = id;
    operation->message = message;
    operation->cancellable = g_cancellable_new();
    operation->timeout = request.timeout.value_or(m_timeout);
    operation->expected = request.expected;
    operation->maximumBodySize = m_maximumBodySize;
    // The pending entry holds its own reference, so the destructor can cancel the request while
    // the operation is still alive.
    m_shared->pending[id].cancellable = g_object_ref(operation->cancellable);

    // At least 1 ms, so a zero or negative time-out still fires, and capped to what g_timeout_add
    // takes: 30 s becomes 30000 ms.
    auto timeoutMs = std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(operation->timeout).count());
    operation->timeoutSource = g_timeout_add(guint(std::min<std::int64_t>(timeoutMs, G_MAXUINT)),
        +[](gpointer data) -> gboolean { return HttpClient::timedOut(data); }, operation);

    soup_session_send_async(m_session, message, G_PRIORITY_DEFAULT, operation->cancellable,
        +[](GObject* source, GAsyncResult* result, gpointer data) { HttpClient::headReceived(source, result, data); },
        operation);
}

int HttpClient::timedOut(void* data)
{
    auto* operation = static_cast<Operation*>(data);
    // Returning G_SOURCE_REMOVE removes the source, so its id is cleared to keep the operation's
    // destructor from removing it again.
    operation->timeoutSource = 0;
    operation->didTimeOut = true;
    // Makes the pending send or read fail with a cancellation error, which finish() turns into
    // TimedOut.
    g_cancellable_cancel(operation->cancellable);
    return G_SOURCE_REMOVE;
}

// The answer's head is in: refuse a body announced too large at once, else read it piece by piece.
void HttpClient::headReceived(void* session, void* result, void* data)
{
    auto* operation = static_cast<Operation*>(data);
    GError* error = nullptr;
    operation->body = soup_session_send_finish(SOUP_SESSION(session), G_ASYNC_RESULT(result), &error);
    if (!operation->body)
        return finish(operation, error ? error : g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the request failed"));
    auto* headers = soup_message_get_response_headers(operation->message);
    // Only an answer with a Content-Length can be refused before reading; any other encoding is
    // checked piece by piece in readMore.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH
        && std::uint64_t(soup_message_headers_get_content_length(headers)) > operation->maximumBodySize)
        return finishTooLarge(operation);
    readMore(operation);
}

void HttpClient::readMore(Operation* operation)
{
    // One read is outstanding at a time; each completion appends its piece and asks for the next.
    constexpr gsize kPieceSize = 64 * 1024;
    g_input_stream_read_bytes_async(operation->body, kPieceSize, G_PRIORITY_DEFAULT, operation->cancellable,
        +[](GObject* stream, GAsyncResult* result, gpointer data) {
            auto* operation = static_cast<Operation*>(data);
            GError* error = nullptr;
            GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
            if (!piece)
                return finish(operation, error ? error : g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the answer broke off"));
            gsize size = 0;
            auto const* bytes = static_cast<char const*>(g_bytes_get_data(piece, &size));
            // An empty piece marks the end of the stream: the body is complete and finish() gets
            // no error.
            if (size == 0) {
                g_bytes_unref(piece);
                return finish(operation, nullptr);
            }
            // Refused while it streams in: an answer too large never sits in memory whole.
            if (operation->received.size() + size > operation->maximumBodySize) {
                // With the default limit of 8,388,608 bytes, 8,388,000 received plus a 64 KiB
                // piece makes 8,453,536, which is refused.
                g_bytes_unref(piece);
                return finishTooLarge(operation);
            }
            operation->received.append(bytes, size);
            g_bytes_unref(piece);
            readMore(operation);
        },
        operation);
}

// Reached only when no read is pending; cancelling makes libsoup abandon the transfer.
void HttpClient::finishTooLarge(Operation* operation)
{
    // Stops the transfer; the connection is not reused.
    g_cancellable_cancel(operation->cancellable);
    HttpResponse response;
    // The status is kept in the response, but the error carries code 0 and the response has no
    // body text.
    response.statusCode = int(soup_message_get_status(operation->message));
    HttpError error { HttpError::Kind::TooLarge, 0, "the answer is larger than " + std::to_string(operation->maximumBodySize) + " bytes" };
    complete(std::unique_ptr<Operation>(operation), std::move(response), std::move(error));
}

// The body has been read whole (no error), or the request failed on the way (error, taken).
void HttpClient::finish(Operation* raw, GError* error)
{
    // Takes ownership: the operation is freed when complete() returns.
    std::unique_ptr<Operation> operation(raw);
    HttpResponse response;
    std::optional<HttpError> failure;
    if (error) {
        // Any error after the timer fired counts as a time-out, whatever its own message says.
        if (operation->didTimeOut)
            failure = HttpError { HttpError::Kind::TimedOut, 0, "no answer within " + describeSeconds(operation->timeout) };
        else
            failure = HttpError { HttpError::Kind::Transport, 0, error->message ? error->message : "the request failed" };
        g_clear_error(&error);
    } else {
        response.text = std::move(operation->received);
        response.statusCode = int(soup_message_get_status(operation->message));
        // Parsed even for a non-2xx status, but only a successful answer uses the result.
        auto parsed = core::Json::parse(response.text);
        // The status is checked first: a 404 with a JSON body still fails as Status, with the body
        // kept in response.text.
        if (!SOUP_STATUS_IS_SUCCESSFUL(response.statusCode)) {
            char const* reason = soup_message_get_reason_phrase(operation->message);
            std::string text = "HTTP status " + std::to_string(response.statusCode);
            if (reason && *reason)
                text += std::string(" ") + reason;
            failure = HttpError { HttpError::Kind::Status, response.statusCode, text };
        } else if (parsed) {
            // A body that fails to parse is still a success when the request accepts any body;
            // json then keeps its default.
            response.json = std::move(*parsed);
        } else if (operation->expected == ExpectedBody::Json) {
            failure = HttpError { HttpError::Kind::NotJson, 0, "the answer is not JSON (or nested too deeply, or not UTF-8)" };
        }
    }
    complete(std::move(operation), std::move(response), std::move(failure));
}

void HttpClient::complete(std::unique_ptr<Operation> operation, HttpResponse response, std::optional<HttpError> failure)
{
    // This also covers the cancellation errors that the destructor causes.
    if (operation->shared.expired())
        return; // the client is gone: nobody is waiting
    // The posted task copies the weak pointer and the id, not the operation, which is freed as
    // this call returns.
    operation->loop->post([shared = operation->shared, id = operation->id, response = std::move(response),
                              failure = std::move(failure)] { deliver(shared, id, response, failure); });
}

void HttpClient::failLater(std::uint64_t id, HttpError error)
{
    // Same delivery path as a finished request, so the result arrives on the run loop after send()
    // returns.
    m_loop.post([shared = std::weak_ptr<Shared>(m_shared), id, error = std::move(error)] {
        deliver(shared, id, HttpResponse {}, error);
    });
}

void HttpClient::deliver(std::weak_ptr<Shared> const& weakShared, std::uint64_t id, HttpResponse const& response,
    std::optional<HttpError> const& error)
{
    auto shared = weakShared.lock();
    if (!shared)
        return;
    auto found = shared->pending.find(id);
    if (found == shared->pending.end())
        return;
    // The entry is taken out before the callback runs, so a callback that issues requests or reads
    // requestsInFlight sees it gone.
    Callbacks callbacks = std::move(found->second);
    shared->pending.erase(found);
    // Drops the reference send() took for the pending entry.
    if (callbacks.cancellable)
        g_object_unref(callbacks.cancellable);
    // The callback may destroy the client; `shared` keeps the bookkeeping alive until it returns.
    if (error) {
        // A failure with no failure callback, or a success with no success callback, is dropped
        // silently.
        if (callbacks.failure)
            callbacks.failure(response, *error);
    } else if (callbacks.success) {
        callbacks.success(response);
    }
}

} // namespace net
