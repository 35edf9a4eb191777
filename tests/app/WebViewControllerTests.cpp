// The legacy web page screen without a web engine (the headless host): its interface file, the header
// fields of its first load, links sent outside the app, and the error alert with "Retry" and "OK".
#include "WebViewController.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include "web/WebView.h"

#include "core/Device.h"
#include "core/ManualRunLoopDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LegacyWebScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links sent outside the app are recorded rather than opened, and the handler answers true
        // as if each had opened; tests read `opened` after advancing the run loop.
        ui::Application::shared().setOpenURLHandler([this](std::string const& url) {
            opened.push_back(url);
            return true;
        });
        window->setRootViewController(navigation);
    }
    void TearDown() override
    {
        // Releasing the window and navigation before stepping two frames lets any work their
        // release queued on the main run loop run while the driver and clock still exist.
        window.reset();
        navigation.reset();
        driver.stepFrames(2);
    }
    // Moves the manual clock by `s` seconds and runs whatever falls due, so nothing timed happens
    // in a test until it calls this; advance(0) runs only work already queued, such as deferred
    // link openings.
    void advance(double s) { driver.advance(core::seconds(s)); }

    // The alerts in the window now.
    std::vector<std::shared_ptr<ui::AlertView>> alerts() const
    {
        // Only the window's direct subviews are searched, so an alert placed deeper in the view
        // tree would not be counted.
        std::vector<std::shared_ptr<ui::AlertView>> found;
        for (auto const& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view))
                found.push_back(alert);
        return found;
    }
    // Decides a navigation to `url`; answers the decision (nothing when none came).
    std::optional<web::NavigationPolicy> decide(WebViewController& screen, std::string url)
    {
        // Stays empty unless the controller calls the handler before returning, since the lambda
        // writes to this local by reference; a decision given later would be missed.
        std::optional<web::NavigationPolicy> decision;
        screen.webViewDecidePolicyForNavigationAction(*screen.webView(), { std::move(url), web::NavigationType::LinkActivated },
            [&](web::NavigationPolicy policy) { decision = policy; });
        return decision;
    }

    // The same clock drives the run loop, so time in these tests passes only through advance() and
    // stepFrames().
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::NavigationController> navigation = ui::NavigationController::make();
    std::vector<std::string> opened;
};

} // namespace

TEST_F(LegacyWebScreen, ComesFromItsInterfaceFileWithTheWebViewAndTheIndicator)
{
    auto screen = std::make_shared<WebViewController>("https://example.com/page");
    screen->loadViewIfNeeded();
    ASSERT_NE(screen->webView(), nullptr);
    ASSERT_NE(screen->activityIndicator(), nullptr);
    EXPECT_EQ(screen->webView()->superview(), screen->view());
    EXPECT_EQ(screen->url(), "https://example.com/page");
}

TEST_F(LegacyWebScreen, TheFirstLoadCarriesTheLanguageAndTheAppIdentifier)
{
    core::Device::current().setPreferredLanguages({ "sv-SE", "en" });
    auto fields = WebViewController::requestHeaderFields();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string> { "Accept-Language", "sv-SE" }));
    EXPECT_EQ(fields[1].first, "Current-App-Id");
    EXPECT_EQ(fields[1].second, "com.kelubrimble.zorbel") << "CFBundleIdentifier of the app's Info.plist";

    core::Device::current().setPreferredLanguages({});
    EXPECT_EQ(WebViewController::requestHeaderFields()[0].second, "en") << "no preferred language";
}

TEST_F(LegacyWebScreen, ALinkMarkedForTheBrowserOpensOutsideOnTheNextTurnAndIsNotLoaded)
{
    auto screen = std::make_shared<WebViewController>("https://example.com/page");
    screen->loadViewIfNeeded();
    struct Case {
        char const* url;
        web::NavigationPolicy policy;
    };
    for (auto const& [url, policy] : std::initializer_list<Case> {
             { "https://example.com/redirect_to_safari/shop", web::NavigationPolicy::Cancel },
             { "https://example.com/go?to=x&redirect_to_safari=1", web::NavigationPolicy::Cancel },
             { "https://example.com/other", web::NavigationPolicy::Allow },
         }) {
        // A URL carrying the marker in its path or in its query is cancelled; a plain one is
        // allowed.
        EXPECT_EQ(decide(*screen, url), policy) << url;
    }
    // The decision only queues the opening; the recorded list fills on the next run-loop turn, in
    // decision order.
    EXPECT_TRUE(opened.empty()) << "not from inside the decision";
    advance(0);
    EXPECT_EQ(opened, (std::vector<std::string> { "https://example.com/redirect_to_safari/shop", "https://example.com/go?to=x&redirect_to_safari=1" }));
}

TEST_F(LegacyWebScreen, OnlyWebAddressesGoOutside)
{
    // The fixture's recording handler is cleared first, and the counter then counts any opening at
    // all, whatever its URL.
    ui::Application::shared().setOpenURLHandler(nullptr);
    int launched = 0;
    ui::Application::shared().setOpenURLHandler([&](std::string const&) { return ++launched, true; });
    auto screen = std::make_shared<WebViewController>("https://example.com/page");
    screen->loadViewIfNeeded();
    // The marker alone does not send a non-web address outside: both are still cancelled, yet
    // nothing opens after the turn.
    EXPECT_EQ(decide(*screen, "file:///etc/passwd?redirect_to_safari"), web::NavigationPolicy::Cancel);
    EXPECT_EQ(decide(*screen, "zorbel://redirect_to_safari"), web::NavigationPolicy::Cancel);
    advance(0);
    EXPECT_EQ(launched, 0);
}

TEST_F(LegacyWebScreen, AFailedLoadShowsTheAlertAndRetryLoadsAgain)
{
    // Without an engine every load fails before anything arrives.
    auto screen = std::make_shared<WebViewController>("https://example.com/page");
    // Making the screen the navigation's only controller and showing the window starts its first
    // load, which fails at once without an engine; half a second later the alert is up.
    navigation->setViewControllers({ screen });
    window->makeKeyAndVisible();
    advance(0.5);
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Error");
    // Index 0 is "OK" and index 1 is "Retry", which the button presses below depend on.
    EXPECT_EQ(shown[0]->buttonTitles(), (std::vector<std::string> { "OK", "Retry" }));
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());

    shown[0]->buttonAtIndex(0)->sendActions(ui::ControlEvent::TouchUpInside); // "OK"
    advance(1);
    EXPECT_TRUE(alerts().empty()) << "OK leaves the screen as it is";

    // The failure callback is called directly; the error's text becomes the alert's message.
    screen->webViewDidFailProvisionalNavigation(*screen->webView(), { "test", -1004, "Could not connect." });
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "Could not connect.");
    alerts()[0]->buttonAtIndex(1)->sendActions(ui::ControlEvent::TouchUpInside); // "Retry"
    advance(1);
    // Retry loads the page again; it fails without an engine, so exactly one new alert replaces
    // the dismissed one.
    EXPECT_EQ(alerts().size(), 1u) << "the retried load failed again";
}

TEST_F(LegacyWebScreen, AStoppedOrRefusedLoadIsNoError)
{
    auto screen = std::make_shared<WebViewController>("https://example.com/page");
    screen->loadViewIfNeeded();
    // A cancelled load, such as one stopped by the cancelled link decisions above, raises no
    // alert.
    screen->webViewDidFailProvisionalNavigation(*screen->webView(), { "test", web::WebError::kCancelled, "cancelled" });
    EXPECT_TRUE(alerts().empty());
}

TEST_F(LegacyWebScreen, TheBackButtonPopsTheScreen)
{
    auto first = std::make_shared<ui::ViewController>();
    auto screen = std::make_shared<WebViewController>("https://example.com/page");
    navigation->setViewControllers({ first, screen });
    window->makeKeyAndVisible();
    advance(0.5);
    // Alerts from the failed first load are dismissed without animation before the back button is
    // pressed, so that none stays in the window.
    for (auto const& alert : alerts())
        alert->dismissWithClickedButtonIndex(0, false);
    screen->backButtonPressed();
    advance(1);
    // Popping removes only the web screen; the first controller remains.
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>> { first }));
}
