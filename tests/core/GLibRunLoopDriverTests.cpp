#include "core/GLibRunLoopDriver.h"

#include <gtest/gtest.h>

#include <thread>

using namespace core;

TEST(GLibRunLoopDriver, RunsTimersFramesAndPostsFromOtherThreadsOnTheRealClock)
{
    RunLoop loop;
    GLibRunLoopDriver driver(loop);
    std::string trace;
    int frames = 0;
    auto start = loop.now();
    auto frame = loop.onFrame([&] { ++frames; });
    auto later = loop.after(seconds(0.05), [&] { trace += "timer "; });
    auto zero = loop.after(Duration::zero(), [&] { trace += "zero "; });
    EXPECT_EQ(trace, "");

    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.post([&] { trace += "posted "; });
    });
    EXPECT_TRUE(loop.runUntil([&] { return trace.find("timer") != std::string::npos; }, seconds(2)));
    worker.join();
    EXPECT_EQ(trace, "zero posted timer ");
    EXPECT_GE(loop.now() - start, seconds(0.05));
    EXPECT_GT(frames, 0);

    // The deadline ends a wait whose condition never holds.
    start = loop.now();
    EXPECT_FALSE(loop.runUntil([] { return false; }, seconds(0.05)));
    EXPECT_GE(loop.now() - start, seconds(0.05));
    EXPECT_LT(loop.now() - start, seconds(1));
}
