#pragma once
// web::PageBridge: native handlers that page script calls by name, over a WebView.
//
// The page side (pageScript(), injected on the page's request) gives the page
// window.WebViewJavascriptBridge with callHandler(name, data, callback) and registerHandler(). A call
// is queued in the page and signalled by a hidden frame navigating to https://__wvjb_queue_message__;
// the bridge cancels that navigation, fetches the queue by script and calls the named handlers in
// order. A handler answers through its Answer function; each answer goes back to the page by script
// evaluation, to the callback the page gave (calls without a callback get no answer). Answers made
// before the first injection wait for it.
//
// The bridge becomes its web view's navigation delegate: it cancels its own navigations (scheme https
// or wvjbscheme, host __bridge_loaded__ or __wvjb_queue_message__, in any case) and passes every other
// navigation question and load result on to its own navigation delegate (allowing what that one does
// not decide).
//
// Limits: the page hands its messages over in batches of at most kMaxBatchMessages messages and
// kMaxBatchLength characters of JSON text (the rest follow in later batches), measured in the page
// before anything is handed over; a batch past them is dropped unread with a system log line. A call
// whose message passes kMaxMessageLength is refused, with a log line and the answer "Error: the
// message is too large"; an answer that would pass it reaches the page as that answer instead.
//
// Trust: only pages whose main frame's origin is one of the allowed hosts are answered: https, or plain
// http on this machine's loopback (the local stand-in and tests), on the host and port an allowed entry
// names (an entry without a port names the scheme's default). Other pages' messages are dropped with a
// system log line. A batch of messages stops being handled once the bridge has gone (a handler may
// close the screen that owns it).
//
// Owned by whoever attaches it; holds the web view and its own delegate weakly. Main thread only.

#include "web/NavigationDelegate.h"

#include "core/HostAndPort.h"
#include "core/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

class WebView;

class PageBridge final : public NavigationDelegate, public std::enable_shared_from_this<PageBridge> {
public:
    // Called with the answer for the page (null: answered nothing). Calls after the first are sent
    // too; the page keeps only the first.
    using Answer = std::function<void(core::Value const& responseData)>;
    // `data` is nothing when the page passed no data at all.
    using Handler = std::function<void(std::optional<core::Value> const& data, Answer const& answer)>;

    static constexpr std::size_t kMaxMessageLength = 1024 * 1024;
    static constexpr std::size_t kMaxBatchMessages = 100;
    static constexpr std::size_t kMaxBatchLength = 2 * kMaxMessageLength;

    // A bridge attached to `webView`: it becomes the web view's navigation delegate.
    static std::shared_ptr<PageBridge> make(std::shared_ptr<WebView> const& webView);
    explicit PageBridge(std::weak_ptr<WebView> webView);

    // Receives every navigation question and load result that is not the bridge's own.
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return m_delegate.lock(); }

    void registerHandler(std::string name, Handler handler);
    // The hosts (with their ports) whose pages are answered; an empty list answers no page.
    void setAllowedHosts(std::vector<core::HostAndPort> hosts);
    // Whether a page at `url` is one of `hosts`' by the rule above.
    static bool isTrustedAddress(std::string_view url, std::vector<core::HostAndPort> const& hosts);

    // Logs every message in and out to the system log (for the whole process).
    static void setLoggingEnabled(bool enabled);
    static bool isLoggingEnabled();

    // The page script (checked in as PageBridgeScript.js).
    static std::string_view pageScript();
    // The native message as the one statement that delivers it to the page.
    static std::string deliveryScript(core::Value const& message);
    // Whether the address is one of the bridge's own navigations, and which.
    enum class Signal { None, Load, Queue };
    static Signal signalOf(std::string_view url);

    // NavigationDelegate
    void webViewDecidePolicyForNavigationAction(WebView& webView, NavigationAction const& action, DecisionHandler decisionHandler) override;
    void webViewDidFinishNavigation(WebView& webView) override;
    void webViewDidFailNavigation(WebView& webView, WebError const& error) override;
    void webViewDidFailProvisionalNavigation(WebView& webView, WebError const& error) override;

private:
    void inject(WebView& webView);
    void fetchQueue(WebView& webView);
    static void handleBatch(std::weak_ptr<PageBridge> const& weak, std::string const& text);
    void send(core::Value message);
    void deliver(core::Value const& message);
    bool isPageAllowed() const;

    std::weak_ptr<WebView> m_webView;
    std::weak_ptr<NavigationDelegate> m_delegate;
    std::map<std::string, Handler, std::less<>> m_handlers;
    std::vector<core::HostAndPort> m_allowedHosts;
    std::optional<std::vector<core::Value>> m_waitingForInjection = std::vector<core::Value> {};
};

} // namespace web
