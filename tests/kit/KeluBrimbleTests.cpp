// The kit facade: its lifecycle events, opening and closing the web page screen inline and modally on
// the key window's root controller, and the tile entry points.

#include "KDAnalyticsTestSupport.h"
#include "KitTestSupport.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDParentalLock.h"
#include "KeluBrimble/KDUtils.h"
#include "KeluBrimble/KDWebViewController.h"
#include "KeluBrimble/KeluBrimble.h"

#include "ui/ApplicationNotifications.h"
#include "ui/Font.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/GLibRunLoopDriver.h"
#include "core/NotificationCenter.h"

#include <filesystem>

namespace {

// A local address; the tests check screens, placement and host messages, not what the page loads.
constexpr char const* kPage = "http://127.0.0.1:9/page";

// Fixture for the facade tests: it places the web screen's interface file in the kit bundle and
// records every host message posted under the four appearance names.
class KeluBrimbleTest : public analyticstest::AnalyticsTest {
protected:
    KeluBrimbleTest()
    {
        // The web page screen's interface file, in the kit bundle of the test program's resources.
        auto const interface = kittest::fixtureResources() / "KeluBrimble.bundle" / "KDWebView.json";
        // The copy is made only when the file is absent, because the fixture folder lives for the
        // whole program while this constructor runs again for each test.
        if (!std::filesystem::exists(interface))
            std::filesystem::copy_file(std::filesystem::path(ZORBEL_SOURCE_DIR) / "resources/KeluBrimble.bundle/KDWebView.json", interface);
        installFirebase();
        // Two names are for the inline screen and two for the modal one; each post's name is
        // appended in order, and the tests compare the whole sequence.
        for (auto name : { "InvokeOnWebViewWillAppear", "InvokeOnWebViewDidDisappear", "InvokeOnMovieWebViewWillAppear", "InvokeOnMovieWebViewDidDisappear" }) {
            m_tokens.push_back(core::NotificationCenter::defaultCenter().observe(name, nullptr,
                [this](core::Notification const& note) { m_hostMessages.push_back(note.name); }));
        }
    }

    // Gives the facade a key window with a root controller; without one, openURL opens nothing, as
    // WithoutAKeyWindowNoPageOpens checks.
    void showWindow()
    {
        m_window = ui::Window::make();
        m_root = std::make_shared<ui::ViewController>();
        m_window->setRootViewController(m_root);
        m_window->makeKeyAndVisible();
    }

    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::ViewController> m_root;
    // Host message names in the order they were posted.
    std::vector<std::string> m_hostMessages;
    std::vector<core::NotificationCenter::Token> m_tokens;
};

} // namespace

TEST_F(KeluBrimbleTest, OneFacadeThatReportsLeavingAndComingBack)
{
    // Set up before the background post, so leaving the app can produce the events counted below.
    KDMixpanel::initializeMixpanelWithToken("token");
    auto const& facade = KeluBrimble::sharedInstance();
    // Repeated calls answer the same instance.
    EXPECT_EQ(facade, KeluBrimble::sharedInstance());
    // Turned on before the posts so that their debug lines can be checked with logged.
    KDDebug::setEnabled(true);

    // Only the notification is posted; the facade's reaction to it is what the checks see.
    core::NotificationCenter::defaultCenter().post(ui::ApplicationDidEnterBackgroundNotification);
    auto usage = eventsOf("usage");
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].name, "App Closed");
    auto cloud = eventsOf("cloud");
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0].name, "app_closed");

    // Becoming active is checked through the log line; the usage count staying at one shows that
    // no event is sent yet.
    core::NotificationCenter::defaultCenter().post(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(logged("KeluBrimble.Native -> Start event timer for App Opened"));
    EXPECT_EQ(eventsOf("usage").size(), 1u) << "becoming active only starts a timer";
}

TEST_F(KeluBrimbleTest, HidingOrClosingWhatWasNeverMadeDoesNothing)
{
    showWindow();
    auto const& facade = KeluBrimble::sharedInstance();
    // All three calls come before anything was shown or opened; the checks confirm that no tile,
    // child or host message appeared.
    facade->hidePromoTileAnimated(true);
    facade->hideParentsTileAnimated(false);
    facade->closeWebView();
    EXPECT_FALSE(facade->promoTileViewController());
    EXPECT_FALSE(facade->parentsTileViewController());
    EXPECT_TRUE(m_root->childViewControllers().empty());
    EXPECT_TRUE(m_hostMessages.empty());
}

TEST_F(KeluBrimbleTest, WithoutAKeyWindowNoPageOpens)
{
    KDDebug::setEnabled(true);
    auto const& facade = KeluBrimble::sharedInstance();
    // showWindow is not called here, so there is no key window; the page is refused and the reason
    // is logged.
    facade->openURL(kPage, false);
    EXPECT_FALSE(facade->webViewController());
    EXPECT_TRUE(logged("KeluBrimble.Native -> Not opening the page: there is no key window with a root view controller"));
}

TEST_F(KeluBrimbleTest, InlineThePageGoesOnTopOfTheRootScreenAndClosesAgain)
{
    showWindow();
    auto const& facade = KeluBrimble::sharedInstance();
    // Shown first so that the subviews().back() check proves the page is stacked above what the
    // root already holds.
    facade->showParentsTileAnimated(false); // a tile below the page
    KDDebug::setEnabled(true);
    facade->openURL(kPage, false);

    auto screen = facade->webViewController();
    ASSERT_TRUE(screen);
    // Inline means added as a child of the root, filling its bounds, with nothing presented.
    EXPECT_FALSE(screen->isModal());
    EXPECT_EQ(screen->parentViewController(), m_root);
    EXPECT_EQ(m_root->view()->subviews().back(), screen->view()) << "on top of the tile";
    EXPECT_EQ(screen->view()->frame(), m_root->view()->bounds());
    EXPECT_FALSE(m_root->presentedViewController());
    EXPECT_TRUE(logged("KeluBrimble.Native -> Is modal? NO"));
    // Without a prefix the plain names are posted.
    EXPECT_EQ(m_hostMessages, std::vector<std::string> { "InvokeOnWebViewWillAppear" });

    facade->closeWebView();
    EXPECT_FALSE(facade->webViewController());
    EXPECT_FALSE(screen->parentViewController());
    EXPECT_TRUE(logged("KeluBrimble.Native -> Deallocating webview controller from KeluBrimble"));
    EXPECT_EQ(m_hostMessages, (std::vector<std::string> { "InvokeOnWebViewWillAppear", "InvokeOnWebViewDidDisappear" }));
}

TEST_F(KeluBrimbleTest, ModallyThePageIsPresentedFromTheRootScreenWithItsPrefix)
{
    showWindow();
    auto const& facade = KeluBrimble::sharedInstance();
    KDDebug::setEnabled(true);
    // The third argument goes into the host message names: with "Movie", InvokeOnWebViewWillAppear
    // becomes InvokeOnMovieWebViewWillAppear.
    facade->openURL(kPage, true, "Movie");

    auto screen = facade->webViewController();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isModal());
    EXPECT_EQ(m_root->presentedViewController(), screen);
    EXPECT_FALSE(screen->parentViewController());
    EXPECT_TRUE(logged("KeluBrimble.Native -> Is modal? YES"));
    EXPECT_EQ(m_hostMessages, std::vector<std::string> { "InvokeOnMovieWebViewWillAppear" });
    // The presentation runs on the main run loop; the driver spins it for up to five seconds until
    // the root stops transitioning, so the close starts from a finished presentation.
    core::GLibRunLoopDriver driver(core::RunLoop::main());
    ASSERT_TRUE(driver.runUntil([&] { return !m_root->isTransitioning(); }, core::seconds(5)));

    facade->closeWebView();
    EXPECT_FALSE(facade->webViewController());
    // The facade's slot is empty at once, but the dismissal completes only as the loop runs.
    EXPECT_TRUE(driver.runUntil([&] { return !m_root->presentedViewController(); }, core::seconds(5))) << "dismissed";
    EXPECT_EQ(m_hostMessages, (std::vector<std::string> { "InvokeOnMovieWebViewWillAppear", "InvokeOnMovieWebViewDidDisappear" }));
}

TEST_F(KeluBrimbleTest, TheFirstScreensClosingForgetsTheSecondScreen)
{
    showWindow();
    auto const& facade = KeluBrimble::sharedInstance();
    // After a second open, the facade's slot holds only the newer screen.
    facade->openURL(kPage, false);
    auto first = facade->webViewController();
    facade->openURL(kPage, false);
    auto second = facade->webViewController();
    ASSERT_NE(first, second);

    first->closeWebView();
    EXPECT_FALSE(facade->webViewController()) << "the slot is cleared though the second screen is open";
    facade->closeWebView();
    EXPECT_EQ(second->parentViewController(), m_root) << "so the facade can no longer close it";
    // Closed through the screen itself, because the facade's close no longer reaches it; this
    // leaves the root empty for later tests.
    second->closeWebView();
}

TEST_F(KeluBrimbleTest, RegistersTheKitsFontsUnderTheNamesTheGateAsksFor)
{
    auto const kit = kittest::fixtureResources() / "KeluBrimble.bundle";
    // A system serif file is copied under each kit font name when it is absent, so that
    // registration has a readable font file.
    for (auto name : { KDParentalLock::kBlackFontName, KDParentalLock::kLightFontName }) {
        auto const file = kit / (std::string(name) + ".otf");
        if (!std::filesystem::exists(file))
            std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", file);
    }
    // Registration takes a file name within the kit bundle, while the gate later asks by the kit's
    // font name.
    EXPECT_TRUE(KeluBrimble::registerCustomFontWithName(KeluBrimble::kBlackFontFileName));
    EXPECT_TRUE(KeluBrimble::registerCustomFontWithName(KeluBrimble::kLightFontFileName));
    for (auto name : { KDParentalLock::kBlackFontName, KDParentalLock::kLightFontName }) {
        // Drawing with the copied file's family shows that each kit name leads to the registered
        // file.
        EXPECT_EQ(ui::Font::named(name, 32), (ui::Font { name, 32 })) << "what the gate gets for " << name;
        EXPECT_EQ(ui::Font::named(name, 32).pangoDescription(), "DejaVu Serif, Bold") << "drawn with the file's own family";
    }

    KDDebug::setEnabled(true);
    // There are two failures with different log lines: a name missing from the kit bundle, and a
    // file that exists (notes.txt, written by the fixture environment) but is not a font.
    EXPECT_FALSE(KeluBrimble::registerCustomFontWithName("Missing-Font.otf"));
    EXPECT_TRUE(logged("KeluBrimble.Native -> Failed to load font: Missing-Font.otf is not in the kit bundle"));
    EXPECT_FALSE(KeluBrimble::registerCustomFontWithName("notes.txt"));
    EXPECT_TRUE(logged("KeluBrimble.Native -> Failed to load font: " + (kit / "notes.txt").string() + " cannot be read as a font"));
    // A failed registration leaves nothing registered under the file's stem.
    EXPECT_FALSE(ui::Font::isRegistered("notes"));
}
