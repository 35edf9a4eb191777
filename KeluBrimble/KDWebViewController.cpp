/*
 * Drives the web page screen. viewDidLoad builds a full-size web view behind the other subviews
 * and attaches a KDWebViewBridge with this controller as its delegate; openURL adds the kit's
 * query parameters and starts a load; the navigation callbacks handle success, failure and link
 * policy. Appearing and closing are reported to Unity as messages to the KeluBrimble game object,
 * using callback names set by setPrefix. closeWebView is reached from the close action, alert
 * dismissal, app deactivation, custom links and the bridge, and runs the deallocate block at most
 * once per block set.
 */
#include "KeluBrimble/KDWebViewController.h"

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDDeviceInfo.h"
#include "KeluBrimble/KDQueryParameters.h"
#include "KeluBrimble/KDSchemeHandlers.h"
#include "KeluBrimble/KDUnity.h"
#include "KeluBrimble/KDWebViewBridge.h"

#include "web/CssColor.h"
#include "web/WebView.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/ApplicationNotifications.h"
#include "ui/View.h"

#include "core/Log.h"
#include "core/RunLoop.h"

namespace {

constexpr char const* kReceiver = "KeluBrimble";

// Text form of a script result: text as it is, null as "null", booleans as "1" or "0", and other
// values by their description.
std::string textForm(core::Value const& value)
{
    switch (value.type()) {
    case core::Value::Type::Text: return *value.text();
    case core::Value::Type::Null: return "null";
    case core::Value::Type::Bool: return value.boolValue() ? "1" : "0";
    default: return value.description();
    }
}

} // namespace

std::shared_ptr<KDWebViewController> KDWebViewController::make(std::shared_ptr<core::Bundle const> bundle)
{
    return std::make_shared<KDWebViewController>(std::move(bundle));
}

KDWebViewController::KDWebViewController(std::shared_ptr<core::Bundle const> bundle)
    : ui::ViewController(kInterfaceName, std::move(bundle))
{
}

KDWebViewController::~KDWebViewController() = default;

void KDWebViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // An empty prefix gives the callback names "InvokeOnWebViewWillAppear" and
    // "InvokeOnWebViewDidDisappear".
    setPrefix("");
    // A repeated viewDidLoad replaces any earlier web view instead of stacking a second one.
    if (m_webView)
        m_webView->removeFromSuperview();
    auto screenView = view();
    m_webView = web::WebView::make(screenView->frame());
    // Until the bridge exists the screen hears the web view itself; the bridge then passes on to it.
    m_webView->setNavigationDelegate(weakAs<KDWebViewController>());
    m_webView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Index 0 puts the web view behind the loaded interface, so the loading indicator stays
    // visible above it.
    screenView->insertSubview(m_webView, 0);
    if (m_loadingIndicator)
        m_loadingIndicator->setColor(ui::Color::rgba(74 / 255.0, 190 / 255.0, 251 / 255.0, 1));
    if (!m_bridge)
        m_bridge = KDWebViewBridge::initWithWebView(m_webView, weakAs<KDWebViewController>());
}

void KDWebViewController::setPrefix(std::string const& prefix)
{
    KDDebug::log("Setting webview callback prefix: " + prefix);
    m_webViewDidAppearCallback = "InvokeOn" + prefix + "WebViewWillAppear";
    m_webViewDidDisappearCallback = "InvokeOn" + prefix + "WebViewDidDisappear";
}

void KDWebViewController::openURL(std::string const& url)
{
    // The query parameters tell the page it runs inside the app, with a home button, in WebKit and
    // in the device language.
    auto address = kd_URLByAddingQueryParams(url, {
        { "showHomeButton", "true" },
        { "in_app", "true" },
        { "lang", KDDeviceInfo::language() },
        { "isWebKit", "true" },
    });
    if (m_loadingIndicator)
        m_loadingIndicator->startAnimating();
    if (!address)
        core::Log::system("The web page screen was given an address it cannot read");
    // When the address cannot be built, the web view is asked to load an empty address.
    if (m_webView)
        m_webView->loadRequest(address.value_or(std::string()));
}

void KDWebViewController::viewWillAppear(bool animated)
{
    KDDebug::log("Sending a message to Unity as KeluBrimble." + m_webViewDidAppearCallback + "()");
    // Unity hears the appear callback before the observer is set and before the base class runs.
    KDUnity::sendMessageToGameObject(kReceiver, m_webViewDidAppearCallback, "");
    std::weak_ptr<KDWebViewController> weak = weakAs<KDWebViewController>();
    // The observer holds the controller weakly and lives until closeWebView resets it.
    m_resignActiveObserver = core::NotificationCenter::defaultCenter().observe(ui::ApplicationWillResignActiveNotification, nullptr, [weak](auto const&) {
        if (auto self = weak.lock())
            self->applicationWillResignActive();
    });
    // Each appearance turns dismissal on deactivation back on; the page's homeButtonIsAvailable
    // handler can turn it off afterwards.
    m_shouldDismissWebViewWhenPaused = true;
    ui::ViewController::viewWillAppear(animated);
}

void KDWebViewController::viewDidAppear(bool animated)
{
    KDDebug::log("viewDidAppear");
    ui::ViewController::viewDidAppear(animated);
}

void KDWebViewController::webViewDidFinishNavigation(web::WebView&)
{
    // Keeps the controller alive through the blocking script evaluation below.
    auto protector = shared_from_this();
    KDDebug::log("Page loaded successfully");
    if (!m_webView)
        return;
    auto colour = backgroundColorFromWebView(m_webView);
    // The wait ran the main loop: the screen may have closed meanwhile and dropped its web view.
    if (m_webView)
        m_webView->setPageBackgroundColor(colour.value_or(ui::Color::clear()));
    if (isViewLoaded())
        view()->setBackgroundColor(colour.value_or(ui::Color::clear()));
    removeLoadingIndicator();
}

std::optional<ui::Color> KDWebViewController::backgroundColorFromWebView(std::shared_ptr<web::WebView> const& webView)
{
    std::string script = std::string("(function () { var element = document.getElementById('") + kBackgroundElementId
        + "'); return element ? window.getComputedStyle(element).backgroundColor : null; })()";
    auto answer = stringByEvaluatingJavaScriptFromString(script, webView);
    // No element with that id, or no answer in time, gives white; an answer cssColor cannot read
    // gives nothing, which the caller turns into clear.
    if (!answer || answer->empty() || *answer == "null")
        return ui::Color::whiteColor();
    return web::cssColor(*answer);
}

std::optional<std::string> KDWebViewController::stringByEvaluatingJavaScriptFromString(std::string const& script, std::shared_ptr<web::WebView> const& webView,
    std::chrono::milliseconds limit)
{
    if (!webView)
        return std::nullopt;
    auto protector = shared_from_this();
    struct Evaluation {
        bool done = false;
        std::optional<std::string> result;
    };
    // Shared ownership lets a callback that arrives after the time limit write into a live object
    // instead of this stack frame.
    auto evaluation = std::make_shared<Evaluation>();
    webView->evaluateJavaScript(script, [evaluation](std::optional<core::Value> const& answer, std::optional<web::WebError> const& error) {
        if (error)
            core::Log::system("evaluateJavaScript error : " + error->description);
        else if (answer)
            evaluation->result = textForm(*answer);
        evaluation->done = true;
    });
    auto& loop = core::RunLoop::main();
    // Without a main loop driver the wait could never see the callback, so it gives up at once.
    if (!loop.driver()) {
        core::Log::system("The web page screen cannot wait for the page: nothing drives the main loop");
        return std::nullopt;
    }
    // Runs the main loop until the callback marks the evaluation done or the limit passes; other
    // main-thread work, including closing this screen, can run in the meantime.
    if (!loop.runUntil([&] { return evaluation->done; }, limit)) {
        core::Log::system("The page did not answer in time; its answer will be ignored");
        return std::nullopt;
    }
    return evaluation->result;
}

void KDWebViewController::webViewDidFailNavigation(web::WebView&, web::WebError const& error)
{
    auto protector = shared_from_this();
    KDDebug::log("Could not load the web page");
    KDDebug::log("Reason: " + error.domain + " " + std::to_string(error.code) + " " + error.description);
    m_errorWhenLoading = true;
    removeLoadingIndicator();
    // A cancelled load shows no alert and closes nothing; any other failure shows an alert, and
    // dismissing it closes the screen.
    if (error.code == web::WebError::kCancelled)
        return;
    ui::AlertView::make("Oh no!", error.description, weakAs<KDWebViewController>(), "OK")->show();
}

void KDWebViewController::webViewDidFailProvisionalNavigation(web::WebView& webView, web::WebError const& error)
{
    // A load that never arrived counts as a failed one, unless it was only cancelled, or it was page
    // script moving to an address no page is made of (a custom or mail address): that page stays,
    // and only a followed link goes to the host.
    if (error.isCancellation())
        return;
    if (error.code == web::WebError::kCannotShowAddress) {
        KDDebug::log("The page asked for an address that cannot be shown; it stays: " + error.description);
        return;
    }
    webViewDidFailNavigation(webView, error);
}

void KDWebViewController::webViewDecidePolicyForNavigationAction(web::WebView&, web::NavigationAction const& action, web::DecisionHandler decisionHandler)
{
    auto protector = shared_from_this();
    auto scheme = KDSchemeHandlers::schemeOf(action.url);
    bool webScheme = scheme && (*scheme == "http" || *scheme == "https");
    // A followed link to a scheme other than http or https goes to Unity and closes the screen;
    // every other navigation is allowed, whatever its scheme.
    if (action.type == web::NavigationType::LinkActivated && !webScheme) {
        KDUnity::sendMessageToGameObject(kReceiver, "OnWebViewCustomLink", action.url);
        closeWebView();
        decisionHandler(web::NavigationPolicy::Cancel);
        return;
    }
    decisionHandler(web::NavigationPolicy::Allow);
}

void KDWebViewController::applicationWillResignActive()
{
    if (m_shouldDismissWebViewWhenPaused)
        closeWebView();
}

void KDWebViewController::alertViewDidDismissWithButtonIndex(ui::AlertView&, int)
{
    closeWebView();
}

void KDWebViewController::enableScroll(bool enable)
{
    if (m_webView)
        m_webView->setScrollEnabled(enable);
}

void KDWebViewController::removeLoadingIndicator()
{
    if (!m_loadingIndicator)
        return;
    // Removing and dropping the indicator makes later calls here, and the colour set in a later
    // viewDidLoad, do nothing.
    m_loadingIndicator->stopAnimating();
    m_loadingIndicator->removeFromSuperview();
    m_loadingIndicator.reset();
}

void KDWebViewController::close(core::Object&)
{
    closeWebView();
}

void KDWebViewController::closeWebView()
{
    auto protector = shared_from_this();
    // Stops deactivation notifications first, so they cannot start another close.
    m_resignActiveObserver.reset();
    if (!m_isModal) {
        // A non-modal screen is torn down fully: the bridge goes first so no handler acts on a
        // dying view, and the web view is emptied, stopped and unhooked before removal.
        m_bridge.reset();
        if (isViewLoaded())
            view()->removeFromSuperview();
        if (auto webView = std::move(m_webView)) {
            webView->loadHTMLString("");
            webView->stopLoading();
            webView->setNavigationDelegate({});
            webView->removeFromSuperview();
        }
        removeFromParentViewController();
    } else {
        // A modal screen only detaches its web view and is dismissed; it keeps its bridge.
        if (m_webView)
            m_webView->removeFromSuperview();
        dismissViewController(true);
    }
    KDDebug::log("Sending a message to Unity as KeluBrimble." + m_webViewDidDisappearCallback + "()");
    // The disappear callback carries "error" when any load failed during this screen's life.
    KDUnity::sendMessageToGameObject(kReceiver, m_webViewDidDisappearCallback, m_errorWhenLoading ? "error" : "");
    if (m_deallocateBlock) {
        KDDebug::log("Running deallocateBlock");
        // Moved out and cleared before it runs, so a close started from inside the block finds
        // nothing to run.
        auto block = std::move(m_deallocateBlock);
        m_deallocateBlock = nullptr;
        block();
    } else {
        KDDebug::log("Deallocate block was nil");
    }
}

bool KDWebViewController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    // The interface's "loadingIndicator" outlet is taken here; every other name goes to the base
    // class.
    if (name == "loadingIndicator")
        return assign(m_loadingIndicator, object);
    return ui::ViewController::setOutlet(name, object);
}

ui::InterfaceConnectable::ActionHandler KDWebViewController::actionNamed(std::string const& name)
{
    if (name == "close") {
        // The action holds the controller weakly, so the interface's connections do not keep it
        // alive.
        std::weak_ptr<KDWebViewController> weak = weakAs<KDWebViewController>();
        return [weak](core::Object& sender) {
            if (auto self = weak.lock())
                self->close(sender);
        };
    }
    return ui::ViewController::actionNamed(name);
}
