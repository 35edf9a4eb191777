#pragma once
// WebViewController: a plain screen that shows one web page, meant to be pushed on a navigation
// controller. Its view, web view, load indicator and back button come from the interface file
// "WebViewController.json". Each time it has appeared it loads its address with two header fields:
// "Accept-Language" (the user's first preferred language, "en" when there is none) and
// "Current-App-Id" (the app's bundle identifier). The indicator spins while a page loads. A page that
// fails to load shows an "Error" alert: "Retry" loads the address again, plainly (without the two
// fields), "OK" leaves the screen as it is; page script asking for an address the engine cannot show
// (mailto:, a custom scheme) is no failure: the page stays, without an alert. A link whose address contains "redirect_to_safari" is not
// loaded here: it is opened outside the app (http and https only) on the next turn of the run loop.
// The back button stops the load and pops the screen. Main thread only.

#include "ui/AlertView.h"
#include "ui/ViewController.h"

#include "web/NavigationDelegate.h"
#include "web/WebTypes.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
}

namespace web {
class WebView;
}

class WebViewController final
    : public ui::ViewController
    , public web::NavigationDelegate
    , public ui::AlertViewDelegate {
public:
    explicit WebViewController(std::string url);

    std::string const& url() const { return m_url; }
    std::shared_ptr<web::WebView> const& webView() const { return m_webView; }
    void setWebView(std::shared_ptr<web::WebView> webView) { m_webView = std::move(webView); }
    std::shared_ptr<ui::ActivityIndicatorView> const& activityIndicator() const { return m_activityIndicator; }
    void setActivityIndicator(std::shared_ptr<ui::ActivityIndicatorView> indicator) { m_activityIndicator = std::move(indicator); }

    // The header fields of the first load.
    static web::HeaderFields requestHeaderFields();
    // Whether a navigation to `url` goes outside the app instead.
    static bool isRedirectToSafari(std::string const& url);

    // The back button's action.
    void backButtonPressed();

    // --- ui::ViewController ---
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;
    ActionHandler actionNamed(std::string const& name) override;

    // --- web::NavigationDelegate ---
    void webViewDecidePolicyForNavigationAction(web::WebView&, web::NavigationAction const& action, web::DecisionHandler decisionHandler) override;
    void webViewDidStartProvisionalNavigation(web::WebView&) override;
    void webViewDidFinishNavigation(web::WebView&) override;
    void webViewDidFailNavigation(web::WebView&, web::WebError const& error) override;
    void webViewDidFailProvisionalNavigation(web::WebView&, web::WebError const& error) override;

    // --- ui::AlertViewDelegate ---
    void alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex) override;

    // Lets the interface file make web views ("WebView"); done before the first screen loads its view.
    static void registerInterfaceClasses();

private:
    void didFailLoad(web::WebError const& error);
    void startIndicator();
    void stopIndicator();

    std::string m_url;
    std::shared_ptr<web::WebView> m_webView;
    std::shared_ptr<ui::ActivityIndicatorView> m_activityIndicator;
};
