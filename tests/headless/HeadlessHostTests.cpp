/*
 * Drives a HeadlessHost end to end and checks what it records. Each test starts from a 768x1024
 * tablet screen at scale 1, launches either the demo delegate or a recording delegate, and moves
 * virtual time, fingers and the lifecycle through the host. Results are read back through four
 * outputs: the host's text trace of "seconds kind message" lines, its view-tree dump, its
 * screenshot, and the settings and data folders the host redirects. Because the expectations match
 * exact trace and dump text, they depend on how those lines are formatted.
 */
#include "headless/HeadlessHost.h"

#include "demo/DemoDelegate.h"
#include "demo/DemoScene.h"

#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Window.h"

#include "media/AudioPlayer.h"
#include "media/SoundFiles.h"
#include "net/HttpClient.h"
#include "services/AnalyticsEvent.h"
#include "services/DataDirectory.h"
#include "services/EventDelivery.h"

#include "core/RandomSource.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using headless::HeadlessHost;

namespace {

int channel(std::uint32_t argb, int shift)
{
    // Shifts the wanted byte down and masks it, so 0x00ab0000 with shift 16 gives 0xab.
    return int((argb >> shift) & 0xff);
}

// Compares all four bytes of the two ARGB values and allows each to differ by up to tolerance, so
// rendered colours pass when they are near the expected ones.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 2)
{
    for (int shift : { 0, 8, 16, 24 })
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    return true;
}

// Records the size of each set of touches that begins.
class RecordingView : public ui::View {
public:
    using View::View;
    // Each touchesBegan call appends its touch count and a space, so "2 1 " means one set of two
    // touches followed by one set of one.
    void touchesBegan(ui::TouchSet const& touches, ui::Event const*) override { sets += std::to_string(touches.size()) + " "; }
    std::string sets;
};

class RecordingDelegate : public ui::ApplicationDelegate {
public:
    // Builds a window holding one RecordingView that covers its bounds, and returns true so the
    // launch counts as a success.
    bool didFinishLaunching(core::Value const&) override
    {
        m_window = ui::Window::make();
        view = std::make_shared<RecordingView>(m_window->bounds());
        // Multi-touch is switched on so the view can be handed sets of more than one finger.
        view->setMultipleTouchEnabled(true);
        m_window->addSubview(view);
        m_window->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    std::shared_ptr<RecordingView> view;

private:
    std::shared_ptr<ui::Window> m_window;
};

class HeadlessHostTest : public testing::Test {
protected:
    // The screen is set before any launch, and at scale 1 points and pixels coincide, which the
    // screenshot test relies on.
    void SetUp() override { host.setScreen({ 768, 1024 }, 1, core::Idiom::Tablet); }
    // Under gtest, ASSERT_TRUE inside a helper returns only from the helper, so the calling test
    // keeps running after a failed launch.
    void launchDemo() { ASSERT_TRUE(host.launch([] { return std::make_shared<demo::DemoDelegate>(); })); }

    HeadlessHost host;
};

} // namespace

TEST_F(HeadlessHostTest, LaunchingRecordsTheLifecycleNotificationsAndLogLinesWithVirtualTime)
{
    launchDemo();
    host.advance(core::seconds(1.5));
    auto text = host.trace().text();
    // All three lines are stamped 0.000 because launch happens before any advance. The advance of
    // 1.5 s then sets elapsed to exactly 1.5 s.
    EXPECT_NE(text.find("0.000 debug Demo launched\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0.000 notification ApplicationDidFinishLaunchingNotification object=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("0.000 notification ApplicationDidBecomeActiveNotification object=Application\n"), std::string::npos) << text;
    EXPECT_EQ(host.elapsed(), core::seconds(1.5));
}

TEST_F(HeadlessHostTest, ADragMovesTheDemoBoxAndTheDropIsInTheTrace)
{
    launchDemo();
    // The box is found by its tag. After the drag, its center must equal the start point plus
    // (-100,-300).
    auto box = host.window()->viewWithTag(demo::DemoScene::kDraggableTag);
    ASSERT_TRUE(box);
    ui::Point start = box->center();
    host.touch(0, ui::TouchPhase::Began, start);
    host.stepFrames(1);
    host.touch(0, ui::TouchPhase::Moved, start + ui::Point { -100, -300 });
    host.stepFrames(1);
    host.touch(0, ui::TouchPhase::Ended, start + ui::Point { -100, -300 });
    EXPECT_EQ(box->center(), (start + ui::Point { -100, -300 }));
    EXPECT_TRUE(host.trace().contains("notification DemoViewDroppedNotification object=DraggableView"));
    // The box begins centered at 384,824. Moving it by (-100,-300) gives a center of 284,524, and
    // with a 120x120 frame its origin becomes 284-60=224 and 524-60=464, which is the frame in the
    // dump line below.
    EXPECT_TRUE(host.trace().contains("input down 0 384,824"));
    EXPECT_NE(host.dumpViewTree().find("DraggableView frame=(224,464,120,120) alpha=1 tag=7"), std::string::npos) << host.dumpViewTree();
}

TEST_F(HeadlessHostTest, FingersThatGoDownTogetherArriveAsOneSet)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(host.launch([&] { return delegate; }));
    // Fingers 0 and 1 begin in the same frame and arrive together as "2". Finger 2 begins after
    // the frame step and waits until the Moved input delivers it as "1".
    host.touch(0, ui::TouchPhase::Began, { 10, 10 });
    host.touch(1, ui::TouchPhase::Began, { 20, 20 });
    host.stepFrames(1);
    host.touch(2, ui::TouchPhase::Began, { 30, 30 });
    host.touch(2, ui::TouchPhase::Moved, { 31, 31 }); // other input delivers the waiting finger first
    EXPECT_EQ(delegate->view->sets, "2 1 ");
    // A finger stays active until it ends or is cancelled. Cancelling finger 1 leaves two, and
    // going to the background clears those to zero.
    EXPECT_EQ(host.window()->activeTouchCount(), 3u);
    host.cancelTouch(1);
    host.enterBackground(); // takes every finger with it
    EXPECT_EQ(host.window()->activeTouchCount(), 0u);
}

TEST_F(HeadlessHostTest, BackgroundAndForegroundComeInTheDesktopOrder)
{
    launchDemo();
    host.enterBackground();
    host.enterForeground();
    auto lines = host.trace().lines();
    std::string order;
    // Collects, in trace order, each of the six markers found on a line. The first DidBecomeActive
    // comes from the launch, so the expected order starts with it.
    for (auto const& line : lines) {
        for (char const* word : { "lifecycle background", "WillResignActive", "DidEnterBackground", "lifecycle foreground", "WillEnterForeground",
                 "DidBecomeActive" })
            if (line.find(word) != std::string::npos)
                order += std::string(word) + ", ";
    }
    EXPECT_EQ(order, "DidBecomeActive, lifecycle background, WillResignActive, DidEnterBackground, lifecycle foreground, "
                     "WillEnterForeground, DidBecomeActive, ");
}

TEST_F(HeadlessHostTest, TheScreenshotShowsTheDemoAtTheDeviceScale)
{
    launchDemo();
    auto picture = host.screenshot();
    ASSERT_TRUE(picture);
    // At scale 1 the 768x1024 point screen becomes a 768x1024 pixel image.
    EXPECT_EQ(picture->pixelWidth(), 768);
    EXPECT_EQ(picture->pixelHeight(), 1024);
    EXPECT_TRUE(near(picture->pixelAt(100, 100), 0xffe63333)) << std::hex << picture->pixelAt(100, 100); // the red square
    // 384,824 is the same box center that the drag test starts from.
    EXPECT_TRUE(near(picture->pixelAt(384, 824), 0xffff8c1a)) << std::hex << picture->pixelAt(384, 824); // the orange box
    EXPECT_TRUE(near(picture->pixelAt(10, 1010), 0xff8cccf2)) << std::hex << picture->pixelAt(10, 1010); // the backdrop
}

TEST_F(HeadlessHostTest, SettingsGoToAFreshFolderAndRandomValuesAreScripted)
{
    // setDefault writes through to the shared UserDefaults, whose file lies in the host's own
    // defaults directory.
    host.setDefault("Volume", core::Value(3));
    EXPECT_EQ(core::UserDefaults::standard().integerForKey("Volume"), 3);
    EXPECT_EQ(core::UserDefaults::standard().file().parent_path(), host.defaultsDirectory());
    // The scripted values come back from RandomSource in the order they were given.
    host.scriptRandom({ 7, 9 });
    EXPECT_EQ(core::RandomSource::shared().next(), 7u);
    EXPECT_EQ(core::RandomSource::shared().next(), 9u);
}

TEST_F(HeadlessHostTest, TheServicesKeepTheirDataInTheHostsOwnFolder)
{
    // The data directory is the "data" folder under the host's defaults directory, so events.jsonl
    // is written there.
    EXPECT_EQ(services::DataDirectory::path(), host.defaultsDirectory() / "data");
    services::EventDelivery delivery({ std::nullopt, services::DataDirectory::path() / "events.jsonl" });
    delivery.deliver({ { "event", core::Value("App Started") } });
    EXPECT_TRUE(std::filesystem::exists(host.defaultsDirectory() / "data" / "events.jsonl"));
}

TEST_F(HeadlessHostTest, SoundsRequestsAndAnalyticsEventsBecomeTraceLines)
{
    launchDemo();
    // A half-second sound started at 0.000 finishes at 0.500, inside the one-second advance.
    auto made = media::AudioPlayer::make(media::testing::makeWavSeconds(0.5), "pour.wav");
    ASSERT_TRUE(made);
    (*made)->play();
    host.advance(core::seconds(1));

    net::HttpClient client("http://127.0.0.1:9/api/");
    // Both callbacks are empty; only the trace line for the POST, with its body as JSON, is
    // checked.
    client.post("applist", core::Value::makeDictionary({ { "a", 1 } }), [](auto const&) {}, [](auto const&, auto const&) {});
    // The analytics notification reaches the trace with its properties written as JSON.
    services::AnalyticsObservers::notify({ "usage", "App Started", { { "count", core::Value(1) } } });

    auto const& trace = host.trace();
    EXPECT_TRUE(trace.contains("0.000 sound play pour.wav loops=0 volume=1")) << trace.text();
    EXPECT_TRUE(trace.contains("0.500 sound finish pour.wav")) << trace.text();
    EXPECT_TRUE(trace.contains("http POST http://127.0.0.1:9/api/applist body={\"a\":1}")) << trace.text();
    EXPECT_TRUE(trace.contains("analytics usage App Started properties={\"count\":1}")) << trace.text();
}
