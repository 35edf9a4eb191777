/*
 * Carries messages between page script and registered native handlers over one WebView. Each
 * navigation question first goes through signalOf: a Load signal injects pageScript() and then
 * flushes any answers queued before it, and a Queue signal fetches one batch by script, which
 * handleBatch hands to handlers in order. Answers pass through send, which holds them in
 * m_waitingForInjection until the first injection's callback, and then through deliver, which
 * checks the page's address and the size again before it evaluates deliveryScript. Engine
 * callbacks hold the bridge weakly, so once the bridge is gone the pending work just stops. The
 * logging switch is one flag shared by every bridge in the process.
 */
#include "web/PageBridge.h"

#include "web/WebView.h"

#include "core/Json.h"
#include "core/Log.h"

#include <glib.h>

#include <algorithm>
#include <atomic>

namespace web {

namespace {

// One switch for the whole process, read by logTraffic on every message in or out.
std::atomic<bool> s_logging { false };

// Logged texts are cut to this many bytes plus "...", so a 2 MB batch logs as 503 bytes.
constexpr std::size_t kLoggedTextLimit = 500;
// The responseData a page receives when its call or the native answer passes kMaxMessageLength.
constexpr char const* kTooLargeAnswer = "Error: the message is too large";

// Fetches one batch within the limits. The page measures the batch before it is handed over (in
// UTF-16 units), so that a page whose own fetch passes the limits hands over only the length.
std::string fetchScript()
{
    std::string const batch = std::to_string(PageBridge::kMaxBatchLength);
    // With the declared constants the page runs _fetchQueue(100, 2097152, 1048576). A string of
    // 2097153 units comes back as that number, which fetchQueue logs and drops. No bridge object,
    // or an answer that is not a string, gives null.
    return "(function () { var bridge = window.WebViewJavascriptBridge;"
           " var text = bridge && typeof bridge._fetchQueue === 'function' ? bridge._fetchQueue("
        + std::to_string(PageBridge::kMaxBatchMessages) + ", " + batch + ", " + std::to_string(PageBridge::kMaxMessageLength) + ") : null;"
        + " if (typeof text !== 'string') return null; return text.length <= " + batch + " ? text : text.length; })()";
}

// ASCII-only folding through g_ascii_tolower, so the locale never affects scheme or host
// comparisons. Non-ASCII bytes pass through unchanged.
std::string lowercase(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(g_ascii_tolower(char(c))); });
    return result;
}

std::string shortened(std::string text)
{
    if (text.size() > kLoggedTextLimit)
        text = text.substr(0, kLoggedTextLimit) + "...";
    return text;
}

// The log line is only built while logging is on.
void logTraffic(char const* direction, std::string const& text)
{
    if (s_logging)
        core::Log::system(std::string("page bridge ") + direction + ": " + shortened(text));
}

} // namespace

// Given a null web view, the bridge is not attached, and isPageAllowed stays false, so nothing is
// ever delivered.
std::shared_ptr<PageBridge> PageBridge::make(std::shared_ptr<WebView> const& webView)
{
    auto bridge = std::make_shared<PageBridge>(webView);
    if (webView)
        webView->setNavigationDelegate(bridge);
    return bridge;
}

PageBridge::PageBridge(std::weak_ptr<WebView> webView)
    : m_webView(std::move(webView))
{
}

void PageBridge::registerHandler(std::string name, Handler handler)
{
    m_handlers[std::move(name)] = std::move(handler);
}

void PageBridge::setAllowedHosts(std::vector<core::HostAndPort> hosts)
{
    m_allowedHosts = std::move(hosts);
}

bool PageBridge::isTrustedAddress(std::string_view url, std::vector<core::HostAndPort> const& hosts)
{
    std::string text(url);
    // An address GLib cannot parse is never trusted.
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    std::string const scheme = lowercase(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
    std::string const host = lowercase(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
    // g_uri_get_port answers -1 when the address names no port, and then the scheme's default is
    // used. A scheme without a default leaves no port, and the address is refused.
    std::optional<int> const port = g_uri_get_port(uri) > 0 ? std::optional<int>(g_uri_get_port(uri)) : core::defaultPortOf(scheme);
    // The scheme and host were copied into std::strings above, so the parsed URI can be released
    // before they are compared.
    g_uri_unref(uri);
    // Plain http only where nobody between could have written the page: this machine.
    bool const secure = scheme == "https" || (scheme == "http" && core::isLoopbackHost(host));
    if (!secure || host.empty() || !port)
        return false;
    // Each entry is compared with the lowercased host, so an entry written with capitals never
    // matches.
    return std::any_of(hosts.begin(), hosts.end(), [&](core::HostAndPort const& allowed) { return allowed.host == host && allowed.portFor(scheme) == port; });
}

void PageBridge::setLoggingEnabled(bool enabled)
{
    s_logging = enabled;
}

bool PageBridge::isLoggingEnabled()
{
    return s_logging;
}

PageBridge::Signal PageBridge::signalOf(std::string_view url)
{
    char* scheme = nullptr;
    char* host = nullptr;
    std::string text(url);
    if (!g_uri_split(text.c_str(), G_URI_FLAGS_NONE, &scheme, nullptr, &host, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        return Signal::None;
    }
    std::string lowerScheme = scheme ? lowercase(scheme) : std::string();
    std::string lowerHost = host ? lowercase(host) : std::string();
    g_free(scheme);
    g_free(host);
    if (lowerScheme != "https" && lowerScheme != "wvjbscheme")
        return Signal::None;
    if (lowerHost == "__bridge_loaded__")
        return Signal::Load;
    if (lowerHost == "__wvjb_queue_message__")
        return Signal::Queue;
    return Signal::None;
}

std::string PageBridge::deliveryScript(core::Value const& message)
{
    // A message that cannot be serialized is delivered as null.
    std::string json = core::Json::serialize(message).value_or("null");
    std::string escaped;
    escaped.reserve(json.size() + 16);
    // The JSON is placed inside a single-quoted script literal, so every character that would end
    // or change that literal is escaped. For example, the JSON escape \n (two characters) becomes
    // \\n, which the script reads back as the same two characters.
    for (std::size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '"': escaped += "\\\""; break;
        case '\'': escaped += "\\'"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\f': escaped += "\\f"; break;
        default:
            // U+2028 and U+2029 end a line inside a script string; they are E2 80 A8 and E2 80 A9.
            if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' && (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
                escaped += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
                i += 2;
            } else {
                escaped += c;
            }
        }
    }
    return "WebViewJavascriptBridge._deliverFromNative('" + escaped + "');";
}

// The check uses the web view's current main-frame address, not the address of the frame that
// signalled. It is false when the web view is gone or has no address.
bool PageBridge::isPageAllowed() const
{
    auto webView = m_webView.lock();
    if (!webView)
        return false;
    auto url = webView->url();
    return url && isTrustedAddress(*url, m_allowedHosts);
}

void PageBridge::webViewDecidePolicyForNavigationAction(WebView& webView, NavigationAction const& action, DecisionHandler decisionHandler)
{
    // The bridge's own navigations are cancelled before the delegate is asked, so the delegate
    // never sees them.
    switch (signalOf(action.url)) {
    case Signal::Load:
        decisionHandler(NavigationPolicy::Cancel);
        // The injection does not depend on the allowed hosts; only messages and answers do.
        inject(webView);
        return;
    case Signal::Queue:
        decisionHandler(NavigationPolicy::Cancel);
        if (!isPageAllowed()) {
            core::Log::system("page bridge: messages of a page outside the maker's hosts were dropped (" + webView.url().value_or("no address") + ")");
            return;
        }
        fetchQueue(webView);
        return;
    case Signal::None:
        break;
    }
    if (auto delegate = navigationDelegate())
        delegate->webViewDecidePolicyForNavigationAction(webView, action, std::move(decisionHandler));
    else
        decisionHandler(NavigationPolicy::Allow);
}

void PageBridge::webViewDidFinishNavigation(WebView& webView)
{
    if (auto delegate = navigationDelegate())
        delegate->webViewDidFinishNavigation(webView);
}

void PageBridge::webViewDidFailNavigation(WebView& webView, WebError const& error)
{
    if (auto delegate = navigationDelegate())
        delegate->webViewDidFailNavigation(webView, error);
}

void PageBridge::webViewDidFailProvisionalNavigation(WebView& webView, WebError const& error)
{
    if (auto delegate = navigationDelegate())
        delegate->webViewDidFailProvisionalNavigation(webView, error);
}

void PageBridge::inject(WebView& webView)
{
    std::weak_ptr<PageBridge> weak = weak_from_this();
    // The callback continues after an error too, so queued answers are still attempted. Only the
    // first completion finds m_waitingForInjection engaged; after the reset, later injections
    // flush nothing and send delivers directly.
    webView.evaluateJavaScript(std::string(pageScript()), [weak](auto const&, std::optional<WebError> const& error) {
        if (error)
            core::Log::system("page bridge: the page script did not run: " + error->description);
        auto self = weak.lock();
        if (!self || !self->m_waitingForInjection)
            return;
        auto waiting = std::move(*self->m_waitingForInjection);
        self->m_waitingForInjection.reset();
        for (auto const& message : waiting)
            self->deliver(message);
    });
}

void PageBridge::fetchQueue(WebView& webView)
{
    std::weak_ptr<PageBridge> weak = weak_from_this();
    // The page's address is checked before the fetch and again here, once the answer arrives.
    webView.evaluateJavaScript(fetchScript(), [weak](std::optional<core::Value> const& answer, std::optional<WebError> const& error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (error) {
            core::Log::system("page bridge: fetching the page's messages failed: " + error->description);
            return;
        }
        if (answer && answer->isNumber()) {
            core::Log::system("page bridge: the page's messages (" + answer->description() + " characters at once) pass the limit of "
                + std::to_string(kMaxBatchLength) + " and were dropped unread");
            return;
        }
        std::string const* text = answer ? answer->text() : nullptr;
        // A null answer, a non-text answer and empty text all end here, for example when the page
        // has no bridge object.
        if (!text || text->empty()) {
            core::Log::system("page bridge: the page answered no messages");
            return;
        }
        // The page may have moved on to another site while the fetch was on its way.
        if (!self->isPageAllowed()) {
            core::Log::system("page bridge: messages of a page outside the maker's hosts were dropped");
            return;
        }
        // Dropping the strong reference lets a handler that closes the owning screen destroy the
        // bridge; handleBatch locks it again for each message.
        self.reset(); // the batch holds the bridge only while a handler runs
        handleBatch(weak, *text);
    });
}

void PageBridge::handleBatch(std::weak_ptr<PageBridge> const& weak, std::string const& text)
{
    logTraffic("received", text);
    auto batch = core::Json::parse(text);
    if (!batch || !batch->isArray()) {
        core::Log::system("page bridge: the page's messages are not a JSON array");
        return;
    }
    // The page script already limits a batch to 100 messages, so 101 messages only arrive from a
    // page that ignores that limit, and then the whole batch is dropped.
    if (batch->size() > kMaxBatchMessages) {
        core::Log::system("page bridge: the page handed over " + std::to_string(batch->size()) + " messages at once, more than the limit of "
            + std::to_string(kMaxBatchMessages) + "; all were dropped");
        return;
    }
    for (auto const& message : *batch->array()) {
        // A handler may have closed the screen that owned this bridge: the rest of the batch is dropped.
        auto self = weak.lock();
        if (!self)
            return;
        if (!message.isDictionary()) {
            core::Log::system("page bridge: skipped a page message that is not an object: " + shortened(message.description()));
            continue;
        }
        if (message.find("responseId"))
            continue; // native code calls no page handlers, so no answer is awaited
        // Handlers can always call answer. Without a callbackId the call does nothing. With one,
        // it sends {responseId, responseData} through send, and it holds the bridge weakly, so it
        // does nothing once the bridge is gone.
        Answer answer = [](core::Value const&) {};
        if (core::Value const* callbackId = message.find("callbackId")) {
            answer = [weak, callbackId = *callbackId](core::Value const& responseData) {
                if (auto bridge = weak.lock())
                    bridge->send(core::Value::makeDictionary({ { "responseId", callbackId }, { "responseData", responseData } }));
            };
        }
        core::Value const* name = message.find("handlerName");
        // The page sends tooLarge, carrying the length, in place of a message past the limit; the
        // page's callback, if any, gets kTooLargeAnswer.
        if (core::Value const* length = message.find("tooLarge")) {
            core::Log::system("page bridge: a call to " + shortened(name ? name->description() : std::string("(none)")) + " of " + shortened(length->description())
                + " characters was refused: one message may hold " + std::to_string(kMaxMessageLength) + " at most");
            answer(core::Value(kTooLargeAnswer));
            continue;
        }
        // A name that is not text is treated like an unknown name: the call gets no answer even
        // with a callbackId, so the page's callback never runs.
        auto handler = name && name->isText() ? self->m_handlers.find(*name->text()) : self->m_handlers.end();
        if (handler == self->m_handlers.end()) {
            core::Log::system("page bridge: no handler named " + (name ? name->description() : std::string("(none)")) + "; the call gets no answer");
            continue;
        }
        // The copy keeps the running function alive even if the handler replaces or removes its
        // own entry.
        Handler call = handler->second; // the handler may register or drop handlers
        core::Value const* data = message.find("data");
        // A missing data field gives nullopt, while an explicit JSON null arrives as a null Value.
        call(data ? std::optional<core::Value>(*data) : std::nullopt, answer);
    }
}

void PageBridge::send(core::Value message)
{
    // Until the first injection completes, answers are queued in order rather than evaluated in a
    // page that has no bridge yet.
    if (m_waitingForInjection) {
        m_waitingForInjection->push_back(std::move(message));
        return;
    }
    deliver(message);
}

void PageBridge::deliver(core::Value const& message)
{
    auto webView = m_webView.lock();
    if (!webView)
        return;
    // The address is checked again at delivery time, because the page may have changed since the
    // call came in.
    if (!isPageAllowed()) {
        core::Log::system("page bridge: an answer for a page outside the maker's hosts was dropped");
        return;
    }
    std::string json = core::Json::serialize(message).value_or("null");
    // For example, a 1048577-byte answer is replaced by a small refusal that keeps the same
    // responseId; that refusal fits, so the recursion happens only once.
    if (json.size() > kMaxMessageLength) {
        core::Log::system("page bridge: an answer of " + std::to_string(json.size()) + " bytes passes the limit of " + std::to_string(kMaxMessageLength)
            + "; the page gets an error answer instead");
        core::Value refused = core::Value::makeDictionary({ { "responseData", core::Value(kTooLargeAnswer) } });
        if (core::Value const* id = message.find("responseId"))
            refused["responseId"] = *id;
        return deliver(refused);
    }
    std::string script = deliveryScript(message);
    // The JSON is logged, not the escaped script.
    logTraffic("sent", json);
    webView->evaluateJavaScript(script, [](auto const&, std::optional<WebError> const& error) {
        if (error)
            core::Log::system("page bridge: delivering an answer failed: " + error->description);
    });
}

} // namespace web
