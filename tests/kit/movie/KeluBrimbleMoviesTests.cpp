// The facade's movies with a generated test movie on the fake backend (a manual clock): the intro that
// a tap skips after its first second and not before, its end, the full-screen movie with its start
// time, closing it, the host paused and resumed, the missing-movie warning and the app's lifecycle.
#include "HostHookRecorder.h"

#include "KeluBrimble/CustomPlayerController.h"
#include "KeluBrimble/KeluBrimble.h"

#include "media/MovieFakeBackend.h"
#include "media/MoviePlayer.h"
#include "media/MoviePlayerView.h"

#include "ui/ApplicationNotifications.h"
#include "ui/Button.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/ManualRunLoopDriver.h"
#include "core/NotificationCenter.h"

#include "support/TestMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

// SetUp writes a 4 s intro, a 2 s clip and a 30 s feature into a temporary bundle, makes that the
// main bundle and clears the hook record. It also keeps every System-level log line. TearDown
// releases the window and root, runs two frames, unsets the bundle path and deletes the folder.
class KitMovies : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeTestMovie(m_bundle / "Data/Raw/intro.mp4", 4);
        testsupport::writeTestMovie(m_bundle / "Data/Raw/clip.m4v", 2);
        testsupport::writeTestMovie(m_bundle / "movies/feature.mp4", 30);
        core::Bundle::setMainBundlePath(m_bundle);
        hostHooks().clear();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The handle lives in a member, so the sink stays registered only for the fixture's
        // lifetime. Lines at other levels are dropped.
        m_systemLines = core::Log::addSink([this](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                systemLines.push_back(line);
        });
    }
    void TearDown() override
    {
        window.reset();
        root.reset();
        driver.stepFrames(2);
        core::Bundle::setMainBundlePath({});
        std::filesystem::remove_all(m_bundle);
    }

    void advance(double s) { driver.advance(core::seconds(s)); }
    // A tap takes 0.1 s of manual time: Began, 0.05 s, Ended, 0.05 s.
    void tap(ui::Point at)
    {
        window->sendTouches({ { 1, ui::TouchPhase::Began, at } }, clock->now());
        advance(0.05);
        window->sendTouches({ { 1, ui::TouchPhase::Ended, at } }, clock->now());
        advance(0.05);
    }
    KeluBrimble& facade() { return *KeluBrimble::sharedInstance(); }
    // A dynamic_cast to a reference throws std::bad_cast when the backend is not the fake one.
    static media::MovieFakeBackend& fake(media::MoviePlayer& player) { return dynamic_cast<media::MovieFakeBackend&>(*player.backend()); }
    std::filesystem::path bundlePath(char const* relative) const { return m_bundle / relative; }

    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::vector<std::string> systemLines;

private:
    // The process id in the name keeps test programs that run at once from sharing a bundle
    // folder.
    std::filesystem::path m_bundle = std::filesystem::temp_directory_path() / ("kit-movies-" + std::to_string(::getpid()));
    core::Log::SinkHandle m_systemLines;
};

} // namespace

TEST_F(KitMovies, TheIntroCoversTheRootViewAndATapSkipsItOnlyAfterTheFirstSecond)
{
    facade().playIntroMovie("intro");
    // Starting the intro pauses the host at once, before any loop time passes.
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause" }));
    auto player = facade().avPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->file(), bundlePath("Data/Raw/intro.mp4"));
    EXPECT_TRUE(player->isPlaying());
    auto layer = facade().playerLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->superview(), root->view());
    EXPECT_EQ(root->view()->subviews().back(), layer) << "on top";
    EXPECT_EQ(layer->frame(), root->view()->bounds());
    EXPECT_EQ(layer->videoGravity(), media::VideoGravity::ResizeAspectFill);
    ASSERT_NE(facade().tapGestureRecognizer(), nullptr);
    EXPECT_EQ(facade().tapGestureRecognizer()->view(), root->view());

    tap({ 384, 512 }); // at 0.1 s
    advance(0.5);
    tap({ 384, 512 }); // at 0.7 s
    EXPECT_NE(facade().avPlayer(), nullptr) << "a tap within the first second does nothing";
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause" }));

    // The clock is now at 1.0 s, so this tap's touches land at 1.0 s and 1.05 s, past the first
    // second.
    advance(0.3);
    tap({ 384, 512 });
    EXPECT_EQ(facade().avPlayer(), nullptr);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(facade().tapGestureRecognizer(), nullptr);
    EXPECT_TRUE(root->view()->gestureRecognizers().empty());
    EXPECT_EQ(layer->superview(), nullptr);
    EXPECT_EQ(facade().playerLayer(), layer) << "the field keeps the layer";
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "resume" }));

    // Ten seconds carries the 4 s movie well past its end. A second resume here would mean the
    // closed player still reports its end.
    advance(10);
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "resume" })) << "the closed intro's end is not heard";
}

TEST_F(KitMovies, TheIntroClosesAtItsEnd)
{
    facade().playIntroMovie("intro");
    // The intro is 4 s long: it is still open at 3.9 s and gone by 4.1 s. A later tap adds no hook
    // call.
    advance(3.9);
    EXPECT_NE(facade().avPlayer(), nullptr);
    advance(0.2);
    EXPECT_EQ(facade().avPlayer(), nullptr);
    EXPECT_EQ(facade().playerLayer()->superview(), nullptr);
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "resume" }));
    tap({ 100, 100 });
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "resume" }));
}

TEST_F(KitMovies, IntroNamesGetMp4UnlessTheyHaveAnExtension)
{
    struct Case {
        char const* name;
        char const* file;
    };
    // A name without an extension gets ".mp4", an existing extension is kept, and a subfolder
    // stays under Data/Raw.
    for (auto const& [name, file] : std::initializer_list<Case> {
             { "intro", "Data/Raw/intro.mp4" },
             { "clip.m4v", "Data/Raw/clip.m4v" },
             { "sub/intro", "Data/Raw/sub/intro.mp4" },
         })
        EXPECT_EQ(KeluBrimble::introMoviePath(name), bundlePath(file)) << name;
    facade().playIntroMovie("clip.m4v");
    EXPECT_EQ(facade().avPlayer()->file(), bundlePath("Data/Raw/clip.m4v"));
    // The file exists, so no System-level warning is logged.
    EXPECT_TRUE(systemLines.empty());
}

TEST_F(KitMovies, AMissingIntroIsReportedEvenWithTheDebugLogOffAndOnlyATapClosesIt)
{
    // The warning goes out at System level, yet a player is still made. With no file no end ever
    // comes, even after 60 s, so only a tap closes it and resumes the host.
    facade().playIntroMovie("nothing");
    auto const expected = "WARNING! Couldn't find intro movie at path: " + bundlePath("Data/Raw/nothing.mp4").string()
        + ". The movie file should be located in the StreamingAssets folder in the Unity project.";
    EXPECT_NE(std::find(systemLines.begin(), systemLines.end(), expected), systemLines.end());
    ASSERT_NE(facade().avPlayer(), nullptr) << "made anyway";
    advance(60);
    EXPECT_NE(facade().avPlayer(), nullptr) << "no end is reached";
    tap({ 10, 10 });
    EXPECT_EQ(facade().avPlayer(), nullptr);
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "resume" }));
}

TEST_F(KitMovies, TheFullScreenMovieStartsAtItsStartTimeAndClosingItResumesTheHostOnce)
{
    // The path has no extension and gains ".mp4". The last argument true yields ResizeAspect here,
    // and false yields ResizeAspectFill in the next test.
    facade().playMovie(bundlePath("movies/feature").string(), "#FF0000", 12.5, true);
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause" }));
    auto screen = facade().avPlayerViewController();
    ASSERT_NE(screen, nullptr);
    auto player = facade().avPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->file(), bundlePath("movies/feature.mp4"));
    EXPECT_EQ(screen->player(), player);
    EXPECT_EQ(screen->customDelegate(), KeluBrimble::sharedInstance());
    EXPECT_EQ(root->presentedViewController(), screen);
    EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::whiteColor());
    EXPECT_TRUE(screen->showsPlaybackControls());
    EXPECT_FALSE(screen->allowsPictureInPicturePlayback());
    EXPECT_EQ(screen->videoGravity(), media::VideoGravity::ResizeAspect);
    EXPECT_EQ(fake(*player).position(), core::seconds(12.5)) << "starts 12.5 s in";
    EXPECT_TRUE(player->isPlaying());

    // Starting at 12.5 s into a 30 s movie, the end comes after 17.5 s of play. Twenty seconds
    // passes it, yet the screen stays and the host is not resumed.
    advance(20);
    EXPECT_EQ(root->presentedViewController(), screen) << "the end is not observed: the screen stays";
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause" }));

    // One second after Done, the screen, the field and the player are all cleared, and the host is
    // resumed exactly once.
    screen->doneButton()->sendActions(ui::ControlEvent::TouchUpInside);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(facade().avPlayerViewController(), nullptr);
    EXPECT_EQ(facade().avPlayer(), nullptr);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "resume" }));
}

TEST_F(KitMovies, AspectFillFillsTheScreenAndAMissingFileIsReported)
{
    // The ".mov" extension is kept; no ".mp4" is added. The warning starting with this prefix must
    // appear exactly once.
    facade().playMovie(bundlePath("movies/absent.mov").string(), "", 0, false);
    EXPECT_EQ(facade().avPlayerViewController()->videoGravity(), media::VideoGravity::ResizeAspectFill);
    EXPECT_EQ(facade().avPlayer()->file(), bundlePath("movies/absent.mov"));
    auto const warning = "WARNING! Couldn't find intro movie at path: " + bundlePath("movies/absent.mov").string();
    EXPECT_EQ(std::count_if(systemLines.begin(), systemLines.end(), [&](auto const& line) { return line.starts_with(warning); }), 1);
}

TEST_F(KitMovies, LeavingPausesTheMovieAndComingBackPausesTheHostAgainAndResumesIt)
{
    auto& center = core::NotificationCenter::defaultCenter();
    facade(); // observing from now on
    center.post(ui::ApplicationDidEnterBackgroundNotification);
    center.post(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(hostHooks().empty()) << "without a movie the host is not paused";

    // With a movie up, going to the background pauses only the player. Becoming active pauses the
    // host a second time and plays the movie again, which is why two "pause" entries and no
    // "resume" are expected.
    facade().playMovie(bundlePath("movies/feature").string(), "", 0, true);
    auto player = facade().avPlayer();
    center.post(ui::ApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(player->isPlaying());
    center.post(ui::ApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(hostHooks(), (std::vector<std::string> { "pause", "pause" }));
}
