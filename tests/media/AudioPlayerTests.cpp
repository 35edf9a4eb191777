// The player on the recording backend: no device, time from the manual clock.
#include "media/AudioPlayer.h"

#include "core/ManualRunLoopDriver.h"
#include "media/AudioEngine.h"
#include "media/SoundFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace media;
using core::seconds;

namespace {

// Formats a duration as whole milliseconds. duration_cast truncates, so 0.2504 s becomes "250";
// every trace stamp goes through here.
std::string milliseconds(core::Duration d)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// Records player events and completions as "<ms> <event> <name>" lines.
class Trace : public AudioPlayerDelegate {
public:
    // Keeps a reference to the fixture's run loop, so the loop must outlive the trace; the fixture
    // declares the loop first for this reason.
    explicit Trace(core::RunLoop& loop) : m_loop(loop) { }
    // Writes did-finish or did-fail with the player's name. It records the calling thread so tests
    // can count delegate calls and check which thread made them. Then it runs the optional
    // onFinish hook, which may replay or drop the player.
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override
    {
        add(std::string(successfully ? "did-finish " : "did-fail ") + player.name());
        threads.push_back(std::this_thread::get_id());
        if (onFinish)
            onFinish(player);
    }
    // Stamps each line with the run loop's time since its clock's epoch. A fresh manual clock
    // starts there, so a new fixture's first event reads "0".
    void add(std::string const& text) { lines += milliseconds(m_loop.now().time_since_epoch()) + " " + text + "\n"; }

    // The whole transcript, compared verbatim; engine events from the listener and delegate calls
    // interleave here in the order they happened.
    std::string lines;
    // Holds one entry per delegate call, so its size is the number of ends reported.
    std::vector<std::thread::id> threads;
    std::function<void(AudioPlayer&)> onFinish;

private:
    core::RunLoop& m_loop;
};

class RecordedAudioPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the shared engine in recording mode on this fixture's loop, so players advance only
        // when the driver moves the manual clock.
        AudioEngine::shared().configure(AudioEngineMode::Recording, loop);
        // Writes each engine event as "<kind> <name>" into the same trace as the delegate lines.
        // The lambda captures this, which is why TearDown clears it.
        AudioEngine::shared().setListener(
            [this](AudioEvent const& event) { trace->add(std::string(toString(event.kind)) + " " + event.name); });
    }
    // The engine is shared by every test, so a listener left set would keep a lambda pointing at a
    // destroyed fixture.
    void TearDown() override { AudioEngine::shared().setListener({}); }

    // Makes a player over a generated WAV of the given length, with the fixture's trace as its
    // delegate. A failed make is recorded as a non-fatal failure and yields null.
    std::shared_ptr<AudioPlayer> player(double lengthSeconds, std::string name = "tone.wav")
    {
        auto made = AudioPlayer::make(media::testing::makeWavSeconds(lengthSeconds), std::move(name));
        EXPECT_TRUE(made) << made.error();
        if (made)
            (*made)->setDelegate(trace);
        return made.value_or(nullptr);
    }

    // Declared before the driver and the trace, which both hold it, so it is built first and
    // destroyed last.
    core::RunLoop loop;
    core::ManualRunLoopDriver driver { loop, std::make_shared<core::ManualClock>() };
    std::shared_ptr<Trace> trace = std::make_shared<Trace>(loop);
};

// A 1 s sound under a 2.25 s total advance finishes once at 1000 ms, not at the end of the
// advance. It then reads as stopped at position zero.
TEST_F(RecordedAudioPlayer, CompletesAfterItsDurationAndRewinds)
{
    auto p = player(1.0);
    EXPECT_EQ(p->duration(), seconds(1.0));
    EXPECT_TRUE(p->play());
    EXPECT_TRUE(p->isPlaying());
    driver.advance(seconds(0.25));
    EXPECT_EQ(p->currentTime(), seconds(0.25));
    driver.advance(seconds(2.0));
    EXPECT_EQ(trace->lines, "0 play tone.wav\n"
                            "1000 finish tone.wav\n"
                            "1000 did-finish tone.wav\n");
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->currentTime(), core::Duration::zero());
}

// Stop logs "stop" but never a finish. The replay at 3500 ms runs a full second again, finishing
// at 4500, so it started over from zero and not from 0.5 s.
TEST_F(RecordedAudioPlayer, StopNeverCompletesAndTheNextPlayStartsOver)
{
    auto p = player(1.0);
    p->play();
    driver.advance(seconds(0.5));
    p->stop();
    EXPECT_EQ(p->currentTime(), core::Duration::zero());
    p->stop(); // a second stop reports nothing
    driver.advance(seconds(3.0));
    p->play();
    driver.advance(seconds(2.0));
    EXPECT_EQ(trace->lines, "0 play tone.wav\n"
                            "500 stop tone.wav\n"
                            "3500 play tone.wav\n"
                            "4500 finish tone.wav\n"
                            "4500 did-finish tone.wav\n");
}

// With one extra loop the sound runs twice, and 1.5 s in is 0.5 s into the second pass. The 10 s
// pause adds nothing, so resuming at 11500 leaves 0.5 s and the finish lands at 12000.
TEST_F(RecordedAudioPlayer, PauseHoldsThePositionAcrossLoops)
{
    auto p = player(1.0);
    p->setNumberOfLoops(1);
    p->play();
    driver.advance(seconds(1.5));
    p->pause();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->currentTime(), seconds(0.5));
    driver.advance(seconds(10.0));
    EXPECT_EQ(p->currentTime(), seconds(0.5));
    p->play();
    driver.advance(seconds(2.0));
    EXPECT_EQ(trace->lines, "0 play tone.wav\n"
                            "1500 pause tone.wav\n"
                            "11500 resume tone.wav\n"
                            "12000 finish tone.wav\n"
                            "12000 did-finish tone.wav\n");
}

// Total play time is (loops + 1) × length: with 0.4 s that is 400, 800 and 1600 ms for 0, 1 and 3
// loops. The 5 s advance leaves room for the longest case.
TEST_F(RecordedAudioPlayer, PlaysOnceMoreForEachLoop)
{
    struct Case {
        int loops;
        int expectedMilliseconds;
    };
    for (auto c : { Case { 0, 400 }, Case { 1, 800 }, Case { 3, 1600 } }) {
        trace->lines.clear();
        auto p = player(0.4);
        p->setNumberOfLoops(c.loops);
        // The clock keeps running across cases, so the second case starts at 5000 ms; each finish
        // is measured from here.
        core::TimePoint const start = loop.now();
        p->play();
        driver.advance(seconds(5.0));
        // Exactly one delegate call per case, whatever the loop count.
        ASSERT_EQ(trace->threads.size(), 1u) << "loops " << c.loops;
        trace->threads.clear();
        // Searching back from size - 2 skips the final newline and finds the one before the last
        // line. stoll then reads the leading stamp and stops at the space, so "5800 did-finish
        // tone.wav\n" gives 5800.
        auto const finishedAt = trace->lines.substr(trace->lines.rfind('\n', trace->lines.size() - 2) + 1);
        EXPECT_EQ(std::stoll(finishedAt) - std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count(),
            c.expectedMilliseconds)
            << "loops " << c.loops;
    }
}

// 100.1 s over a 0.4 s sound is 250 whole passes plus 0.1 s, hence currentTime 0.1. No finish is
// logged, and the stop is the only end.
TEST_F(RecordedAudioPlayer, LoopsWithoutEndUntilStopped)
{
    auto p = player(0.4);
    p->setNumberOfLoops(-1);
    p->play();
    driver.advance(seconds(100.1));
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->currentTime(), seconds(0.1));
    p->stop();
    driver.advance(seconds(1.0));
    EXPECT_EQ(trace->lines, "0 play tone.wav\n"
                            "100100 stop tone.wav\n");
}

TEST_F(RecordedAudioPlayer, TellsTheDelegateOnALaterTurnOfTheMainThread)
{
    auto p = player(0.0); // an empty sound ends at once, yet never inside play()
    p->play();
    EXPECT_EQ(trace->lines, "0 play tone.wav\n");
    // Runs the work that play queued without moving the clock, which is why the finish is stamped
    // 0 ms.
    driver.settle();
    EXPECT_EQ(trace->lines, "0 play tone.wav\n0 finish tone.wav\n0 did-finish tone.wav\n");
    ASSERT_EQ(trace->threads.size(), 1u);
    // The delegate ran on the thread that drives the run loop, here the test's own.
    EXPECT_EQ(trace->threads[0], std::this_thread::get_id());
}

// The first finish replays from inside the callback; the second drops the only shared_ptr to the
// player while its own callback runs. The trace shows a second pass from 500 to 1000 ms, and p
// ends null.
TEST_F(RecordedAudioPlayer, DelegateMayReplayOrReleaseThePlayer)
{
    auto p = player(0.5, "again.wav");
    int replays = 0;
    trace->onFinish = [&](AudioPlayer& finished) {
        if (replays++ == 0)
            finished.play();
        else
            p.reset(); // drops the last owner inside its own callback
    };
    p->play();
    driver.advance(seconds(2.0));
    EXPECT_FALSE(p);
    EXPECT_EQ(trace->lines, "0 play again.wav\n"
                            "500 finish again.wav\n"
                            "500 did-finish again.wav\n"
                            "500 play again.wav\n"
                            "1000 finish again.wav\n"
                            "1000 did-finish again.wav\n");
}

// other is destroyed while playing, so dropped.wav never logs a finish. p's new delegate is held
// only by a temporary that is gone after that statement. threads stays empty because the fixture's
// trace is no longer p's delegate and the replacement is never called.
TEST_F(RecordedAudioPlayer, AGoneDelegateOrPlayerHearsNothing)
{
    auto p = player(0.5);
    auto other = player(0.5, "dropped.wav");
    p->play();
    other->play();
    other.reset(); // a destroyed player's end never comes
    p->setDelegate(std::make_shared<Trace>(loop)); // a delegate nobody owns any more
    driver.advance(seconds(1.0));
    // The listener still hears the end; no delegate does.
    EXPECT_EQ(trace->lines, "0 play tone.wav\n"
                            "0 play dropped.wav\n"
                            "500 finish tone.wav\n");
    EXPECT_TRUE(trace->threads.empty());
}

// Volume is kept within [0, 1], with NaN stored as 0. Loop counts below -1 become -1, the endless
// setting.
TEST_F(RecordedAudioPlayer, ClampsVolumeAndLoops)
{
    auto p = player(0.1);
    struct Case {
        float given;
        float kept;
    };
    for (auto c : { Case { 0.5f, 0.5f }, Case { -1.0f, 0.0f }, Case { 3.0f, 1.0f }, Case { NAN, 0.0f } }) {
        p->setVolume(c.given);
        EXPECT_EQ(p->volume(), c.kept) << c.given;
    }
    p->setNumberOfLoops(-7);
    EXPECT_EQ(p->numberOfLoops(), -1);
    // A volume change while playing keeps it playing.
    p->setNumberOfLoops(0);
    p->play();
    // Changing volume while playing must not stop the player.
    p->setVolume(0.25f);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->volume(), 0.25f);
}

} // namespace
