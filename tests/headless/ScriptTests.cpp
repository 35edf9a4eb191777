/*
 * Tests Script::parse, which turns a text of one command per line into ScriptCommand records or
 * fills in an Error that names the line. On any error the command list comes back empty, even when
 * earlier lines were valid. Comment lines and blank lines produce no command but still count
 * toward line numbers. screen must come first, and defaults must come before the first input,
 * while random and seed may also follow an advance.
 */
#include "headless/Script.h"

#include <gtest/gtest.h>

using headless::Script;
using K = headless::ScriptCommand::Kind;

TEST(Script, ParsesEveryCommandWithItsValues)
{
    std::optional<Script::Error> error;
    // These 23 lines yield 21 commands because the comment and the blank line are dropped. The
    // last line ends in \r\n, and its text comes back without the \r.
    auto script = Script::parse("# a comment\n"
                                "screen 375 667 scale 2 phone\n"
                                "random 1 4294967295\n"
                                "seed 42\n"
                                "defaults FirstLaunch false\n"
                                "defaults Name Mia  Rose\n"
                                "\n"
                                "advance 1.5\n"
                                "frames 3\n"
                                "down 1 10 20\n"
                                "move 1 11.5 21\n"
                                "up 1 12 22\n"
                                "cancel 2\n"
                                "tap 5 6\n"
                                "drag 1 2 3 4 0.5\n"
                                "tilt -0.5 0.25\n"
                                "lifecycle background\n"
                                "lifecycle foreground\n"
                                "type hello  world\n"
                                "dump\n"
                                "dump tree.txt\n"
                                "snapshot screen.png\n"
                                "expect-trace notification Ready\r\n",
        error);
    ASSERT_FALSE(error) << error->message;
    auto const& c = script.commands;
    ASSERT_EQ(c.size(), 21u);
    EXPECT_EQ(c[0].kind, K::Screen);
    // screen keeps width and height as numbers, the scale in its own field, and "phone" as a flag.
    EXPECT_EQ(c[0].numbers, (std::vector<double> { 375, 667 }));
    EXPECT_EQ(c[0].scale, 2);
    EXPECT_TRUE(c[0].phone);
    // random accepts values up to the 32-bit maximum; 4294967296 is rejected in the next test.
    EXPECT_EQ(c[1].integers, (std::vector<std::uint64_t> { 1, 4294967295u }));
    EXPECT_EQ(c[2].integers, (std::vector<std::uint64_t> { 42 }));
    EXPECT_EQ(c[3].text, "FirstLaunch");
    EXPECT_EQ(c[3].value, "false");
    // The defaults value is the rest of the line after the key, inner double space included.
    EXPECT_EQ(c[4].value, "Mia  Rose");
    EXPECT_EQ(c[5].kind, K::Advance);
    EXPECT_EQ(c[5].numbers[0], 1.5);
    EXPECT_EQ(c[5].line, 8);
    EXPECT_EQ(c[7].kind, K::Down);
    EXPECT_EQ(c[7].integers[0], 1u);
    EXPECT_EQ(c[8].numbers, (std::vector<double> { 11.5, 21 }));
    EXPECT_EQ(c[10].kind, K::Cancel);
    EXPECT_EQ(c[12].numbers, (std::vector<double> { 1, 2, 3, 4, 0.5 }));
    EXPECT_EQ(c[13].numbers, (std::vector<double> { -0.5, 0.25 }));
    EXPECT_EQ(c[14].kind, K::Background);
    EXPECT_EQ(c[15].kind, K::Foreground);
    EXPECT_EQ(c[16].text, "hello  world");
    // dump with no file name gives empty text.
    EXPECT_EQ(c[17].text, "");
    EXPECT_EQ(c[18].text, "tree.txt");
    EXPECT_EQ(c[19].kind, K::Snapshot);
    EXPECT_EQ(c[20].text, "notification Ready");
}

TEST(Script, RejectsBadLinesNamingTheLine)
{
    struct Case {
        char const* script;
        int line;
        char const* says;
    } const cases[] = {
        { "advance 1\nscreen 100 100\n", 2, "before anything else" },
        { "screen 0 100\n", 1, "positive" },
        { "screen 100 100 retina\n", 1, "unknown screen option" },
        { "tap 1\n", 1, "takes 2 values" },
        { "\n# fine\ntap x 1\n", 3, "not a number" },
        { "down -1 1 1\n", 1, "finger id" },
        { "random 4294967296\n", 1, "32-bit" },
        { "advance -1\n", 1, "back" },
        { "frames 1.5\n", 1, "whole number" },
        { "tap 1 1\ndefaults A 1\n", 2, "before the app launches" },
        { "lifecycle sideways\n", 1, "background" },
        { "snapshot\n", 1, "file name" },
        { "expect-trace\n", 1, "text to look for" },
        { "jump 1\n", 1, "unknown command 'jump'" },
        { "tilt nan 0\n", 1, "not a number" },
    };
    for (auto const& c : cases) {
        std::optional<Script::Error> error;
        auto script = Script::parse(c.script, error);
        ASSERT_TRUE(error) << c.script;
        EXPECT_EQ(error->line, c.line) << c.script;
        EXPECT_NE(error->message.find(c.says), std::string::npos) << c.script << " -> " << error->message;
        EXPECT_TRUE(script.commands.empty());
    }
}

TEST(Script, SettingsMayFollowEachOtherBeforeLaunch)
{
    std::optional<Script::Error> error;
    // All eight lines are accepted, with random and seed appearing after advance.
    auto script = Script::parse("screen 10 10\nrandom 1\ndefaults A 1\nseed 2\ndefaults B x\nadvance 1\nrandom 3\nseed 4\n", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(script.commands.size(), 8u);
}
