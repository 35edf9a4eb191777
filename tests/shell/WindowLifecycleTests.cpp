#include "shell/WindowLifecycle.h"

#include <gtest/gtest.h>

#include <string>

using shell::WindowLifecycle;

TEST(WindowLifecycle, GoingOffScreenAndBackIsReportedOncePerChange)
{
    std::string trace;
    WindowLifecycle lifecycle([&] { trace += "background "; }, [&] { trace += "foreground "; });
    lifecycle.setMapped(true); // already on screen: nothing
    lifecycle.setMinimized(true);
    lifecycle.setMinimized(true);
    lifecycle.setMapped(false); // hidden while minimised: still off screen
    lifecycle.setMinimized(false); // restored but still unmapped
    lifecycle.setMapped(true);
    lifecycle.setMapped(false);
    lifecycle.setMapped(true);
    EXPECT_EQ(trace, "background foreground background foreground ");
    EXPECT_TRUE(lifecycle.isOnScreen());
}
