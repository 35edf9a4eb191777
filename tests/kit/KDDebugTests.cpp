/*
 * Tests the process-wide debug switch: while it is off, log writes nothing, and while it is on,
 * each call writes one System-level line with a fixed prefix, even for empty text.
 */
#include "KeluBrimble/KDDebug.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Turns the switch off when the test ends, even after a failed assertion, so the next test starts
// with it off.
struct SwitchRestorer {
    ~SwitchRestorer() { KDDebug::setEnabled(false); }
};

} // namespace

TEST(KDDebugSwitch, IsOffAtStartAndWritesNothingThen)
{
    kittest::LogCapture capture;
    EXPECT_FALSE(KDDebug::isEnabled());
    KDDebug::log("hidden");
    EXPECT_TRUE(capture.lines().empty());
}

TEST(KDDebugSwitch, WritesOneLinePerCallWhileOn)
{
    SwitchRestorer restore;
    kittest::LogCapture capture;
    KDDebug::setEnabled(true);
    EXPECT_TRUE(KDDebug::isEnabled());
    KDDebug::log("Promocontent will update");
    KDDebug::log("");
    KDDebug::setEnabled(false);
    KDDebug::log("after");

    EXPECT_EQ(capture.lines(), (std::vector<std::string> { "KeluBrimble.Native -> Promocontent will update", "KeluBrimble.Native -> " }));
    EXPECT_EQ(capture.levels(), (std::vector<core::LogLevel> { core::LogLevel::System, core::LogLevel::System }));
}
