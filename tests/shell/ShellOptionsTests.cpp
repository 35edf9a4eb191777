/*
 * Parses command lines through Shell::optionsFromArguments. --screen accepts phone (375 x 667) or
 * tablet (768 x 1024), both at scale 2, either as one argument or as two. An unknown or missing
 * screen name logs one System line and keeps the default screen.
 */
#include "shell/Shell.h"

#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a program name in front as argv[0] and points argv into the by-value copy of `arguments`,
// which stays alive for the whole call.
shell::ShellOptions optionsFrom(std::vector<std::string> arguments, shell::ShellOptions defaults = {})
{
    arguments.insert(arguments.begin(), "zorbel");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    return shell::Shell::optionsFromArguments(int(argv.size()), argv.data(), std::move(defaults));
}

} // namespace

TEST(ShellOptions, TheScreenOptionPicksATabletOrAPhone)
{
    struct Case {
        std::vector<std::string> arguments;
        double width, height;
        core::Idiom idiom;
    } const cases[] = {
        { { "--screen=phone" }, 375, 667, core::Idiom::Phone },
        { { "--screen", "phone", "--fullscreen" }, 375, 667, core::Idiom::Phone },
        { { "--screen=tablet" }, 768, 1024, core::Idiom::Tablet },
    };
    for (auto const& c : cases) {
        auto options = optionsFrom(c.arguments);
        ASSERT_TRUE(options.screen) << c.arguments[0];
        EXPECT_EQ(options.screen->size, (core::ScreenSize { c.width, c.height }));
        EXPECT_EQ(options.screen->scale, 2);
        EXPECT_EQ(options.screen->idiom, c.idiom);
    }
    // --fullscreen is still read when it follows a screen name given as a separate argument.
    EXPECT_TRUE(optionsFrom({ "--screen", "phone", "--fullscreen" }).fullscreen);
}

TEST(ShellOptions, AnUnknownScreenIsLoggedAndKeepsTheDefault)
{
    shell::ShellOptions defaults;
    defaults.screen = shell::ScreenChoice::named("phone");
    std::vector<std::string> lines;
    // Only System-level lines are kept, so other logging during parsing does not change the count
    // checked below.
    auto sink = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
        if (level == core::LogLevel::System)
            lines.push_back(line);
    });
    // An unknown name, an empty value after '=' and a flag with no value each keep the phone
    // default and log once.
    for (auto const& arguments : std::vector<std::vector<std::string>> { { "--screen=watch" }, { "--screen=" }, { "--screen" } }) {
        auto options = optionsFrom(arguments, defaults);
        ASSERT_TRUE(options.screen);
        EXPECT_EQ(options.screen->idiom, core::Idiom::Phone);
    }
    // With no arguments and no default the screen stays empty and nothing is logged, so the count
    // stays at three.
    EXPECT_FALSE(optionsFrom({}).screen);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("watch"), std::string::npos);
}
