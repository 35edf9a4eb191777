// Seeking a movie on the fake backend, and the full-screen movie screen: its picture and control bar,
// play/pause, "Done", and the picture's gravity.
#include "media/MovieFakeBackend.h"
#include "media/MoviePlayer.h"
#include "media/MoviePlayerView.h"
#include "media/MoviePlayerViewController.h"

#include "ui/Button.h"
#include "ui/Window.h"

#include "core/ManualRunLoopDriver.h"
#include "core/NotificationCenter.h"

#include "support/TestMovie.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace media;
using core::seconds;

namespace {

// Each test gets a 768×1024 key window whose root view controller presents the movie screen. Its
// run loop is driven by a manual clock, so time passes only through advance(). A count in ends
// records every play-to-end notification.
class MovieScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        auto root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The observer is registered with nullptr as the object, so ends counts end notifications
        // from every player made in the test. The returned token is held in m_ends until the
        // fixture is destroyed.
        m_ends = core::NotificationCenter::defaultCenter().observe(MoviePlayer::kDidPlayToEndNotification, nullptr,
            [this](core::Notification const&) { ++ends; });
    }
    void TearDown() override
    {
        // The window goes first, then two frames are stepped, so work its teardown queued on the
        // main loop runs before the movie folder is deleted.
        window.reset();
        driver.stepFrames(2);
        std::filesystem::remove_all(folder);
    }

    // Each call overwrites the same movie.mp4 in the per-process folder with a movie of the given
    // length and opens a player on it.
    std::shared_ptr<MoviePlayer> movie(double lengthSeconds)
    {
        testsupport::writeTestMovie(folder / "movie.mp4", lengthSeconds);
        return MoviePlayer::make(folder / "movie.mp4");
    }
    // The dynamic_cast to a reference throws std::bad_cast if the player's backend is not the fake
    // one.
    static MovieFakeBackend& fake(MoviePlayer& player) { return dynamic_cast<MovieFakeBackend&>(*player.backend()); }
    void advance(double s) { driver.advance(seconds(s)); }
    std::shared_ptr<ui::ViewController> root() const { return window->rootViewController(); }

    // The process id in the name keeps concurrent runs of this binary from sharing or deleting
    // each other's files.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("movie-screen-" + std::to_string(::getpid()));
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    int ends = 0;

private:
    core::NotificationCenter::Token m_ends;
};

} // namespace

TEST_F(MovieScreen, ASeekMovesThePlayingTimeAndTheEndComesThatMuchSooner)
{
    auto player = movie(20);
    player->seek(seconds(12.5)); // before playing: the fake is ready at once
    EXPECT_EQ(fake(*player).position(), seconds(12.5));
    player->play();
    // Seeking to 12.5 s of a 20 s movie leaves 7.5 s. Nothing ends at 7.49 s, and the end
    // notification comes with the next 0.01 s.
    advance(7.49);
    EXPECT_EQ(ends, 0);
    advance(0.01);
    EXPECT_EQ(ends, 1);

    player->play(); // a new play-through from the beginning
    advance(5);
    player->seek(seconds(18)); // while playing
    EXPECT_EQ(fake(*player).position(), seconds(18));
    // At 5 s in, the seek to 18 s leaves 2 s, so the second end comes at 2.00 s and not at 1.99 s.
    advance(1.99);
    EXPECT_EQ(ends, 1);
    advance(0.01);
    EXPECT_EQ(ends, 2);

    // Seeks are clamped to the movie's range: 60 s lands on the 20 s length, and −3 s lands on 0.
    player->seek(seconds(60)); // past the end: the end
    EXPECT_EQ(fake(*player).position(), seconds(20));
    player->seek(seconds(-3));
    EXPECT_EQ(fake(*player).position(), seconds(0));
}

TEST_F(MovieScreen, ThePictureTakesTheScreenAboveTheControlBarOrAllOfItWithoutControls)
{
    auto screen = std::make_shared<MoviePlayerViewController>();
    auto player = movie(10);
    screen->setPlayer(player);
    screen->setVideoGravity(VideoGravity::ResizeAspectFill);
    root()->presentViewController(screen, false);
    // The loop runs briefly so the presentation and the screen's layout have happened before
    // frames are checked.
    advance(0.1);
    ASSERT_EQ(root()->presentedViewController(), screen);
    ASSERT_TRUE(screen->playerView());
    EXPECT_EQ(screen->playerView()->player(), player);
    // The picture fills the width and the height above the bar, and the bar takes the bottom
    // kControlBarHeight points.
    EXPECT_EQ(screen->playerView()->frame(), (ui::Rect { 0, 0, 768, 1024 - MoviePlayerViewController::kControlBarHeight }));
    EXPECT_EQ(screen->controlBar()->frame(), (ui::Rect { 0, 1024 - MoviePlayerViewController::kControlBarHeight, 768, MoviePlayerViewController::kControlBarHeight }));
    // The gravity was set before presentation and still reaches the fake backend.
    EXPECT_EQ(fake(*player).videoGravity(), VideoGravity::ResizeAspectFill);

    screen->setShowsPlaybackControls(false);
    EXPECT_TRUE(screen->controlBar()->isHidden());
    EXPECT_EQ(screen->playerView()->frame(), (ui::Rect { 0, 0, 768, 1024 }));

    screen->setVideoGravity(VideoGravity::ResizeAspect);
    EXPECT_EQ(fake(*player).videoGravity(), VideoGravity::ResizeAspect);
}

TEST_F(MovieScreen, PlayPauseFollowsThePlayerAndDoneDismissesTheScreen)
{
    auto screen = std::make_shared<MoviePlayerViewController>();
    auto player = movie(3);
    screen->setPlayer(player);
    root()->presentViewController(screen, false);
    player->play();
    // 0.1 s plays before the pause, leaving 2.9 s of the 3 s movie. Ten paused seconds end
    // nothing, and three playing seconds then pass the end.
    advance(0.1);
    EXPECT_EQ(screen->playPauseTitle(), "Pause");

    screen->playPauseButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(screen->playPauseTitle(), "Play");
    advance(10);
    EXPECT_EQ(ends, 0) << "paused";
    screen->playPauseButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(player->isPlaying());
    advance(3);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(screen->playPauseTitle(), "Play") << "the end shows the play button again";

    // The weak pointer shows that once Done is sent and the test drops its own reference, nothing
    // else still owns the screen.
    std::weak_ptr<MoviePlayerViewController> weakScreen = screen;
    screen->doneButton()->sendActions(ui::ControlEvent::TouchUpInside);
    screen.reset();
    advance(0.1);
    EXPECT_EQ(root()->presentedViewController(), nullptr);
    EXPECT_TRUE(weakScreen.expired()) << "nothing else keeps the dismissed screen";
}
