#include "core/ManualRunLoopDriver.h"
#include "core/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace core;

namespace {

struct ManualLoop : ::testing::Test {
    RunLoop loop;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualRunLoopDriver driver { loop, clock };
    std::string trace;

    std::function<void()> note(std::string const& what)
    {
        return [this, what] { trace += what + " "; };
    }
    double now() const { return toSeconds(clock->now().time_since_epoch()); }
};

} // namespace

TEST_F(ManualLoop, DelayedCallsRunInDueOrderThenSchedulingOrder)
{
    auto c = loop.after(seconds(0.3), note("c"));
    auto a = loop.after(seconds(0.1), note("a"));
    auto b1 = loop.after(seconds(0.2), note("b1"));
    auto b2 = loop.after(seconds(0.2), note("b2"));
    driver.advance(seconds(1));
    EXPECT_EQ(trace, "a b1 b2 c ");
    EXPECT_FALSE(a.isScheduled());
}

TEST_F(ManualLoop, CallsSeeTheirOwnDueTime)
{
    double seen = -1;
    auto call = loop.after(seconds(0.25), [&] { seen = now(); });
    driver.advance(seconds(1));
    EXPECT_DOUBLE_EQ(seen, 0.25);
    EXPECT_DOUBLE_EQ(now(), 1.0);
}

TEST_F(ManualLoop, ZeroDelayRunsOnALaterTurnNeverInsideTheCall)
{
    auto outer = loop.after(Duration::zero(), [&] {
        trace += "outer ";
        loop.after(Duration::zero(), note("inner")).detach();
        trace += "outer-end ";
    });
    EXPECT_EQ(trace, "");
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(trace, "outer outer-end ");
    loop.runPending();
    EXPECT_EQ(trace, "outer outer-end inner ");
}

TEST_F(ManualLoop, CancelledCallsNeverRun)
{
    auto kept = loop.after(seconds(0.1), note("kept"));
    auto cancelled = loop.after(seconds(0.1), note("cancelled"));
    cancelled.cancel();
    {
        auto dropped = loop.after(seconds(0.1), note("dropped"));
    }
    // A call that cancels a later one due at the same instant.
    ScheduledCall victim;
    auto killer = loop.after(seconds(0.2), [&] { trace += "killer "; victim.cancel(); });
    victim = loop.after(seconds(0.2), note("victim"));
    driver.advance(seconds(1));
    EXPECT_EQ(trace, "kept killer ");
}

TEST_F(ManualLoop, RepeatingTimerKeepsRhythmUntilInvalidated)
{
    int ticks = 0;
    ScheduledCall timer;
    timer = loop.every(seconds(0.5), [&] {
        ++ticks;
        trace += std::to_string(now()).substr(0, 3) + " ";
        if (ticks == 3)
            timer.cancel();
    });
    driver.advance(seconds(5));
    EXPECT_EQ(trace, "0.5 1.0 1.5 ");
    EXPECT_FALSE(timer.isScheduled());
}

TEST_F(ManualLoop, FramesAtSixtyHertzWithIntervalAndRemoval)
{
    int every = 0, everyThird = 0;
    auto a = loop.onFrame([&] { ++every; });
    auto b = loop.onFrame([&] { ++everyThird; }, 3);
    driver.advance(seconds(1));
    EXPECT_EQ(every, 60);
    EXPECT_EQ(everyThird, 20);
    a.cancel();
    driver.stepFrames(6);
    EXPECT_EQ(every, 60);
    EXPECT_EQ(everyThird, 22);
}

TEST_F(ManualLoop, TimersBeforeFramesAndChangesDuringAFrameWaitForTheNext)
{
    ScheduledCall added;
    ScheduledCall second;
    auto first = loop.onFrame([&] {
        trace += "first ";
        if (!added.isScheduled())
            added = loop.onFrame(note("added"));
        second.cancel();
    });
    second = loop.onFrame(note("second"));
    auto timer = loop.after(RunLoop::frameDuration() - Duration(1), note("timer"));
    driver.stepFrames(2);
    EXPECT_EQ(trace, "timer first first added ");
}

TEST_F(ManualLoop, PostedTasksFromOtherThreadsRunInOrderOnTheLoop)
{
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            loop.post([this, i] { trace += "p" + std::to_string(i) + " "; });
    });
    worker.join();
    EXPECT_EQ(trace, "");
    EXPECT_TRUE(loop.runUntil([&] { return trace.size() >= 9; }, seconds(1)));
    EXPECT_EQ(trace, "p0 p1 p2 ");
}

TEST_F(ManualLoop, RunUntilStopsAtConditionOrDeadline)
{
    bool flag = false;
    auto call = loop.after(seconds(0.4), [&] { flag = true; });
    EXPECT_TRUE(loop.runUntil([&] { return flag; }, seconds(2)));
    EXPECT_NEAR(now(), 0.4, 0.02);
    EXPECT_FALSE(loop.runUntil([] { return false; }, seconds(1)));
    EXPECT_NEAR(now(), 1.4, 0.02);
}

TEST_F(ManualLoop, BackgroundSleepWakesWhenTheClockPassesIt)
{
    std::atomic<bool> woke = false;
    std::thread sleeper([&] {
        clock->sleepFor(seconds(2));
        woke = true;
        loop.post(note("woke"));
    });
    while (clock->sleeperCount() == 0)
        std::this_thread::yield();
    driver.advance(seconds(1.5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    driver.advance(seconds(1));
    sleeper.join();
    EXPECT_TRUE(woke);
    driver.settle();
    EXPECT_EQ(trace, "woke ");
}

TEST_F(ManualLoop, SleepUntilMissesNoAdvanceMadeBeforeItSleeps)
{
    auto const wake = clock->now() + seconds(2);
    driver.advance(seconds(2)); // the clock reaches the wake time before the sleeper gets going
    std::thread late([&] { clock->sleepUntil(wake); });
    late.join(); // returns at once instead of sleeping two more seconds

    std::atomic<bool> woke = false;
    std::thread sleeper([&] {
        clock->sleepUntil(wake + seconds(1));
        woke = true;
    });
    while (clock->sleeperCount() == 0)
        std::this_thread::yield();
    driver.advance(seconds(0.5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    driver.advance(seconds(0.5));
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST_F(ManualLoop, WallClockMovesWithTheClock)
{
    clock->setWallDate(Date { 1000 });
    driver.advance(seconds(2.5));
    EXPECT_DOUBLE_EQ(loop.wallNow().secondsSinceReference, 1002.5);
}
