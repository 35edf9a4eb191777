// The movie player on the fake backend (the main run loop on a manual clock), its contract with any
// backend (a recording one), and its view's placement on the screen.
#include "media/MoviePlayer.h"
#include "media/MoviePlayerBackend.h"
#include "media/MoviePlayerView.h"

#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/Device.h"
#include "core/ManualRunLoopDriver.h"
#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace media;
using core::seconds;

namespace {

// A movie file of `lengthSeconds` (time scale 600) with the movie box after the media data.
std::vector<std::uint8_t> movieBytes(double lengthSeconds)
{
    // Writes a 64-byte mdat first, then a 116-byte moov holding a 108-byte version-0 mvhd. The
    // player must look past the media data to find the header.
    std::vector<std::uint8_t> out;
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(std::uint8_t(v >> shift));
    };
    auto type = [&](char const* t) { out.insert(out.end(), t, t + 4); };
    put32(8 + 64);
    type("mdat");
    out.resize(out.size() + 64, 0x55);
    put32(8 + 8 + 100);
    type("moov");
    put32(8 + 100);
    type("mvhd");
    put32(0); // version 0
    put32(0);
    put32(0);
    put32(600);
    // Rounds to the nearest 1/600 s, so 4 s becomes 2400 ticks.
    put32(std::uint32_t(lengthSeconds * 600 + 0.5));
    out.resize(out.size() + 80, 0);
    return out;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps concurrent runs apart.
        m_folder = std::filesystem::temp_directory_path() / ("movie-player-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // Observes end notifications from any sender (nullptr) and records when and from which
        // player each came. onEnd then lets a test act inside the notification. The token keeps
        // the observation alive for the fixture's lifetime.
        m_ends = core::NotificationCenter::defaultCenter().observe(MoviePlayer::kDidPlayToEndNotification, nullptr,
            [this](core::Notification const& note) {
                ends.push_back({ now(), note.object.get() });
                if (onEnd)
                    onEnd();
            });
    }
    void TearDown() override
    {
        // Restores the default backend so a factory installed by one test does not reach later
        // ones.
        MoviePlayer::setBackendFactory(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path write(std::string const& name, std::vector<std::uint8_t> const& bytes)
    {
        std::ofstream(m_folder / name, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
        return m_folder / name;
    }
    // Every call rewrites the same movie.m4v, so each test writes at most one movie file this way.
    std::shared_ptr<MoviePlayer> movie(double lengthSeconds) { return MoviePlayer::make(write("movie.m4v", movieBytes(lengthSeconds))); }

    void advance(double s) { driver.advance(seconds(s)); }
    // Seconds on the manual clock since its epoch, the time stamped on each recorded end.
    double now() const { return core::toSeconds(clock->now().time_since_epoch()); }

    struct End {
        double at;
        core::Object const* sender;
    };
    std::vector<End> ends;
    std::function<void()> onEnd;

    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    // Drives the main run loop, where the fake backend does its work, from the manual clock; it is
    // declared after the clock it uses.
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };

private:
    std::filesystem::path m_folder;
    core::NotificationCenter::Token m_ends;
};

} // namespace

// The end arrives at 4.0 s and not at 3.99. Another 60 s adds nothing, since a play-through ends
// only once.
TEST_F(MoviePlayerTest, EndsOnceWhenTheMovieHasPlayedItsLength)
{
    auto player = movie(4);
    ASSERT_TRUE(player->duration());
    EXPECT_EQ(*player->duration(), seconds(4));
    EXPECT_FALSE(player->isPlaying());
    player->play();
    EXPECT_TRUE(player->isPlaying());
    advance(3.99);
    EXPECT_TRUE(ends.empty());
    advance(0.01);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_DOUBLE_EQ(ends[0].at, 4.0);
    EXPECT_EQ(ends[0].sender, player.get());
    EXPECT_FALSE(player->isPlaying());
    advance(60);
    EXPECT_EQ(ends.size(), 1u) << "one end per play-through";
}

// One second plays before the pause, and 30 s paused count for nothing. The resume at 31 s needs 3
// more, so the end lands at 34 s, and not at 33.9.
TEST_F(MoviePlayerTest, PauseHoldsTheMovieAndPlayResumesWhereItWas)
{
    auto player = movie(4);
    player->play();
    advance(1);
    player->pause();
    player->pause(); // already paused: nothing
    EXPECT_FALSE(player->isPlaying());
    advance(30);
    EXPECT_TRUE(ends.empty());
    player->play();
    player->play(); // already playing: nothing
    advance(2.9);
    EXPECT_TRUE(ends.empty());
    advance(0.1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_DOUBLE_EQ(ends[0].at, 34.0);
}

// Playing after the end at 2 s starts over from zero, so the replay from 5 s ends at 7 s, not at 5
// s.
TEST_F(MoviePlayerTest, PlayAfterTheEndIsANewPlayThroughFromTheStart)
{
    auto player = movie(2);
    player->play();
    advance(5);
    ASSERT_EQ(ends.size(), 1u);
    player->play();
    advance(1.5);
    EXPECT_EQ(ends.size(), 1u);
    advance(0.5);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_DOUBLE_EQ(ends[1].at, 7.0);
}

// A file that is no movie (or none at all) fails once, on a later turn, with one system log line; it
// never ends, and play() does nothing afterwards.
TEST_F(MoviePlayerTest, AFileThatIsNoMovieFailsOnceAndNeverEnds)
{
    // A repeating byte pattern with no valid box structure.
    std::vector<std::uint8_t> garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = std::uint8_t(i * 131 + 7);
    auto cut = movieBytes(4);
    ASSERT_GT(cut.size(), 30u);
    // Cutting the last 30 bytes removes part of the movie header, so the file holds no readable
    // header.
    cut.erase(cut.end() - 30, cut.end()); // its last 30 bytes gone
    std::vector<std::string> lines;
    // Collects only system-level log lines; the test expects exactly one per bad file.
    auto sink = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
        if (level == core::LogLevel::System)
            lines.emplace_back(line);
    });
    std::vector<core::Object const*> failures;
    auto token = core::NotificationCenter::defaultCenter().observe(MoviePlayer::kFailedToPlayNotification, nullptr,
        [&](core::Notification const& note) { failures.push_back(note.object.get()); });
    // Four failures: garbage, a truncated header, an empty file and a path that does not exist.
    for (auto const& file : { write("garbage.m4v", garbage), write("cut.m4v", cut), write("empty.m4v", {}), std::filesystem::path("/nonexistent/intro.m4v") }) {
        SCOPED_TRACE(file);
        failures.clear();
        lines.clear();
        auto player = MoviePlayer::make(file);
        // No duration is known for a file that cannot be read.
        EXPECT_FALSE(player->duration());
        player->play();
        EXPECT_TRUE(failures.empty()) << "not from inside make() or play()";
        // Runs the pending turn without moving time; the failure notification is posted then.
        advance(0);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], player.get());
        ASSERT_TRUE(player->failure());
        EXPECT_FALSE(player->isPlaying());
        ASSERT_EQ(lines.size(), 1u);
        // The log line names the file and says it "cannot be played".
        EXPECT_NE(lines[0].find(file.string() + " cannot be played"), std::string::npos) << lines[0];
        // After a failure, play leaves the player stopped, and an hour later there is still no
        // second failure or log line.
        player->play();
        EXPECT_FALSE(player->isPlaying());
        advance(3600);
        EXPECT_EQ(failures.size(), 1u);
        EXPECT_EQ(lines.size(), 1u);
    }
    // A failed movie never posts the end notification.
    EXPECT_TRUE(ends.empty());
}

TEST_F(MoviePlayerTest, AnObserverMayLetGoOfThePlayerInsideTheNotification)
{
    auto player = movie(1);
    std::weak_ptr<MoviePlayer> weak = player;
    // Drops the only owner from inside the end notification; the player must then be gone.
    onEnd = [&] { player.reset(); };
    player->play();
    advance(1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(MoviePlayerTest, APlayerThatIsGoneNeverEnds)
{
    auto player = movie(1);
    player->play();
    // The player is released while playing, so its end notification never comes.
    player.reset();
    advance(5);
    EXPECT_TRUE(ends.empty());
}

TEST(MovieFakeBackendWithRealMovie, TheGeneratedIntroMovieEndsAfterAboutFourSeconds)
{
    auto bundle = core::Bundle::main();
    // Reads the generated intro, so a missing build step shows as a failed assertion.
    auto file = bundle ? bundle->pathForResource("intro", "m4v") : std::nullopt;
    ASSERT_TRUE(file) << "intro.m4v was not generated; build the target `resources`";
    auto clock = std::make_shared<core::ManualClock>();
    // This test is not in the fixture, so it drives the main loop with its own manual clock.
    core::ManualRunLoopDriver driver(core::RunLoop::main(), clock);
    int ends = 0;
    auto token = core::NotificationCenter::defaultCenter().observe(MoviePlayer::kDidPlayToEndNotification, nullptr,
        [&](core::Notification const&) { ++ends; });
    auto player = MoviePlayer::make(*file);
    player->play();
    // The end may land anywhere between 3.8 and 4.2 s, about the intro's 4 s.
    driver.advance(seconds(3.8));
    EXPECT_EQ(ends, 0);
    driver.advance(seconds(0.4));
    EXPECT_EQ(ends, 1);
}

// --- The contract with any backend ---

namespace {

// Appends each backend call to the caller's trace string and reports a fixed 9 s duration. ended
// is the callback the player handed the factory; calling it stands for the movie reaching its end.
class RecordingBackend : public MoviePlayer::Backend {
public:
    RecordingBackend(std::string& trace, std::function<void()> ended) : ended(std::move(ended)), m_trace(trace) { }
    void play() override { m_trace += "play "; }
    void pause() override { m_trace += "pause "; }
    std::optional<core::Duration> duration() const override { return seconds(9); }
    void showIn(std::weak_ptr<MoviePlayerView> view) override
    {
        m_trace += "show ";
        // Holds the view weakly, so the backend does not keep it alive.
        shownIn = std::move(view);
    }

    std::weak_ptr<MoviePlayerView> shownIn;
    std::function<void()> ended;

private:
    // A reference to the test's string, which must outlive the backend.
    std::string& m_trace;
};

} // namespace

TEST_F(MoviePlayerTest, TheInstalledFactoryMakesTheBackendAndHearsOnlyChangesOfState)
{
    std::string trace;
    RecordingBackend* backend = nullptr;
    std::filesystem::path asked;
    // The factory receives the file path and the player's end callback. It returns the backend,
    // keeping a raw pointer so the test can drive it.
    MoviePlayer::setBackendFactory([&](std::filesystem::path const& file, std::function<void()> ended) {
        asked = file;
        auto made = std::make_unique<RecordingBackend>(trace, std::move(ended));
        backend = made.get();
        return made;
    });
    auto player = MoviePlayer::make("/movies/intro.m4v");
    EXPECT_EQ(asked, "/movies/intro.m4v");
    EXPECT_EQ(player->backend(), backend);
    EXPECT_EQ(*player->duration(), seconds(9));
    player->play();
    player->play();
    player->pause();
    player->pause();
    player->play();
    // Repeated play and pause calls collapse: only changes of state reach the backend, hence "play
    // pause play".
    EXPECT_EQ(trace, "play pause play ");

    // An end reported by the backend posts one notification and stops the player.
    backend->ended();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].sender, player.get());
    EXPECT_FALSE(player->isPlaying());
    // A second report is dropped because the player is no longer playing.
    backend->ended(); // a second report of the same end
    EXPECT_EQ(ends.size(), 1u);

    // Making a view hands it to the backend through showIn.
    auto view = MoviePlayerView::make(player);
    EXPECT_EQ(trace, "play pause play show ");
    EXPECT_EQ(backend->shownIn.lock(), view);

    MoviePlayer::setBackendFactory(nullptr);
    // With the factory reset to null, a new player gets another backend, not one made by the
    // recording factory.
    EXPECT_NE(dynamic_cast<RecordingBackend*>(MoviePlayer::make("/movies/intro.m4v")->backend()), backend)
        << "null puts the fake back";
}

TEST_F(MoviePlayerTest, AnEndReportedAfterAPauseIsDropped)
{
    std::string trace;
    RecordingBackend* backend = nullptr;
    MoviePlayer::setBackendFactory([&](std::filesystem::path const&, std::function<void()> ended) {
        auto made = std::make_unique<RecordingBackend>(trace, std::move(ended));
        backend = made.get();
        return made;
    });
    auto player = MoviePlayer::make("intro.m4v");
    player->play();
    // After a pause the player is not playing, so the backend's end arrives late and must not
    // notify anyone.
    player->pause(); // the touch that skips the intro, just as the movie ends
    backend->ended();
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(player->isPlaying());
}

// --- The view ---

namespace {

class MoviePlayerViewTest : public MoviePlayerTest {
protected:
    void SetUp() override
    {
        MoviePlayerTest::SetUp();
        // A 768 × 1024 tablet screen at scale 1, the coordinates that the view's frames and hit
        // points use.
        core::Device::current().setScreen({ 768, 1024 }, 1, core::Idiom::Tablet);
        window = ui::Window::make();
        window->makeKeyAndVisible();
        player = movie(4);
        view = MoviePlayerView::make(player);
    }
    void TearDown() override
    {
        // Releases the view and then the window, and drives two frames before the base tear-down
        // resets the factory and removes the folder.
        view.reset();
        window.reset();
        driver.stepFrames(2);
        MoviePlayerTest::TearDown();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<MoviePlayer> player;
    std::shared_ptr<MoviePlayerView> view;
};

} // namespace

TEST_F(MoviePlayerViewTest, TakesNoTouchesSoTheyReachTheViewsBelow)
{
    auto below = ui::View::make({ 0, 0, 768, 1024 });
    window->addSubview(below);
    view->setFrame({ 0, 0, 768, 1024 });
    below->addSubview(view);
    // The point lies inside both views, yet the hit test returns the view below, so the movie view
    // takes no touches.
    EXPECT_EQ(window->hitTest({ 300, 300 }, nullptr), below);
}
