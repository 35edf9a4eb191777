// The play app's legacy web page screen in the real engine against a loopback server: the header
// fields of its first load and their absence on "Retry", a link marked for the browser that goes
// outside while the page stays, and a script-set custom address that is no failure.
#include "PageTestSupport.h"

#include "WebViewController.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include "core/Device.h"

using namespace page_tests;

namespace {

// Each test starts with the device's preferred languages set to Swedish first, every request to
// open an address outside the app recorded in `opened`, and `/page` served as a plain page behind
// the navigation controller.
class LegacyWebScreenPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The first load's accept-language is expected to equal the first of these languages, so
        // "sv-SE" must lead.
        core::Device::current().setPreferredLanguages({ "sv-SE", "en" });
        // Addresses the screen opens outside are recorded instead of leaving the app; the handler
        // captures `this`, which is why TearDown clears it.
        ui::Application::shared().setOpenURLHandler([this](std::string const& url) {
            opened.push_back(url);
            return true;
        });
        servePage("/page", "<html><body>legacy</body></html>");
        window->setRootViewController(navigation);
    }
    void TearDown() override
    {
        // The screen, navigation and window go before the handler is cleared and before the base
        // class removes the server and run loop driver, so nothing they own calls into a fixture
        // or server that is already gone.
        screen.reset();
        navigation.reset();
        window.reset();
        ui::Application::shared().setOpenURLHandler(nullptr);
        PageTest::TearDown();
    }

    // The requests for `path` the server has had.
    std::vector<testing_net::LoopbackServer::Request> requestsFor(std::string const& path) const
    {
        std::vector<testing_net::LoopbackServer::Request> found;
        for (auto const& request : server->requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }
    void showScreen()
    {
        screen = std::make_shared<WebViewController>(server->address("page"));
        navigation->setViewControllers({ screen });
        window->makeKeyAndVisible();
        // The page counts as shown only once the server has had a request for it and the view has
        // stopped loading.
        ASSERT_TRUE(spinUntil([&] { return !requestsFor("/page").empty() && !screen->webView()->isLoading(); }));
        spinFor(std::chrono::milliseconds(100)); // the engine's last reports arrive
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::NavigationController> navigation = ui::NavigationController::make();
    std::shared_ptr<WebViewController> screen;
    std::vector<std::string> opened;
};

} // namespace

TEST_F(LegacyWebScreenPage, TheFirstLoadSendsTheTwoFieldsAndRetrySendsNeither)
{
    showScreen();
    auto first = requestsFor("/page");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].headers["accept-language"], "sv-SE");
    EXPECT_EQ(first[0].headers["current-app-id"], WebViewController::requestHeaderFields()[1].second);
    EXPECT_FALSE(first[0].headers["current-app-id"].empty());
    EXPECT_FALSE(screen->activityIndicator()->isAnimating()) << "stopped when the page had loaded";

    auto alert = ui::AlertView::make("Error", "", {}, "OK", { "Retry" });
    // Button index 1 of an alert whose other button is "Retry" is the retry path; the new request
    // must lack the custom field.
    screen->alertViewClickedButtonAtIndex(*alert, 1);
    ASSERT_TRUE(spinUntil([&] { return requestsFor("/page").size() == 2; }));
    auto retried = requestsFor("/page")[1];
    EXPECT_EQ(retried.headers.count("current-app-id"), 0u);
    // The retried request's language header comes from the engine, so it must no longer be the
    // screen's "sv-SE".
    EXPECT_NE(retried.headers["accept-language"], "sv-SE") << "the engine's own, not the screen's";
}

TEST_F(LegacyWebScreenPage, AMarkedLinkOpensOutsideAndThePageStays)
{
    showScreen();
    std::string const marked = server->address("shop?from=redirect_to_safari");
    evaluate(*screen->webView(), "location.href = '" + marked + "'; true");
    ASSERT_TRUE(spinUntil([&] { return !opened.empty(); }));
    // The extra wait gives a second opening or a late load of `/shop` time to show up before the
    // checks.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(opened, std::vector<std::string> { marked });
    EXPECT_TRUE(requestsFor("/shop").empty());
    EXPECT_EQ(screen->webView()->url(), server->address("page"));
}

TEST_F(LegacyWebScreenPage, AScriptSetCustomAddressLeavesThePageWithoutAnAlert)
{
    showScreen();
    // Only the window's direct subviews are searched for an alert view.
    auto const shownAlert = [&] {
        for (auto const& view : window->subviews())
            if (std::dynamic_pointer_cast<ui::AlertView>(view))
                return true;
        return false;
    };
    // Neither address is http: the engine refuses to load both, and the screen must treat that
    // refusal as no error.
    for (char const* address : { "custom:thing?x=1", "mailto:someone@example.com" }) {
        // The engine's refusal comes a good while later (half a second to seconds): wait for its line.
        LogCapture engineLines(core::LogLevel::Debug);
        evaluate(*screen->webView(), std::string("location.href = '") + address + "'; true");
        // The debug-level capture is made fresh for each address, so the line it waits for belongs
        // to this address's load.
        EXPECT_TRUE(spinUntil([&] { return engineLines.contains(std::string("load of ") + address + " failed"); }, std::chrono::seconds(30)));
        spinFor(std::chrono::milliseconds(300));
        EXPECT_FALSE(shownAlert()) << address;
        EXPECT_EQ(screen->webView()->url(), server->address("page")) << address;
        EXPECT_EQ(navigation->topViewController(), screen) << address;
    }
}
