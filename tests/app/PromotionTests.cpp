// The promotion tile and the maker's pages, with the whole app launched in the headless host against
// the local stand-in of the maker's services, served on loopback in this process.

#include "app/AppTestSupport.h"

#include "MenuViewController.h"
#include "ZorbelAppDelegate.h"

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDParentalLock.h"
#include "KeluBrimble/KDTextFieldYear.h"
#include "KeluBrimble/KDPromoTileViewController.h"
#include "KeluBrimble/KDWebViewController.h"
#include "KeluBrimble/KeluBrimble.h"
#include "promotion/BrimbleService.h"
#include "standin/StandinServer.h"

#include "net/HttpClient.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Window.h"
#include "ui/NavigationController.h"
#include "services/Settings.h"

#include "core/Device.h"
#include "core/Json.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>

using apptest::AppTest;
using standin::StandinServer;

namespace {

// The analytics text that marks one showing of the tile; tests count it to check how many shows
// actually happened.
constexpr char const* kImpression = "usage X-Promo - Impression Icon on Home Screen";

// Each test gets its own local server, settings that point the app at it, and every HTTP request
// the app makes, in order, in m_requests.
class PromotionTest : public AppTest {
protected:
    PromotionTest()
    {
        std::string error;
        // If start fails, the reason is in error; the constructor then returns before touching the
        // settings, so the expectation below is the only report.
        m_standin = StandinServer::start({}, error);
        EXPECT_TRUE(m_standin) << error;
        if (!m_standin)
            return;
        // The server's base address; expected request addresses are built from it, for example
        // m_base + "api/applist".
        m_base = m_standin->baseAddress();
        // Installed before any launch: the API address under the base, a token, and the parents'
        // page host as loopback plus the server's own port.
        services::Settings::setShared(services::Settings({
            { BrimbleService::kApiAddressSetting, m_base + "api/" },
            { BrimbleService::kTokenSetting, "0123456789abcdef0123456789abcdef" },
            { MenuViewController::kParentsPageHostSetting, "127.0.0.1:" + std::to_string(m_standin->port()) },
        }));
        // Debug logging is on so the kit writes the log lines that the failure tests look for with
        // count("system", ...).
        KDDebug::setEnabled(true);
        // The observer appends every request the HTTP client makes; the handle is kept as a member
        // for the fixture's whole life.
        m_requestObserver = net::HttpClient::addObserver([this](net::HttpRequestRecord const& request) { m_requests.push_back(request); });
    }
    // Switches the process-wide debug flag off again so it does not carry over into the next test.
    ~PromotionTest() override { KDDebug::setEnabled(false); }

    std::shared_ptr<BrimbleService> const& service() { return BrimbleService::sharedInstance(); }
    // Whether the kit's promotion tile is up, its picture loaded and its view in the window.
    bool tileOnScreen()
    {
        auto const& tile = KeluBrimble::sharedInstance()->promoTileViewController();
        // All five must hold: the controller exists, is in its visible state, has loaded its view,
        // and that view is in a window and not hidden.
        return tile && tile->stateVisible() && tile->isViewLoaded() && tile->view()->window() && !tile->view()->isHidden();
    }

    // Lets the stand-in and the app's HTTP client talk (real time, up to 20 s: the sanitizer build
    // on a loaded machine) until `done`.
    bool waitFor(std::function<bool()> const& done)
    {
        // The deadline uses the steady clock, which ageTheWallClock does not touch, so moving the
        // host's wall date cannot end a wait early.
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            // Runs one non-blocking pass of GLib's default context; if nothing was dispatched, it
            // sleeps 1 ms instead of spinning.
            if (!g_main_context_iteration(nullptr, FALSE))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Settles the host after every pass, so work queued by an answer is done before done()
            // is checked again.
            host.driver().settle();
        }
        return true;
    }
    bool waitForPromotion()
    {
        // Set once the promotion is answered; the first test checks that both requests exist by
        // then.
        return waitFor([&] { return service()->timeOfLastFetch().has_value(); });
    }
    // Moves the wall clock (the age of the promotion) without running the frames in between.
    void ageTheWallClock(double seconds)
    {
        auto& clock = host.driver().clock();
        // Adds the seconds to the current wall date only; host elapsed time and frames stay where
        // they were, so only the promotion's age changes.
        clock.setWallDate({ clock.wallNow().secondsSinceReference + seconds });
    }
    // Launches, lets both requests be answered, skips the intro and lets the tile show.
    void launchUntilTheTileShows()
    {
        launch();
        // Must hold before the intro is skipped: while the intro plays no show is pending, and the
        // show is asked for only when the intro is skipped.
        ASSERT_TRUE(waitForPromotion());
        skipIntro();
        // The half second between the menu and the show, which the first test measures.
        advanceSeconds(0.5);
        ASSERT_TRUE(service()->GUIisShowing());
        // GUIisShowing is already true before the picture arrives; the tile counts as on screen
        // only once the picture is loaded, hence the second wait.
        ASSERT_TRUE(waitFor([&] { return tileOnScreen(); })) << "the picture came from the stand-in";
    }

    // Null when the server failed to start.
    std::unique_ptr<StandinServer> m_standin;
    std::string m_base;
    std::vector<net::HttpRequestRecord> m_requests;
    net::HttpClient::ObserverHandle m_requestObserver;
};

} // namespace

TEST_F(PromotionTest, LaunchAsksForTheAppListThenThePromotionAndTheTileShowsHalfASecondAfterTheMenu)
{
    launch();
    // Right after launch, the first request, for the app list, has not been answered yet.
    EXPECT_EQ(service()->state(), BrimbleServiceStateLoadingAppList);
    ASSERT_TRUE(waitForPromotion());

    // Exactly two requests, always in this order: the app list, then the promotion.
    ASSERT_EQ(m_requests.size(), 2u);
    EXPECT_EQ(m_requests[0].address, m_base + "api/applist");
    EXPECT_EQ(m_requests[0].body, "{\"platform\":\"iOS\"}");
    EXPECT_EQ(m_requests[1].address, m_base + "api/titleTile");
    auto body = core::Json::parse(m_requests[1].body);
    ASSERT_TRUE(body && body->isDictionary());
    // The promotion body is a JSON object with exactly 24 members.
    EXPECT_EQ(body->dictionary()->size(), 24u);
    ASSERT_TRUE(body->find("apps")->isText()) << "the app list goes as JSON text inside a string";
    // Parsing the text held in "apps" gives a list of three entries.
    EXPECT_EQ(core::Json::parse(*body->find("apps")->text())->size(), 3u);
    EXPECT_EQ(*body->find("screen_height"), core::Value(1024)) << "a whole number goes as an integer";
    EXPECT_EQ(*body->find("screen_adjusted_width"), *body->find("screen_width"));
    // These are the values the body carries here: null for the density and -1 for the memory.
    EXPECT_TRUE(body->find("screen_density")->isNull());
    EXPECT_EQ(*body->find("total_memory"), core::Value(-1));
    // The raw text is checked as well, because the parsed value alone cannot tell 1024 from
    // 1024.0.
    EXPECT_NE(m_requests[1].body.find("\"screen_height\":1024,"), std::string::npos) << "1024, not 1024.0";

    EXPECT_EQ(service()->state(), BrimbleServiceStateLoadingPromo) << "no show is pending while the intro plays";
    EXPECT_EQ(*service()->page_url(), m_base + "promo/page.html");
    EXPECT_EQ(service()->installedApps(), std::vector<std::string> {}) << "none of the maker's apps is installed here";
    EXPECT_FALSE(service()->GUIisShowing());
    EXPECT_EQ(count("analytics", kImpression), 0u);

    skipIntro();
    EXPECT_EQ(service()->state(), BrimbleServiceStateShowPending);
    auto const asked = host.elapsed();
    EXPECT_FALSE(service()->GUIisShowing());
    // Polls in 0.05 s steps for at most one second of host time after the show was asked for.
    while (!service()->GUIisShowing() && host.elapsed() - asked < core::seconds(1))
        advanceSeconds(0.05);
    EXPECT_TRUE(service()->GUIisShowing());
    auto impressions = traceTexts("analytics", kImpression);
    // Exactly one impression. It carries the id of the promotion the server sent and an empty list
    // of installed apps.
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_NE(impressions[0].find("\"promo_id\":\"standin-promo-1\""), std::string::npos) << impressions[0];
    EXPECT_NE(impressions[0].find("\"Installed Apps\":[]"), std::string::npos) << "registered after the app list";
}

TEST_F(PromotionTest, PlayHidesTheTileAndCancelsAPendingShow)
{
    launchUntilTheTileShows();
    // On the tablet layout, play is at (384, 700).
    tap({ 384, 700 }); // play
    EXPECT_FALSE(service()->GUIisShowing());
    // One second is enough for the tile's view to leave; the service then reports the Hidden
    // state.
    advanceSeconds(1);
    EXPECT_FALSE(tileOnScreen());
    EXPECT_EQ(service()->state(), BrimbleServiceStateHidden);

    // A show scheduled 0.5 s ahead and then hidden without animation never happens; the one
    // impression from the launch is the only one.
    service()->reloadPromoContentShowPromoTileAfterDelay(0.5);
    service()->hidePromoTileAnimated(false);
    advanceSeconds(1);
    EXPECT_FALSE(service()->GUIisShowing());
    EXPECT_EQ(count("analytics", kImpression), 1u) << "the cancelled show sent nothing";
}

TEST_F(PromotionTest, APromotionOlderThanTwoMinutesIsFetchedAgainBeforeItShows)
{
    launchUntilTheTileShows();
    auto& center = core::NotificationCenter::defaultCenter();

    center.post("InvokeOnWebViewDidDisappear"); // a page closed while the tile shows: nothing to do
    advanceSeconds(0.1);
    // A fresh promotion sends no new request: the two POST traces from the launch are still the
    // only ones.
    EXPECT_EQ(traceTexts("http", "POST ").size(), 2u);
    EXPECT_EQ(count("analytics", kImpression), 1u);

    // 120.5 s is past the two-minute limit, as the expiry test checks.
    ageTheWallClock(120.5);
    center.post("InvokeOnWebViewDidDisappear");
    // Both the hiding and the cleared image_url happen as soon as the notification is posted,
    // before any new answer comes.
    EXPECT_FALSE(service()->GUIisShowing()) << "hidden while the promotion is fetched again";
    EXPECT_FALSE(service()->image_url());
    // A second impression marks the show of the promotion fetched again.
    ASSERT_TRUE(waitFor([&] { return traceTexts("analytics", kImpression).size() == 2; }));
    EXPECT_TRUE(service()->GUIisShowing());
    auto requests = traceTexts("http", "POST ");
    // Four requests: the launch's pair, then the app list and the promotion again, in the same
    // order.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_NE(requests[2].find("api/applist"), std::string::npos);
    EXPECT_NE(requests[3].find("api/titleTile"), std::string::npos);
}

// Play pressed while a stale promotion is fetched again: while the app list is asked for again (after
// the third request), or while the promotion is (after the fourth).
class PromotionPlayDuringFetch : public PromotionTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(PromotionPlayDuringFetch, KeepsTheTileAwayAndSendsNoImpression)
{
    launchUntilTheTileShows();
    ageTheWallClock(121);
    core::NotificationCenter::defaultCenter().post("InvokeOnWebViewDidDisappear");
    // Waits for the parameter's POST count: 3 means the app list has been asked for again, 4 means
    // the promotion has been asked for too.
    ASSERT_TRUE(waitFor([&] { return traceTexts("http", "POST ").size() == GetParam(); }));
    tap({ 384, 700 }); // play
    // Play does not stop the fetch: all four requests go out and image_url is set again.
    ASSERT_TRUE(waitFor([&] { return traceTexts("http", "POST ").size() == 4 && service()->image_url(); })) << "the fetch still ends";
    advanceSeconds(1);
    EXPECT_FALSE(service()->GUIisShowing());
    EXPECT_FALSE(tileOnScreen());
    EXPECT_EQ(count("analytics", kImpression), 1u) << "no impression during play";
}

// Runs the play tap at each of the two points in the fetch.
INSTANTIATE_TEST_SUITE_P(Requests, PromotionPlayDuringFetch, testing::Values(3u, 4u));

TEST_F(PromotionTest, ClosingAPageAfterTwoMinutesBringsAFreshPromotion)
{
    launchUntilTheTileShows();
    advanceSeconds(0.5);
    tap(apptest::screenCenter(*KeluBrimble::sharedInstance()->promoTileViewController()->view()));
    ASSERT_NE(KeluBrimble::sharedInstance()->webViewController(), nullptr);
    ageTheWallClock(121);
    // The notification is traced exactly once, and the tile hides at once while the expired
    // promotion is fetched again.
    KeluBrimble::sharedInstance()->closeWebView(); // the page's host-bridge message reaches the service
    EXPECT_EQ(count("notification", "InvokeOnWebViewDidDisappear"), 1u);
    EXPECT_FALSE(service()->GUIisShowing());
    ASSERT_TRUE(waitFor([&] { return traceTexts("analytics", kImpression).size() == 2; }));
    EXPECT_EQ(traceTexts("http", "POST ").size(), 4u) << "the app list and the promotion again";
    ASSERT_TRUE(waitFor([&] { return tileOnScreen(); }));
}

TEST_F(PromotionTest, APromotionExpiresOnlyMoreThanTwoMinutesAwayEitherWay)
{
    launch();
    ASSERT_TRUE(waitForPromotion());
    struct Case {
        double age;
        bool expired;
    };
    // Ages 0 and exactly 120 s are fresh and 120.5 s is expired. A wall date 121 s before the
    // fetch also counts as expired, so the difference is checked in both directions.
    for (auto [age, expired] : { Case { 0, false }, Case { 120.0, false }, Case { 120.5, true }, Case { -121, true } }) {
        auto& clock = host.driver().clock();
        auto const fetched = service()->timeOfLastFetch()->secondsSinceReference;
        // Each case's wall date is set from the fetch time, which the service keeps unchanged.
        clock.setWallDate({ fetched + age });
        EXPECT_EQ(service()->isExpired(), expired) << age;
        // Puts the wall date back to the fetch time after each case, so no case moves the clock
        // for the next one.
        clock.setWallDate({ fetched });
    }
}

TEST_F(PromotionTest, ATapOnTheTileReportsItAndOpensThePromotionPage)
{
    launchUntilTheTileShows();
    // Waits out the tile's slide so the tap lands on it.
    advanceSeconds(0.5); // the slide
    tap(apptest::screenCenter(*KeluBrimble::sharedInstance()->promoTileViewController()->view()));
    EXPECT_EQ(count("analytics", "usage X-Promo - Clicks Home Screen Icon"), 1u);
    EXPECT_EQ(service()->lastOpenedURL(), m_base + "promo/page.html");
    auto const& page = KeluBrimble::sharedInstance()->webViewController();
    ASSERT_NE(page, nullptr) << "the page opens in the web page screen";
    // The page is a child of the app's navigation controller and stays on the root screen.
    EXPECT_EQ(page->parentViewController(), std::static_pointer_cast<ui::ViewController>(navigation())) << "inline, on the root screen";
    EXPECT_TRUE(service()->GUIisShowing()) << "the tile stays";
    EXPECT_TRUE(tileOnScreen());
}

TEST_F(PromotionTest, AfterTheGateTheStandInsParentsPageOpensBesideTheTile)
{
    // The address is known before launch; it is built from the host setting as plain http.
    EXPECT_EQ(MenuViewController::parentsPageAddress(), m_base + "for-parents/kelu-zorbel/") << "plain http on loopback";
    launchUntilTheTileShows();
    // On the tablet layout, the parents' button is at (68, 974).
    tap({ 68, 974 }); // the parents' button
    auto gate = apptest::shownGate(*delegate()->window());
    ASSERT_NE(gate, nullptr) << "the tile leaves the parents' button free";
    tap(apptest::screenCenter(*gate->yearTextView()));
    advanceSeconds(0.5);
    // Types the digits of the year thirty years before the wall clock's year, one key tap per
    // digit.
    for (char digit : std::to_string(core::yearOf(core::RunLoop::main().wallNow()) - 30))
        tap(apptest::screenCenter(*ui::Keyboard::shared()->keyFor(digit)));
    tap(apptest::screenCenter(*apptest::enterButton(*gate)));
    advanceSeconds(1);
    auto const& page = KeluBrimble::sharedInstance()->webViewController();
    EXPECT_NE(page, nullptr) << "the page opens in the web page screen";
    EXPECT_EQ(service()->lastOpenedURL(), m_base + "for-parents/kelu-zorbel/");
    EXPECT_TRUE(service()->GUIisShowing());
}

TEST_F(PromotionTest, WithoutAnAddressNothingIsAskedAndTheSettingIsNamed)
{
    // Empty settings replace the fixture's before launch, so there is no API address.
    services::Settings::setShared(services::Settings());
    launch();
    skipIntro();
    advanceSeconds(1);
    EXPECT_EQ(traceTexts("http", "POST ").size(), 0u);
    EXPECT_EQ(count("system", "The setting CrossPromotionAPI is missing"), 1u);
    EXPECT_FALSE(service()->GUIisShowing());
}

// Each failure of the stand-in, at the app list or at the promotion: the app goes on, says what
// happened in the kit's debug log and shows no tile.
struct FailureCase {
    // The mode name handed to StandinServer::failureNamed.
    char const* mode;
    // True if the failure hits the app-list request; false if the app list is answered and only
    // the promotion fails.
    bool atAppList;
    // Text that must appear in a "system" trace.
    char const* line;
};

class PromotionFailure : public PromotionTest, public testing::WithParamInterface<FailureCase> { };

TEST_P(PromotionFailure, LeavesTheAppRunningWithALogLineAndNoTile)
{
    auto const& c = GetParam();
    // Null for a name the server does not know.
    auto failure = StandinServer::failureNamed(c.mode);
    ASSERT_TRUE(failure);
    // Set before the launch: the promotion is asked for as soon as the app list is answered, so a
    // failure switched on between the two could come too late.
    m_standin->setFailure(*failure);
    m_standin->setFailingThePromotionOnly(!c.atAppList);
    // Made before the launch, so that a hung answer need not take the whole time-out (and long
    // enough for the answered app list of a loaded machine).
    if (*failure == StandinServer::Failure::Hang)
        service()->networkManager()->setTimeout(core::seconds(2));
    launch();
    if (!c.atAppList) {
        // For promotion failures, waits until the app list has been answered, so the failure is
        // known to hit the second request.
        ASSERT_TRUE(waitFor([&] { return service()->appList().has_value(); }));
    }
    ASSERT_TRUE(waitFor([&] { return count("system", c.line) > 0; })) << c.line;
    skipIntro();
    advanceSeconds(1);
    EXPECT_FALSE(service()->GUIisShowing());
    EXPECT_EQ(count("analytics", kImpression), 0u);
    // At most one of the two addresses may be set.
    EXPECT_FALSE(service()->image_url() && service()->page_url()) << "no usable promotion arrived";
    // The menu is still there, so the app went on after the failure.
    EXPECT_NE(menu(), nullptr);
}

// Fourteen cases, seven modes at each request. Wrong-types and null-members log the same line at
// either request; the other modes log the error of the request that failed.
INSTANTIATE_TEST_SUITE_P(Modes, PromotionFailure,
    testing::Values(FailureCase { "refuse", true, "loadConfigDataAsync error: " },
        FailureCase { "hang", true, "loadConfigDataAsync error: " },
        FailureCase { "500", true, "loadConfigDataAsync error: " },
        FailureCase { "garbage", true, "loadConfigDataAsync error: " },
        FailureCase { "huge", true, "loadConfigDataAsync error: " },
        FailureCase { "wrong-types", true, "no usable picture or page address" },
        FailureCase { "null-members", true, "no usable picture or page address" },
        FailureCase { "refuse", false, "loadPromoDataAsync error: " },
        FailureCase { "hang", false, "loadPromoDataAsync error: " },
        FailureCase { "500", false, "loadPromoDataAsync error: " },
        FailureCase { "garbage", false, "loadPromoDataAsync error: " },
        FailureCase { "huge", false, "loadPromoDataAsync error: " },
        FailureCase { "wrong-types", false, "no usable picture or page address" },
        FailureCase { "null-members", false, "no usable picture or page address" }),
    [](auto const& info) {
        // Produces names such as "AppList_500" or "Promotion_null_members"; any character that is
        // not alphanumeric becomes an underscore, as gtest requires of parameter names.
        std::string name = std::string(info.param.atAppList ? "AppList_" : "Promotion_") + info.param.mode;
        for (auto& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });
