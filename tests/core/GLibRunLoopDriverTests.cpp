#include "core/GLibRunLoopDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace core;

TEST(GLibRunLoopDriver, RunsTimersFramesAndPostsFromOtherThreadsOnTheRealClock)
{
    RunLoop loop;
    GLibRunLoopDriver driver(loop);
    std::string trace;
    int frames = 0;
    auto frame = loop.onFrame([&] { ++frames; });
    std::atomic<bool> running = false;
    auto zero = loop.after(Duration::zero(), [&] {
        trace += "zero ";
        running = true;
    });
    EXPECT_EQ(trace, "");

    // A task posted from another thread while the loop waits runs on the loop. The other thread
    // posts once the loop has run its first task (not after a fixed delay, which a loaded machine
    // may stretch past any timer set beside it).
    std::thread worker([&] {
        while (!running)
            std::this_thread::yield();
        loop.post([&] { trace += "posted "; });
    });
    EXPECT_TRUE(loop.runUntil([&] { return trace.find("posted") != std::string::npos; }, seconds(30)));
    worker.join();
    EXPECT_EQ(trace, "zero posted ");

    // A timer runs once its time has come on the real clock, never before; frames run meanwhile.
    auto start = loop.now();
    auto later = loop.after(seconds(0.05), [&] { trace += "timer "; });
    EXPECT_TRUE(loop.runUntil([&] { return trace.find("timer") != std::string::npos; }, seconds(30)));
    EXPECT_EQ(trace, "zero posted timer ");
    EXPECT_GE(loop.now() - start, seconds(0.05));
    EXPECT_GT(frames, 0);

    // The deadline ends a wait whose condition never holds (the ceiling allows for a loaded machine).
    start = loop.now();
    EXPECT_FALSE(loop.runUntil([] { return false; }, seconds(0.05)));
    EXPECT_GE(loop.now() - start, seconds(0.05));
    EXPECT_LT(loop.now() - start, seconds(10));
}
