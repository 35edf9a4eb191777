/*
 * Shows one web page inside a navigation stack. The interface loader makes the web view through
 * registerInterfaceClasses and connects the outlets and the back action by name. The controller is
 * the web view's navigation delegate only between viewWillAppear and viewWillDisappear, and it
 * loads its address with the extra header fields on each appearance. Navigation callbacks drive
 * the spinner. Marked links are cancelled and handed to the application on a later turn. Load
 * failures that are not cancellations raise an alert, and this controller, as its delegate,
 * retries on the alert's second button.
 */
#include "WebViewController.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/InterfaceLoader.h"
#include "ui/NavigationController.h"

#include "web/WebView.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <mutex>

namespace {

// Matched as a substring anywhere in the address, query included.
constexpr char const* kRedirectMark = "redirect_to_safari";

} // namespace

void WebViewController::registerInterfaceClasses()
{
    // Called from the constructor, so the class is registered before any screen loads its view;
    // later calls do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        ui::InterfaceLoader::registerClass("WebView", [](ui::InterfaceDecoder& decoder) { return web::WebView::make(decoder.frame()); });
    });
}

WebViewController::WebViewController(std::string url)
    : m_url(std::move(url))
{
    registerInterfaceClasses();
}

web::HeaderFields WebViewController::requestHeaderFields()
{
    auto const languages = core::Device::current().preferredLanguages();
    // An empty list or an empty first entry gives "en"; a list such as ["fr-FR", "en"] gives
    // "fr-FR".
    std::string const language = languages.empty() || languages.front().empty() ? "en" : languages.front();
    std::string appId;
    if (auto bundle = core::Bundle::main()) {
        // A missing bundle, a missing key or a non-text value leaves appId empty; the field is
        // still sent, with no value.
        if (auto const* identifier = bundle->infoDictionary().find("CFBundleIdentifier"); identifier && identifier->text())
            appId = *identifier->text();
    }
    return { { "Accept-Language", language }, { "Current-App-Id", appId } };
}

bool WebViewController::isRedirectToSafari(std::string const& url)
{
    return url.find(kRedirectMark) != std::string::npos;
}

void WebViewController::backButtonPressed()
{
    if (m_webView)
        m_webView->stopLoading();
    auto navigation = navigationController();
    // The load is stopped in any case, but the stack changes only while this screen is on top, so
    // it never pops some other screen.
    if (!navigation || navigation->topViewController().get() != this)
        return;
    auto stack = navigation->viewControllers();
    stack.pop_back();
    // The popped list is set back animated, leaving the screens below in place.
    navigation->setViewControllers(std::move(stack), true);
}

void WebViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // A weak delegate: the web view never keeps this controller alive.
    if (m_webView)
        m_webView->setNavigationDelegate(weakAs<WebViewController>());
}

void WebViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Cleared so that the web view's callbacks stop once the screen starts leaving.
    if (m_webView)
        m_webView->setNavigationDelegate({});
}

void WebViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Runs on every appearance, so coming back to this screen reloads the page.
    if (m_webView)
        m_webView->loadRequest(m_url, requestHeaderFields());
}

bool WebViewController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "webView")
        return assign(m_webView, object);
    if (name == "activityIndicator")
        return assign(m_activityIndicator, object);
    return ui::ViewController::setOutlet(name, object);
}

ui::InterfaceConnectable::ActionHandler WebViewController::actionNamed(std::string const& name)
{
    if (name == "backButtonPressed") {
        return [weak = weakAs<WebViewController>()](core::Object&) {
            if (auto self = weak.lock())
                self->backButtonPressed();
        };
    }
    return ui::ViewController::actionNamed(name);
}

void WebViewController::webViewDecidePolicyForNavigationAction(web::WebView&, web::NavigationAction const& action, web::DecisionHandler decisionHandler)
{
    if (!isRedirectToSafari(action.url))
        return decisionHandler(web::NavigationPolicy::Allow);
    // Opened on the next turn, outside this decision; the application hands on http and https only.
    core::RunLoop::main().post([url = action.url] {
        // A refusal by the application is only logged at debug level.
        if (!ui::Application::shared().openURL(url))
            core::Log::debug("WebViewController: could not open " + url + " outside the app");
    });
    // The decision is answered now; opening the address waits for the posted call.
    decisionHandler(web::NavigationPolicy::Cancel);
}

void WebViewController::webViewDidStartProvisionalNavigation(web::WebView&)
{
    startIndicator();
}

void WebViewController::webViewDidFinishNavigation(web::WebView&)
{
    stopIndicator();
}

void WebViewController::webViewDidFailNavigation(web::WebView&, web::WebError const& error)
{
    didFailLoad(error);
}

void WebViewController::webViewDidFailProvisionalNavigation(web::WebView&, web::WebError const& error)
{
    // Page script moving to an address no page is made of (a custom or mail address) is refused by
    // the engine while the page stays: nothing failed to load.
    if (error.code == web::WebError::kCannotShowAddress) {
        core::Log::debug("The page asked for an address that cannot be shown; it stays: " + error.description);
        return;
    }
    didFailLoad(error);
}

void WebViewController::didFailLoad(web::WebError const& error)
{
    stopIndicator();
    // A load this screen stopped or refused itself (the back button, a link sent outside the app)
    // is no error to show.
    if (error.isCancellation())
        return;
    // "OK" is the cancel button and "Retry" the first extra one, which the handler below checks as
    // index 1.
    ui::AlertView::make("Error", error.description, weakAs<WebViewController>(), "OK", { "Retry" })->show();
}

void WebViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    // Any other index, "OK" included, leaves the page as it is.
    if (buttonIndex == 1 && m_webView)
        m_webView->loadRequest(m_url);
}

void WebViewController::startIndicator()
{
    // Without the outlet, both indicator calls do nothing.
    if (m_activityIndicator)
        m_activityIndicator->startAnimating();
}

void WebViewController::stopIndicator()
{
    if (m_activityIndicator)
        m_activityIndicator->stopAnimating();
}
