// The player on SDL2_mixer's dummy driver: real mixing in real time, no sound card needed.
#include "media/AudioPlayer.h"

#include "core/Log.h"
#include "core/ManualRunLoopDriver.h"
#include "media/AudioEngine.h"
#include "media/SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace media;
using core::seconds;
using Clock = std::chrono::steady_clock;

namespace {

// Every run of these tests uses the dummy output unless told otherwise.
[[maybe_unused]] int const useDummyAudio = setenv("SDL_AUDIODRIVER", "dummy", 0);

struct Ending {
    std::string name;
    bool successfully = false;
    Clock::time_point at;
    std::thread::id thread;
};

class Endings : public AudioPlayerDelegate {
public:
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override
    {
        list.push_back({ player.name(), successfully, Clock::now(), std::this_thread::get_id() });
        if (onFinish)
            onFinish(player);
    }
    std::vector<Ending> list;
    std::function<void(AudioPlayer&)> onFinish;
};

class DeviceAudioPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioEngine::shared().configure(AudioEngineMode::Device, loop);
        ASSERT_TRUE(AudioEngine::shared().open()) << "the dummy driver should always open";
    }
    void TearDown() override { AudioEngine::shared().close(); }

    std::shared_ptr<AudioPlayer> player(std::shared_ptr<std::vector<std::uint8_t> const> data, std::string name)
    {
        auto made = AudioPlayer::make(std::move(data), std::move(name));
        EXPECT_TRUE(made) << made.error();
        if (made)
            (*made)->setDelegate(endings);
        return made.value_or(nullptr);
    }

    // Turns the loop on the real clock until `done` or the timeout (a ceiling for a loaded machine: the
    // wait ends as soon as `done` holds; how late an ending came is checked on its own).
    bool runUntil(std::function<bool()> const& done, double timeoutSeconds = 30)
    {
        auto const deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(seconds(timeoutSeconds));
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            loop.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void runFor(double s)
    {
        runUntil([] { return false; }, s);
    }

    core::RunLoop loop; // system clock
    std::shared_ptr<Endings> endings = std::make_shared<Endings>();
};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Never early (give or take a mixing buffer, by which the output runs ahead of the clock: `early`);
// late only by as much as a loaded machine may be.
void expectAbout(double actual, double expected, double early = 0.03)
{
    EXPECT_GE(actual, expected - early);
    EXPECT_LE(actual, expected + 0.4);
}

TEST_F(DeviceAudioPlayer, CompletesAfterAboutItsDurationOnTheMainThread)
{
    auto p = player(media::testing::makeTone(media::testing::cafFormat, 22050 * 3 / 10, 22050), "tone.caf");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->prepareToPlay());
    auto const start = Clock::now();
    p->play();
    ASSERT_TRUE(runUntil([&] { return !endings->list.empty(); }));
    expectAbout(secondsBetween(start, endings->list[0].at), 0.3);
    EXPECT_TRUE(endings->list[0].successfully);
    EXPECT_EQ(endings->list[0].thread, std::this_thread::get_id());
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(DeviceAudioPlayer, PlaysMp3)
{
    ASSERT_TRUE(media::testing::canWrite(media::testing::mp3Format)) << "no MP3 encoder for libsndfile here; the catalogue's music is MP3";
    auto p = player(media::testing::makeTone(media::testing::mp3Format, 44100 / 4), "tone.mp3");
    ASSERT_TRUE(p);
    auto const start = Clock::now();
    p->play();
    ASSERT_TRUE(runUntil([&] { return !endings->list.empty(); }));
    expectAbout(secondsBetween(start, endings->list[0].at), 0.25);
}

TEST_F(DeviceAudioPlayer, AStoppedPlayNeverEndsTheNextPlayOnItsChannel)
{
    auto data = media::testing::makeWavSeconds(0.2);
    auto first = player(data, "first");
    auto second = player(data, "second");
    first->play();
    first->stop();
    auto const start = Clock::now();
    second->play();
    // A player that finishes and at once plays again gets the end of its new play, not the old one's.
    int rounds = 0;
    endings->onFinish = [&](AudioPlayer& finished) {
        if (++rounds < 2)
            finished.play();
    };
    ASSERT_TRUE(runUntil([&] { return endings->list.size() == 2; }));
    runFor(0.1);
    ASSERT_EQ(endings->list.size(), 2u);
    EXPECT_EQ(endings->list[0].name, "second");
    EXPECT_EQ(endings->list[1].name, "second");
    expectAbout(secondsBetween(start, endings->list[0].at), 0.2);
    expectAbout(secondsBetween(endings->list[0].at, endings->list[1].at), 0.2);
}

TEST_F(DeviceAudioPlayer, ManyConcurrentSoundsGetChannelsAndAllComplete)
{
    auto data = media::testing::makeWavSeconds(0.15);
    std::vector<std::shared_ptr<AudioPlayer>> players;
    for (int i = 0; i < 40; ++i) {
        players.push_back(player(data, "p" + std::to_string(i)));
        players.back()->play();
    }
    EXPECT_GE(AudioEngine::shared().channelCount(), 40);
    ASSERT_TRUE(runUntil([&] { return endings->list.size() == 40; }));
    std::set<std::string> names;
    for (auto const& ending : endings->list)
        names.insert(ending.name);
    EXPECT_EQ(names.size(), 40u);
}

TEST_F(DeviceAudioPlayer, PauseHoldsAndResumeContinues)
{
    auto p = player(media::testing::makeWavSeconds(0.3), "paused");
    auto const start = Clock::now();
    p->play();
    runFor(0.1);
    auto const pausedAt = Clock::now();
    p->pause();
    p->setVolume(0.3f); // a volume change while paused applies on the channel
    runFor(0.3);
    EXPECT_TRUE(endings->list.empty());
    EXPECT_FALSE(p->isPlaying());
    auto const resumedAt = Clock::now();
    p->play();
    ASSERT_TRUE(runUntil([&] { return !endings->list.empty(); }));
    // The sound's length after the start, and the pause as long as it was held. The output mixes
    // ahead of the clock by a buffer, which it does twice here (before the pause and before the end).
    double const held = secondsBetween(pausedAt, resumedAt);
    double const took = secondsBetween(start, endings->list[0].at);
    expectAbout(took, 0.3 + held, 2 * 0.03);
}

TEST_F(DeviceAudioPlayer, EndlessLoopsRunUntilStoppedAndAStopIsNeverAnEnd)
{
    auto p = player(media::testing::makeWavSeconds(0.05), "loop");
    p->setNumberOfLoops(-1);
    p->play();
    runFor(0.3);
    EXPECT_TRUE(p->isPlaying());
    p->stop();
    runFor(0.1);
    EXPECT_TRUE(endings->list.empty());
}

TEST_F(DeviceAudioPlayer, ClosingTheOutputEndsSoundingPlayersUnsuccessfully)
{
    auto p = player(media::testing::makeWavSeconds(1.0), "cut");
    p->play();
    AudioEngine::shared().close();
    ASSERT_TRUE(runUntil([&] { return !endings->list.empty(); }));
    EXPECT_FALSE(endings->list[0].successfully);
    // The output opens again on the next play.
    auto again = player(media::testing::makeWavSeconds(0.05), "again");
    again->play();
    EXPECT_TRUE(AudioEngine::shared().isOpen());
    ASSERT_TRUE(runUntil([&] { return endings->list.size() == 2; }));
    EXPECT_TRUE(endings->list[1].successfully);
}

TEST_F(DeviceAudioPlayer, APlayerCutOffByAClosedOutputLeavesTheReopenedOutputsChannelsAlone)
{
    auto cut = player(media::testing::makeWavSeconds(1.0), "cut");
    auto next = player(media::testing::makeWavSeconds(0.1), "next");
    cut->play();
    AudioEngine::shared().close();
    next->play(); // reopens the output, very likely on the channel "cut" had
    cut->stop(); // before the news of the closing has come
    ASSERT_TRUE(runUntil([&] { return endings->list.size() == 1; }));
    runFor(0.05);
    ASSERT_EQ(endings->list.size(), 1u);
    EXPECT_EQ(endings->list[0].name, "next");
    EXPECT_TRUE(endings->list[0].successfully);
}

TEST(SilentAudioPlayer, WithoutAnyDeviceStillCompletesOnTheLoopsClock)
{
    std::string const saved = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    core::RunLoop loop;
    core::ManualRunLoopDriver driver(loop, std::make_shared<core::ManualClock>());
    AudioEngine::shared().configure(AudioEngineMode::Device, loop);
    {
        auto made = AudioPlayer::make(media::testing::makeWavSeconds(0.5), "silent");
        ASSERT_TRUE(made);
        auto endings = std::make_shared<Endings>();
        (*made)->setDelegate(endings);
        EXPECT_TRUE((*made)->prepareToPlay());
        EXPECT_FALSE(AudioEngine::shared().isOpen());
        (*made)->play();
        driver.advance(seconds(0.49));
        EXPECT_TRUE(endings->list.empty());
        driver.advance(seconds(0.02));
        EXPECT_EQ(endings->list.size(), 1u);
    }
    if (saved.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    AudioEngine::shared().configure(AudioEngineMode::Device, core::RunLoop::main());
}

} // namespace

// The output's module missing, not a module, or a library without the entry point: one system log
// line, and players still play, silently, on the loop's clock.
TEST(SilentAudioPlayer, WithoutItsOutputModuleSaysSoOnceAndStillCompletes)
{
    auto const folder = std::filesystem::path(std::getenv("XDG_DATA_HOME")); // this program's own
    std::filesystem::create_directories(folder);
    auto const notAModule = folder / "not-a-module.so";
    std::ofstream(notAModule) << "not a shared object";
    for (std::string const& module : { std::string("/nonexistent/libzorbel_soundoutput.so"), notAModule.string(), std::string("libc.so.6") }) {
        SCOPED_TRACE(module);
        std::vector<std::string> lines;
        auto sink = core::Log::addSink([&lines](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                lines.push_back(line);
        });
        core::RunLoop loop;
        core::ManualRunLoopDriver driver(loop, std::make_shared<core::ManualClock>());
        auto& engine = AudioEngine::shared();
        engine.configure(AudioEngineMode::Device, loop);
        engine.setOutputModule(module);
        EXPECT_FALSE(engine.open());
        EXPECT_FALSE(engine.open()); // the second attempt says nothing more
        auto made = AudioPlayer::make(media::testing::makeWavSeconds(0.5), "silent");
        ASSERT_TRUE(made);
        auto endings = std::make_shared<Endings>();
        (*made)->setDelegate(endings);
        EXPECT_TRUE((*made)->play());
        driver.advance(seconds(0.51));
        EXPECT_EQ(endings->list.size(), 1u);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Sound output module did not load, playing silently"), std::string::npos) << lines[0];
        made->reset();
    }
    AudioEngine::shared().configure(AudioEngineMode::Device, core::RunLoop::main());
}

TEST_F(DeviceAudioPlayer, TheBackgroundHoldsEverySoundUntilTheAppIsBack)
{
    auto tone = media::testing::makeTone(media::testing::cafFormat, 22050 * 3 / 10, 22050);
    auto sounding = player(tone, "sounding.caf");
    auto pausedByItsOwner = player(tone, "paused.caf");
    ASSERT_TRUE(sounding && pausedByItsOwner);
    sounding->play();
    pausedByItsOwner->play();
    AudioEngine::shared().setSuspended(true);
    pausedByItsOwner->pause();
    runFor(0.6);
    EXPECT_TRUE(endings->list.empty()); // neither played on in the background
    EXPECT_TRUE(sounding->isPlaying()); // and its player never heard of it
    auto const back = Clock::now();
    AudioEngine::shared().setSuspended(false);
    ASSERT_TRUE(runUntil([&] { return !endings->list.empty(); }));
    EXPECT_EQ(endings->list[0].name, "sounding.caf");
    EXPECT_LE(secondsBetween(back, endings->list[0].at), 0.3 + 0.4);
    runFor(0.5);
    EXPECT_EQ(endings->list.size(), 1u); // the one its owner paused stays paused
    EXPECT_FALSE(pausedByItsOwner->isPlaying());
}
