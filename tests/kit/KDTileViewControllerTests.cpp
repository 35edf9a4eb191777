// The corner tiles over a key window: the promotion tile with its picture from a loopback server (the
// slide up into the corner, failures, a hide while loading, the tap) and the parents tile's fades.

#include "KitTestSupport.h"

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDDeviceInfo.h"
#include "KeluBrimble/KDParentsTileViewController.h"
#include "KeluBrimble/KDPromoTileViewController.h"
#include "KeluBrimble/KeluBrimble.h"

#include "net/LoopbackServer.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/GLibRunLoopDriver.h"
#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using testing_net::LoopbackServer;

namespace {

// Only the start of the failure line is fixed (the text after it varies), so tests look for lines
// that begin with it.
constexpr char const* kFailureLine = "Couldnt load promo image, not showing button: ";

class TileTest : public ::testing::Test {
protected:
    // Builds a key window whose bare root controller the tiles attach to, and records every
    // OnPromoTap and OnParentsTap post as a host message. It also serves a 200×100 PNG at
    // /promo.png and turns the kit's debug log on, so the kit's lines can be checked.
    TileTest()
    {
        // Keeps system-level lines off standard error during the test; the destructor switches
        // that back on.
        core::Log::setSystemToStandardError(false);
        m_window = ui::Window::make();
        m_root = std::make_shared<ui::ViewController>();
        m_window->setRootViewController(m_root);
        m_window->makeKeyAndVisible();
        for (auto name : { "OnPromoTap", "OnParentsTap" }) {
            // The tokens are stored in the fixture, so both observations last as long as the
            // fixture does.
            m_tokens.push_back(core::NotificationCenter::defaultCenter().observe(name, nullptr,
                [this](core::Notification const& note) { m_hostMessages.push_back(note.name); }));
        }
        m_server.reply("/promo.png", 200, kittest::pngBytes(200, 100), "image/png");
        KDDebug::setEnabled(true);
    }
    ~TileTest() override
    {
        // Device facts and the debug flag are set through static calls, so they are restored here
        // to keep this test's fake screen and logging out of later tests.
        KDDeviceInfo::setFacts(KDDeviceFacts::system());
        KDDebug::setEnabled(false);
        core::Log::setSystemToStandardError(true);
    }

    // The device: a screen of scale 2, the status bar's orientation and the safe area as given.
    void setDevice(int statusBarOrientation = 1, KDSafeAreaInsets insets = {})
    {
        // Starts from the system facts and replaces only scale, orientation and insets. A scale of
        // 2 matches the 100×50 tile that the tests expect for the 200×100 picture.
        auto facts = KDDeviceFacts::system();
        facts.screenScale = [] { return 2.0; };
        facts.statusBarOrientation = [statusBarOrientation] { return statusBarOrientation; };
        facts.safeAreaInsets = [insets] { return insets; };
        KDDeviceInfo::setFacts(facts);
    }
    // Turns the loop until done holds, giving up after ten seconds; the returned bool tells which
    // of the two happened.
    bool runUntil(std::function<bool()> const& done) { return m_driver.runUntil(done, core::seconds(10)); }
    void runFor(std::chrono::milliseconds time)
    {
        // Because the condition never holds, this simply runs the loop for the given time, which
        // lets animations advance.
        m_driver.runUntil([] { return false; }, time);
    }
    bool logged(std::string const& line) const
    {
        return std::find(m_log.lines().begin(), m_log.lines().end(), line) != m_log.lines().end();
    }
    bool loggedStarting(std::string const& start) const
    {
        // rfind at position 0 can only match at the very start, so this checks for a prefix.
        return std::any_of(m_log.lines().begin(), m_log.lines().end(), [&](auto const& line) { return line.rfind(start, 0) == 0; });
    }
    // Shows the promotion tile with `path` of the server and waits until the picture's answer is in.
    void showPromo(KDPromoTileViewController& tile, std::string const& path)
    {
        tile.showPromoWithURL(m_server.address(path));
        // Stops at any of three outcomes: the tile shows, the failure line appears, or the line
        // for a hide made while loading is logged.
        EXPECT_TRUE(runUntil([&] { return !tile.view()->isHidden() || loggedStarting(kFailureLine) || logged("KeluBrimble.Native -> State is hidden - won't show promo tile"); }));
    }
    static ui::Rect presentedFrame(ui::View const& view)
    {
        // Reads the presentation layer, which lags behind the model frame while an animation runs,
        // and treats its position as the centre of its bounds.
        auto state = view.layer().presentation();
        return { state.position.x - state.bounds.size.width / 2, state.position.y - state.bounds.size.height / 2, state.bounds.size.width,
            state.bounds.size.height };
    }

    kittest::LogCapture m_log;
    LoopbackServer m_server;
    core::GLibRunLoopDriver m_driver { core::RunLoop::main() };
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::ViewController> m_root;
    std::vector<std::string> m_hostMessages;
    std::vector<core::NotificationCenter::Token> m_tokens;
};

} // namespace

TEST_F(TileTest, ThePromotionTileSlidesUpIntoTheBottomRightCorner)
{
    struct Case {
        int statusBarOrientation;
        std::string line;
    };
    // On a 768×1024 screen the 100×50 tile starts at y 1024, just below the bottom edge, and ends
    // at 974 = 1024 − 50. Its x is 768 − 100 = 668 for orientation 1, and 25 points further left,
    // 643, for orientation 3.
    for (auto const& test : { Case { 1, "Animate promo tile from: {{668, 1024}, {100, 50}} to: {{668, 974}, {100, 50}}" },
             Case { 3, "Animate promo tile from: {{643, 1024}, {100, 50}} to: {{643, 974}, {100, 50}}" } }) {
        setDevice(test.statusBarOrientation);
        auto tile = KDTileViewController::createPromoTile();
        EXPECT_EQ(tile->parentViewController(), m_root);
        // The new tile's view becomes the top subview of the root view.
        EXPECT_EQ(m_root->view()->subviews().back(), tile->view());
        EXPECT_EQ(tile->anchor(), (ui::Point { 768, 1024 }));
        EXPECT_TRUE(tile->view()->isHidden()) << "nothing shows before the picture is in";

        showPromo(*tile, "promo.png");
        EXPECT_TRUE(logged("KeluBrimble.Native -> Showing promo with URL: " + m_server.address("promo.png")));
        EXPECT_TRUE(logged("KeluBrimble.Native -> " + test.line)) << test.statusBarOrientation;
        EXPECT_FALSE(tile->view()->isHidden());
        EXPECT_TRUE(tile->button()->isUserInteractionEnabled());
        EXPECT_EQ(tile->button()->frame(), tile->view()->bounds()) << "the button fills the tile";
        EXPECT_EQ(tile->button()->image(ui::ControlState::Normal)->size(), (ui::Size { 100, 50 }));
        double const x = test.statusBarOrientation == 1 ? 668 : 643;
        EXPECT_EQ(tile->view()->frame(), (ui::Rect { x, 974, 100, 50 }));
        // The model frame is already at its end, while the presented frame still lies below it.
        EXPECT_GT(presentedFrame(*tile->view()).origin.y, 974) << "still sliding";
        // After 300 ms the slide has finished and the presented frame matches the model frame.
        runFor(std::chrono::milliseconds(300));
        EXPECT_EQ(presentedFrame(*tile->view()), (ui::Rect { x, 974, 100, 50 }));
        // Detaching both the controller and its view leaves the next case's tile alone under the
        // root.
        tile->removeFromParentViewController();
        tile->view()->removeFromSuperview();
    }
}

TEST_F(TileTest, APictureThatCannotBeLoadedShowsNoTile)
{
    setDevice();
    m_server.reply("/corrupt.png", 200, "not a picture", "image/png");
    // The temporary server is destroyed at the end of the statement, leaving an address that
    // refuses connections.
    std::string const refused = LoopbackServer().address("promo.png"); // nobody listens there any more
    // Four kinds of failure: a path the server has no reply for, a body that is not a picture, a
    // refused connection and an ftp address.
    for (auto const& address : { m_server.address("missing.png"), m_server.address("corrupt.png"), refused, std::string("ftp://127.0.0.1/promo.png") }) {
        kittest::LogCapture capture;
        // The failure line must appear even with the debug log off, and it must be at system
        // level.
        KDDebug::setEnabled(false);
        auto failureLine = [&] {
            return std::find_if(capture.lines().begin(), capture.lines().end(), [](auto const& line) { return line.rfind(kFailureLine, 0) == 0; });
        };
        auto tile = KDTileViewController::createPromoTile();
        tile->showPromoWithURL(address);
        ASSERT_TRUE(runUntil([&] { return failureLine() != capture.lines().end(); })) << address;
        // The failure line's offset into lines is also its index into levels.
        EXPECT_EQ(capture.levels()[std::size_t(failureLine() - capture.lines().begin())], core::LogLevel::System)
            << "written with the kit's debug log off";
        EXPECT_TRUE(tile->view()->isHidden()) << address;
        EXPECT_FALSE(tile->button()->isUserInteractionEnabled());
        // A failed load leaves the tile's state visible.
        EXPECT_TRUE(tile->stateVisible()) << "until the next hide";
    }
}

TEST_F(TileTest, AHideWhileThePictureLoadsWins)
{
    setDevice();
    auto tile = KDTileViewController::createPromoTile();
    tile->showPromoWithURL(m_server.address("promo.png"));
    // The hide comes before the loop ever turns, so when the picture's answer arrives it finds the
    // state hidden and the tile never animates.
    tile->hidePromoAnimated(false);
    ASSERT_TRUE(runUntil([&] { return logged("KeluBrimble.Native -> State is hidden - won't show promo tile"); }));
    EXPECT_TRUE(tile->view()->isHidden());
    EXPECT_FALSE(loggedStarting("KeluBrimble.Native -> Animate promo tile"));
}

TEST_F(TileTest, HidingSlidesTheTileDownByItsHeight)
{
    setDevice();
    auto tile = KDTileViewController::createPromoTile();
    showPromo(*tile, "promo.png");
    runFor(std::chrono::milliseconds(300));

    // Hiding sets the state at once and moves the model frame down by the tile's height, 974 + 50
    // = 1024.
    tile->hidePromoAnimated(true);
    EXPECT_FALSE(tile->stateVisible());
    EXPECT_EQ(tile->view()->frame(), (ui::Rect { 668, 1024, 100, 50 }));
    EXPECT_FALSE(tile->view()->isHidden()) << "until the slide has finished";
    ASSERT_TRUE(runUntil([&] { return tile->view()->isHidden(); }));
    // Once the slide-out has ended, the button no longer takes touches.
    EXPECT_FALSE(tile->button()->isUserInteractionEnabled());

    tile->hidePromoAnimated(false);
    tile->hidePromoAnimated(false);
    // Two unanimated hides each add 50 more: 1024 → 1074 → 1124.
    EXPECT_EQ(tile->view()->frame(), (ui::Rect { 668, 1124, 100, 50 })) << "each hide moves the hidden tile down again";

    // A show cuts a running slide-out short; its end then hides nothing.
    showPromo(*tile, "promo.png");
    tile->hidePromoAnimated(true);
    showPromo(*tile, "promo.png");
    // Waiting longer than a slide lets the old slide-out's completion run; the tile must still be
    // shown and tappable afterwards.
    runFor(std::chrono::milliseconds(400));
    EXPECT_FALSE(tile->view()->isHidden());
    EXPECT_TRUE(tile->button()->isUserInteractionEnabled());
}

TEST_F(TileTest, ATapSendsTheTilesCallbackToTheHost)
{
    setDevice();
    auto promo = KDTileViewController::createPromoTile();
    auto parents = KDTileViewController::createParentsTile();
    // Each tile posts its own notification name, and the fixture records the posts in order.
    promo->button()->sendActions(ui::ControlEvent::TouchUpInside);
    parents->button()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(m_hostMessages, (std::vector<std::string> { "OnPromoTap", "OnParentsTap" }));
}

TEST_F(TileTest, TheParentsTileFadesInAtTheSafeAreaCorner)
{
    // With a top inset of 24 and a left inset of 44, the parents tile anchors at the top-left safe
    // corner (44, 24).
    setDevice(1, KDSafeAreaInsets { .top = 24, .left = 44, .bottom = 34, .right = 44 });
    auto tile = KDTileViewController::createParentsTile();
    EXPECT_EQ(tile->anchor(), (ui::Point { 44, 24 }));
    auto picture = ui::Image::named("for_parents_button");
    // The picture may be missing from the test bundle; the expected frame then falls back to a
    // zero-sized picture.
    ui::Size const pictureSize = picture ? picture->size() : ui::Size {};

    tile->showParents(false);
    // The tile is the picture's size plus 30 in width and 20 in height, with its origin at the
    // anchor.
    EXPECT_EQ(tile->view()->frame(), (ui::Rect { 44, 24, pictureSize.width + 30, pictureSize.height + 20 }));
    EXPECT_FALSE(tile->view()->isHidden());
    EXPECT_TRUE(tile->button()->isUserInteractionEnabled());
    EXPECT_EQ(tile->button()->alpha(), 1);
    // The model alpha is 1 straight away, while the presented opacity is still low as the fade
    // begins.
    EXPECT_LT(tile->button()->layer().presentation().opacity, 0.5) << "fading in";
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(tile->button()->layer().presentation().opacity, 1);

    tile->hideParents(true);
    EXPECT_FALSE(tile->view()->isHidden()) << "until the fade has finished";
    ASSERT_TRUE(runUntil([&] { return tile->view()->isHidden(); }));
    // After the fade-out the model alpha is 0 and the view is hidden.
    EXPECT_EQ(tile->button()->alpha(), 0);
    EXPECT_FALSE(tile->button()->isUserInteractionEnabled());

    // The bottom corners take no insets.
    auto promo = KDTileViewController::createPromoTile();
    // The anchor is the screen corner (768, 1024) even though the bottom inset is 34 and the right
    // inset 44.
    EXPECT_EQ(promo->anchor(), (ui::Point { 768, 1024 }));
}

TEST_F(TileTest, TheFacadeKeepsOnePromotionTile)
{
    setDevice();
    // The shared facade outlives the test, and its single promotion tile is reused by later shows.
    auto const& facade = KeluBrimble::sharedInstance();
    facade->showPromoTileWithURL(m_server.address("promo.png"));
    auto tile = facade->promoTileViewController();
    ASSERT_TRUE(tile);
    ASSERT_TRUE(runUntil([&] { return !tile->view()->isHidden(); }));
    facade->hidePromoTileAnimated(false);
    EXPECT_TRUE(tile->view()->isHidden());
    facade->showPromoTileWithURL(m_server.address("promo.png"));
    // The second show returns the same controller rather than making a new one.
    EXPECT_EQ(facade->promoTileViewController(), tile);
    ASSERT_TRUE(runUntil([&] { return !tile->view()->isHidden(); }));
    // Only one child controller was ever added to the root.
    EXPECT_EQ(m_root->childViewControllers().size(), 1u);
    EXPECT_EQ(m_server.requests().size(), 1u) << "the second show finds the picture in the cache";
}
