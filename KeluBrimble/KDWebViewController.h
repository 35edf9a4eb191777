#pragma once
// KDWebViewController: the kit's in-app web page screen, a full-size screen over one web view that
// shows one of the maker's pages. openURL() adds the query keys "showHomeButton", "in_app", "lang" and
// "isWebKit"; the loading indicator turns until the first load ends; each finished load paints the
// screen in the page's background colour (the element "container-wrap"); a failed load shows the
// "Oh no!" alert, whose dismissal closes the screen. The page talks to native code through
// KDWebViewBridge; the host hears "InvokeOn<prefix>WebViewWillAppear" when the screen is about to
// appear and "InvokeOn<prefix>WebViewDidDisappear" (message "error" after a failed load) at each close.
//
// Closing (closeWebView): inline, the screen drops its bridge and web view and leaves its parent;
// modal, it is dismissed and keeps both. The deallocate block runs at the first close only. The screen
// closes itself when the app leaves the foreground, unless the page reported a home button of its own
// since the screen last came on screen. A followed link to anything but http or https sends
// "OnWebViewCustomLink" with the address to the host and closes the screen.
//
// Waits: the background colour is read by running the main loop in place until the page answers, 2 s
// at most (then white); callbacks of this screen may run inside that wait. The screen keeps itself
// alive while closing, waiting and deciding navigations. Main thread only.

#include "KeluBrimble/KDWebViewBridgeDelegate.h"

#include "web/NavigationDelegate.h"

#include "ui/AlertView.h"
#include "ui/Color.h"
#include "ui/ViewController.h"

#include "core/NotificationCenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class Bundle;
}

namespace ui {
class ActivityIndicatorView;
}

namespace web {
class WebView;
}

class KDWebViewBridge;

class KDWebViewController final : public ui::ViewController,
                                  public web::NavigationDelegate,
                                  public KDWebViewBridgeDelegate,
                                  public ui::AlertViewDelegate {
public:
    using DeallocateBlock = std::function<void()>;

    static constexpr char const* kInterfaceName = "KDWebView";
    static constexpr char const* kBackgroundElementId = "container-wrap";
    static constexpr std::chrono::seconds kBackgroundColourWait { 2 };

    // The screen from the interface file "KDWebView" of `bundle` (the kit bundle); a bare screen view
    // when the bundle has none.
    static std::shared_ptr<KDWebViewController> make(std::shared_ptr<core::Bundle const> bundle);
    explicit KDWebViewController(std::shared_ptr<core::Bundle const> bundle);
    ~KDWebViewController() override;

    bool shouldDismissWebViewWhenPaused() const override { return m_shouldDismissWebViewWhenPaused; }
    void setShouldDismissWebViewWhenPaused(bool shouldDismiss) override { m_shouldDismissWebViewWhenPaused = shouldDismiss; }
    bool isModal() const { return m_isModal; }
    void setIsModal(bool modal) { m_isModal = modal; }
    bool errorWhenLoading() const { return m_errorWhenLoading; }
    DeallocateBlock const& deallocateBlock() const { return m_deallocateBlock; }
    void setDeallocateBlock(DeallocateBlock block) { m_deallocateBlock = std::move(block); }
    std::shared_ptr<web::WebView> const& webView() const { return m_webView; }
    std::shared_ptr<ui::ActivityIndicatorView> const& loadingIndicator() const { return m_loadingIndicator; }
    std::shared_ptr<KDWebViewBridge> const& bridge() const { return m_bridge; }
    std::string const& webViewDidAppearCallback() const { return m_webViewDidAppearCallback; }
    std::string const& webViewDidDisappearCallback() const { return m_webViewDidDisappearCallback; }

    void openURL(std::string const& url);
    void setPrefix(std::string const& prefix);
    void closeWebView() override;
    void close(core::Object& sender);
    void enableScroll(bool enable) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void webViewDidFinishNavigation(web::WebView& webView) override;
    void webViewDidFailNavigation(web::WebView& webView, web::WebError const& error) override;
    void webViewDidFailProvisionalNavigation(web::WebView& webView, web::WebError const& error) override;
    void webViewDecidePolicyForNavigationAction(web::WebView& webView, web::NavigationAction const& action, web::DecisionHandler decisionHandler) override;

    void applicationWillResignActive();
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, int buttonIndex) override;

    // Runs the script and waits for its answer's text form (the main loop runs meanwhile, at most
    // `limit`); nothing after an error, without an answer or when the wait ran out.
    std::optional<std::string> stringByEvaluatingJavaScriptFromString(std::string const& script, std::shared_ptr<web::WebView> const& webView,
        std::chrono::milliseconds limit = kBackgroundColourWait);
    // The page's background colour; nothing when the page's colour text cannot be read.
    std::optional<ui::Color> backgroundColorFromWebView(std::shared_ptr<web::WebView> const& webView);
    void removeLoadingIndicator();

    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;
    ActionHandler actionNamed(std::string const& name) override;

private:
    bool m_shouldDismissWebViewWhenPaused = false;
    bool m_isModal = false;
    bool m_errorWhenLoading = false;
    DeallocateBlock m_deallocateBlock;
    std::shared_ptr<web::WebView> m_webView;
    std::shared_ptr<ui::ActivityIndicatorView> m_loadingIndicator;
    std::shared_ptr<KDWebViewBridge> m_bridge;
    std::string m_webViewDidDisappearCallback;
    std::string m_webViewDidAppearCallback;
    core::NotificationCenter::Token m_resignActiveObserver;
};
