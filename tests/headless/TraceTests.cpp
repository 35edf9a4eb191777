/*
 * Tests Trace. While started, Trace::record writes a line made of the seconds elapsed on its clock
 * since start to three decimals, the kind, and the message escaped onto one line. The trace is
 * current only while started; stopping it or destroying it turns record into a no-op.
 */
#include "headless/Trace.h"

#include <gtest/gtest.h>

using headless::Trace;

TEST(Trace, LinesCarryVirtualSecondsWithThreeDecimalsAKindAndOneLineOfText)
{
    auto clock = std::make_shared<core::ManualClock>();
    clock->advanceBy(core::seconds(5)); // the trace counts from its own start
    Trace trace(clock);
    trace.start();
    // This line reads 0.000 even though the clock already stood at 5 s, because the trace counts
    // from its own start.
    Trace::record("notification", "Ready object=null");
    clock->advanceBy(core::seconds(12.3454));
    // Newlines become \n and backslashes are doubled, and 12.3454 s is written as 12.345.
    Trace::record("system", "two\nlines with a \\");
    // 12.3454 s plus a third of a millisecond is about 12.34573 s, which rounds to 12.346. The
    // empty message leaves no trailing space.
    clock->advanceBy(core::Duration(1'000'000) * 1 / 3); // a third of a millisecond rounds away
    Trace::record("input", "");
    EXPECT_EQ(trace.text(), "0.000 notification Ready object=null\n"
                            "12.345 system two\\nlines with a \\\\\n"
                            "12.346 input\n");
    EXPECT_TRUE(trace.contains("object=null"));
    EXPECT_FALSE(trace.contains("object=Window"));
}

TEST(Trace, RecordsOnlyWhileStartedAndEchoesEachLine)
{
    auto clock = std::make_shared<core::ManualClock>();
    Trace::record("debug", "nobody listens");
    std::vector<std::string> echoed;
    {
        Trace trace(clock);
        trace.setEcho([&](std::string const& line) { echoed.push_back(line); });
        Trace::record("debug", "before start");
        trace.start();
        EXPECT_EQ(Trace::current(), &trace);
        Trace::record("debug", "heard");
        trace.stop();
        Trace::record("debug", "after stop");
        EXPECT_EQ(trace.lines(), std::vector<std::string> { "0.000 debug heard" });
        trace.start();
    }
    // Destroying a trace that is still started clears current.
    EXPECT_EQ(Trace::current(), nullptr); // a trace that is gone stops recording
    Trace::record("debug", "still nobody");
    EXPECT_EQ(echoed, std::vector<std::string> { "0.000 debug heard" });
}

TEST(Trace, FormatsSecondsRoundedToTheMillisecond)
{
    EXPECT_EQ(Trace::formatSeconds(core::Duration(0)), "0.000");
    EXPECT_EQ(Trace::formatSeconds(core::seconds(1.0 / 60)), "0.017");
    // 61.9996 rounds up across the whole second to 62.000.
    EXPECT_EQ(Trace::formatSeconds(core::seconds(61.9996)), "62.000");
    EXPECT_EQ(Trace::formatSeconds(core::seconds(3600)), "3600.000");
}
