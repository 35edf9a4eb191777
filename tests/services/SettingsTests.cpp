/*
 * Tests four pieces. Settings load from a bundled and a user property list, with the user file
 * overriding key by key, and the shared settings can be replaced. Plain http service addresses are
 * allowed only on loopback. The state file writes and reads its values. A settings file that is
 * not a dictionary, or is not a regular file, is skipped with a log line naming it. Tests that
 * check logging turn system output to standard error off, collect lines through a sink, and turn
 * it back on afterwards.
 */
#include "services/Settings.h"

#include "core/Log.h"
#include "core/PropertyList.h"
#include "services/ServiceAddress.h"
#include "services/ServicesFixture.h"
#include "services/StateFile.h"

#include "support/NamedPipe.h"

#include <fstream>

using core::Value;
using services::Settings;

namespace {

// Creates the parent folders first because the test paths sit in subfolders that do not exist yet.
void writePlist(std::filesystem::path const& file, Value const& value)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << core::PropertyList::toXML(value);
}

TEST(Settings, UserFileOverridesTheBundledOneKeyByKey)
{
    testing_services::TemporaryFolder folder;
    auto bundled = folder.path() / "resources" / "Settings.plist";
    auto user = folder.path() / "config" / "Settings.plist";
    writePlist(bundled, Value::makeDictionary({ { "UsageAnalyticsCollector", "https://a.example/c" }, { "Token", "abc" } }));
    writePlist(user, Value::makeDictionary({ { "UsageAnalyticsCollector", "http://127.0.0.1:9/c" }, { "Empty", "" } }));

    // The user value wins for the shared key and the bundled-only "Token" comes through. Empty
    // text reads as absent, like a missing key, and a missing user file leaves the bundled values.
    auto settings = Settings::load(bundled, user);
    EXPECT_EQ(settings.text("UsageAnalyticsCollector"), "http://127.0.0.1:9/c");
    EXPECT_EQ(settings.text("Token"), "abc");
    EXPECT_FALSE(settings.text("Empty"));
    EXPECT_FALSE(settings.text("Missing"));
    EXPECT_EQ(Settings::load(bundled, folder.path() / "none.plist").text("UsageAnalyticsCollector"), "https://a.example/c");
}

TEST(Settings, FileThatIsNotADictionaryIsIgnoredWithALogLine)
{
    testing_services::TemporaryFolder folder;
    auto bundled = folder.path() / "Settings.plist";
    auto user = folder.path() / "user.plist";
    writePlist(bundled, Value::makeDictionary({ { "Host", "https://h.example/api/" } }));
    writePlist(user, Value::makeArray({ "x" }));

    core::Log::setSystemToStandardError(false);
    std::vector<std::string> logged;
    auto sink = core::Log::addSink([&](core::LogLevel, std::string const& line) { logged.push_back(line); });
    auto settings = Settings::load(bundled, user);
    core::Log::setSystemToStandardError(true);

    EXPECT_EQ(settings.text("Host"), "https://h.example/api/");
    // Exactly one log line, naming the user file, while the bundled Host is still read.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("user.plist"), std::string::npos);
}

// A named pipe in place of the user's settings or of a state file: ignored at once, with a line.
TEST(Settings, ANamedPipeInPlaceOfASettingsOrStateFileIsIgnoredWithoutWaiting)
{
    testing_services::TemporaryFolder folder;
    auto bundled = folder.path() / "Settings.plist";
    writePlist(bundled, Value::makeDictionary({ { "Host", "https://h.example/api/" } }));
    auto pipe = folder.path() / "user.plist";

    core::Log::setSystemToStandardError(false);
    std::vector<std::string> logged;
    auto sink = core::Log::addSink([&](core::LogLevel, std::string const& line) { logged.push_back(line); });
    // Both the settings load and a state file read on the pipe path must return; the pipe is
    // removed between the two runs so the second starts with nothing at that path.
    EXPECT_TRUE(testsupport::returnsOnNamedPipe(pipe, [&] { EXPECT_EQ(Settings::load(bundled, pipe).text("Host"), "https://h.example/api/"); }));
    std::filesystem::remove(pipe);
    EXPECT_TRUE(testsupport::returnsOnNamedPipe(pipe, [&] { EXPECT_TRUE(services::StateFile(pipe).read().empty()); }));
    core::Log::setSystemToStandardError(true);

    // One line per ignored file, each with the full path and the reason text.
    ASSERT_EQ(logged.size(), 2u);
    for (auto const& line : logged)
        EXPECT_NE(line.find(pipe.string() + " is ignored: not a regular file"), std::string::npos) << line;
}

TEST(Settings, SharedSettingsCanBeReplaced)
{
    // setShared replaces the process-wide settings; the test ends by setting an empty Settings, so
    // the endpoint is absent afterwards.
    Settings::setShared(Settings({ { "RemoteConfigEndpoint", Value("https://rc.example/") } }));
    EXPECT_EQ(Settings::shared().text("RemoteConfigEndpoint"), "https://rc.example/");
    Settings::setShared(Settings());
    EXPECT_FALSE(Settings::shared().text("RemoteConfigEndpoint"));
}

TEST(ServiceAddress, HttpsAnywhereAndPlainHttpOnlyOnLoopback)
{
    struct Case {
        char const* address;
        bool allowed;
    };
    // https is allowed with any letter case in the scheme. http is allowed only for 127.x.x.x,
    // localhost and [::1]. A lookalike host, a private 10.x address, other schemes, an empty host
    // and non-addresses are refused.
    Case const cases[] = {
        { "https://collector.example/batch", true },
        { "HTTPS://collector.example/", true },
        { "http://127.0.0.1:8080/c", true },
        { "http://127.1.2.3/c", true },
        { "http://localhost:1/", true },
        { "http://[::1]:80/", true },
        { "http://collector.example/", false },
        { "http://127.0.0.1.example/", false },
        { "http://10.0.0.1/", false },
        { "ftp://127.0.0.1/", false },
        { "file:///tmp/x", false },
        { "https://", false },
        { "", false },
        { "not an address", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(services::isAllowedServiceAddress(c.address), c.allowed) << c.address;
}

TEST(StateFile, WritesAtomicallyAndReadsBrokenFilesAsEmpty)
{
    testing_services::TemporaryFolder folder;
    services::StateFile state(folder.path() / "deep" / "state.json");
    EXPECT_TRUE(state.read().empty());
    // write creates the missing "deep" folder and, on success, leaves no state.json.tmp behind.
    ASSERT_TRUE(state.write({ { "distinct_id", Value("abc") } }));
    EXPECT_EQ(state.read().at("distinct_id"), Value("abc"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "deep" / "state.json.tmp"));

    // Truncated JSON reads as empty; standard-error output is off during the read because it logs.
    std::ofstream(state.file()) << "{\"broken\":";
    core::Log::setSystemToStandardError(false);
    EXPECT_TRUE(state.read().empty());
    core::Log::setSystemToStandardError(true);
}

} // namespace
