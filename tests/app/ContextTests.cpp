// The platform context: a whole run of the app made and destroyed twice in one process.

#include "ZorbelLaunch.h"

#include "headless/HeadlessHost.h"
#include "headless/ScriptRunner.h"

#include "core/Context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string layTableScript()
{
    std::ifstream file(std::string(ZORBEL_SOURCE_DIR) + "/tests/scripts/lay-table.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The trace with what belongs to the installation and the machine rather than to the run left out:
// the vendor id made for each fresh data folder, and the connection type, which depends on when the
// system's network monitor first answers.
std::string withoutMachineFacts(std::string trace)
{
    static std::regex const facts(R"re(("distinct_id":|"Internet Connection Type":)"[^"]*")re");
    return std::regex_replace(trace, facts, "$1\"-\"");
}

// Launch, play, and the table laid by drags, in a context of its own; answers the trace.
std::string runOnce(std::string const& script)
{
    core::Context context;
    headless::HeadlessHost host;
    std::ostringstream errors;
    headless::ScriptRunner runner(host, [] { return zorbel::launchApp(); }, errors);
    EXPECT_EQ(runner.run(script), headless::ScriptRunner::Success) << errors.str();
    return withoutMachineFacts(host.trace().text());
}

} // namespace

// What the first run changed (the stored settings, the first cup, the instructions seen, the sounds
// loaded, the random draws) goes with its context, so the second run starts as the first did.
TEST(PlatformContext, TwoRunsInOneProcessLeaveTheSameTrace)
{
    auto const script = layTableScript();
    ASSERT_FALSE(script.empty()) << "the script tests/scripts/lay-table.txt is missing";
    auto const first = runOnce(script);
    EXPECT_NE(first.find("kGameStateChangeNewStateNotification object=GameState(3)"), std::string::npos)
        << "the party did not reach serving:\n" << first;
    auto const second = runOnce(script);
    EXPECT_EQ(first, second);
}
