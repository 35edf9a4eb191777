/*
 * Tests remote config values and fetching. It checks how defaults and fetched text read as string,
 * number, flag and data, and which source each value reports. Without an endpoint,
 * fetchAndActivate completes later with the defaults. Entries fetched from a loopback server are
 * stored in the state file and reused after a restart until the minimum fetch interval passes. Bad
 * replies keep the active and stored values, and a destroyed config never calls back. Time moves
 * only through the fixture's manual clock, so advance decides whether the interval has passed.
 */
#include "services/RemoteConfig.h"

#include "net/LoopbackServer.h"
#include "services/ServicesFixture.h"

using core::Value;
using core::seconds;
using services::FetchAndActivateStatus;
using services::RemoteConfig;
using services::RemoteConfigSource;
using testing_net::LoopbackServer;

namespace {

// status stays empty until the completion runs; tests wait on it being set.
struct Fetched {
    std::optional<FetchAndActivateStatus> status;
    std::optional<std::string> error;
};

class RemoteConfigTest : public testing_services::ServicesTest {
protected:
    std::filesystem::path stateFile() const { return m_data.path() / "remote-config.state.json"; }

    // The lambda captures fetched by reference, so the Fetched must outlive any completion that
    // can still run.
    RemoteConfig::Completion record(Fetched& fetched)
    {
        return [&fetched](FetchAndActivateStatus status, std::optional<std::string> const& error) {
            fetched.status = status;
            fetched.error = error;
        };
    }
};

TEST_F(RemoteConfigTest, DefaultsAreTypedByTheirReadsAndMissingKeysAreStatic)
{
    // No endpoint: values come only from defaults or the state file.
    RemoteConfig config(std::nullopt, stateFile(), m_loop);
    config.setDefaults({
        { "flag", Value("TRUE") },
        { "word", Value("yes") },
        { "off", Value("false") },
        { "count", Value(12) },
        { "ratio", Value(0.25) },
        { "plistTrue", Value(true) },
        { "plistFalse", Value(false) },
        { "blob", Value(Value::Bytes { 'a', 'b' }) },
        { "when", Value(core::Date { 3 }) },
    });

    struct Case {
        char const* key;
        RemoteConfigSource source;
        std::string text;
        double number;
        bool flag;
    };
    // Text "TRUE" and "yes" read as true and "false" as false. 12 reads as true but 0.25 as false,
    // and booleans read as "1" and "0". Bytes read as their characters with number 0. A date
    // default behaves like a missing key: Static, empty text, zero and false.
    Case const cases[] = {
        { "flag", RemoteConfigSource::Default, "TRUE", 0, true },
        { "word", RemoteConfigSource::Default, "yes", 0, true },
        { "off", RemoteConfigSource::Default, "false", 0, false },
        { "count", RemoteConfigSource::Default, "12", 12, true },
        { "ratio", RemoteConfigSource::Default, "0.25", 0.25, false },
        { "plistTrue", RemoteConfigSource::Default, "1", 1, true },
        { "plistFalse", RemoteConfigSource::Default, "0", 0, false },
        { "blob", RemoteConfigSource::Default, "ab", 0, false },
        { "when", RemoteConfigSource::Static, "", 0, false },
        { "missing", RemoteConfigSource::Static, "", 0, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        auto value = config.value(c.key);
        EXPECT_EQ(value.source(), c.source);
        EXPECT_EQ(value.stringValue(), c.text);
        EXPECT_DOUBLE_EQ(value.numberValue(), c.number);
        EXPECT_EQ(value.boolValue(), c.flag);
    }
    // dataValue gives the bytes default back unchanged.
    EXPECT_EQ(config.value("blob").dataValue(), (Value::Bytes { 'a', 'b' }));
}

TEST_F(RemoteConfigTest, TextReadsAsNumberAndFlagTheWayStoredTextDoes)
{
    struct Case {
        char const* text;
        double number;
        bool flag;
    };
    // Numbers come from a leading numeric prefix after spaces ("  42abc" is 42, "1e3" is 1000),
    // while "inf" and words give 0. For flags, "t" and nonzero numbers read as true, and "0",
    // "nope" and empty text as false.
    Case const cases[] = {
        { "  42abc", 42, true }, { "-3.5", -3.5, true }, { "+7", 7, true }, { "007", 7, true }, { "0", 0, false },
        { "t", 0, true }, { "nope", 0, false }, { "", 0, false }, { "1e3", 1000, true }, { "inf", 0, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        services::RemoteConfigValue value(c.text, RemoteConfigSource::Remote);
        EXPECT_DOUBLE_EQ(value.numberValue(), c.number);
        EXPECT_EQ(value.boolValue(), c.flag);
    }
}

TEST_F(RemoteConfigTest, WithoutAnEndpointFetchActivatesTheDefaultsLaterWithSuccess)
{
    RemoteConfig config(std::nullopt, stateFile(), m_loop);
    config.setDefaults({ { "cross_promotion", Value("true") } });
    Fetched fetched;
    // The completion does not run inside the call; status is still empty until settle.
    config.fetchAndActivate(record(fetched));
    EXPECT_FALSE(fetched.status);
    settle();
    ASSERT_TRUE(fetched.status);
    // Success with pre-fetched data and no error, while the values keep their Default source.
    EXPECT_EQ(*fetched.status, FetchAndActivateStatus::UsingPreFetchedData);
    EXPECT_FALSE(fetched.error);
    EXPECT_EQ(config.value("cross_promotion").source(), RemoteConfigSource::Default);
}

TEST_F(RemoteConfigTest, FetchFromTheEndpointActivatesRemoteValuesKeptAcrossRestartsWithinTheInterval)
{
    LoopbackServer server;
    // "extra" is a JSON number, not text, and still reads as "7"; "other" is only a default and
    // stays Default.
    server.reply("/config", 200, R"({"entries":{"tile_delay":"2.5","enabled":"false","extra":7}})");
    {
        RemoteConfig config(server.address("config"), stateFile(), m_loop);
        config.setMinimumFetchInterval(seconds(3600));
        config.setDefaults({ { "enabled", Value("true") }, { "tile_delay", Value(1) }, { "other", Value("x") } });
        Fetched fetched;
        config.fetchAndActivate(record(fetched));
        ASSERT_TRUE(pumpUntil([&] { return fetched.status.has_value(); }));
        EXPECT_EQ(*fetched.status, FetchAndActivateStatus::FetchedFromRemote);
        EXPECT_EQ(config.value("enabled").source(), RemoteConfigSource::Remote);
        EXPECT_FALSE(config.value("enabled").boolValue());
        EXPECT_DOUBLE_EQ(config.value("tile_delay").numberValue(), 2.5);
        EXPECT_EQ(config.value("extra").stringValue(), "7");
        EXPECT_EQ(config.value("other").source(), RemoteConfigSource::Default);
    }
    // 600 s is inside the 3600 s interval, so the relaunched config reads the stored Remote values
    // before any fetch and its fetch makes no request.
    advance(seconds(600));
    RemoteConfig relaunched(server.address("config"), stateFile(), m_loop);
    relaunched.setMinimumFetchInterval(seconds(3600));
    EXPECT_EQ(relaunched.value("enabled").source(), RemoteConfigSource::Remote);
    Fetched again;
    relaunched.fetchAndActivate(record(again));
    ASSERT_TRUE(pumpUntil([&] { return again.status.has_value(); }));
    EXPECT_EQ(*again.status, FetchAndActivateStatus::UsingPreFetchedData);
    EXPECT_EQ(server.requests().size(), 1u);

    // Another 3600 s puts the clock 4200 s past the fetch, beyond the interval, so a second
    // request goes out.
    advance(seconds(3600));
    Fetched later;
    relaunched.fetchAndActivate(record(later));
    ASSERT_TRUE(pumpUntil([&] { return later.status.has_value(); }));
    EXPECT_EQ(*later.status, FetchAndActivateStatus::FetchedFromRemote);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(RemoteConfigTest, FailedFetchReportsTheErrorAndKeepsWhatWasActive)
{
    LoopbackServer server;
    server.reply("/config", 200, R"({"entries":{"enabled":"yes"}})");
    RemoteConfig config(server.address("config"), stateFile(), m_loop);
    // An interval of 0 makes every call fetch.
    config.setMinimumFetchInterval(seconds(0));
    Fetched first;
    config.fetchAndActivate(record(first));
    ASSERT_TRUE(pumpUntil([&] { return first.status.has_value(); }));

    // Rejected replies, in order: status 500, a top-level array, text that is not JSON, entries as
    // an array, no entries key, and entries as text. Each must give Error with a non-empty
    // message.
    for (auto [status, body] : { std::pair { 500, std::string("{}") }, std::pair { 200, std::string("[1,2]") }, std::pair { 200, std::string("nope") },
             std::pair { 200, std::string(R"({"entries":[1,2,3]})") }, std::pair { 200, std::string(R"({"values":{"enabled":"no"}})") },
             std::pair { 200, std::string(R"({"entries":"enabled=no"})") } }) {
        SCOPED_TRACE(body);
        server.reply("/config", status, body);
        Fetched failed;
        config.fetchAndActivate(record(failed));
        ASSERT_TRUE(pumpUntil([&] { return failed.status.has_value(); }));
        EXPECT_EQ(*failed.status, FetchAndActivateStatus::Error);
        EXPECT_TRUE(failed.error && !failed.error->empty());
        EXPECT_EQ(config.value("enabled").stringValue(), "yes");
        EXPECT_EQ(config.value("enabled").source(), RemoteConfigSource::Remote);
        // A new config over the same state file, with no fetch, still reads "yes".
        EXPECT_EQ(RemoteConfig(std::nullopt, stateFile(), m_loop).value("enabled").stringValue(), "yes") << "the stored values too";
    }
}

TEST_F(RemoteConfigTest, CompletionOfADestroyedConfigNeverRuns)
{
    bool called = false;
    {
        RemoteConfig config(std::nullopt, stateFile(), m_loop);
        // The completion is queued, then the config is destroyed before settle; called stays
        // false.
        config.fetchAndActivate([&](FetchAndActivateStatus, std::optional<std::string> const&) { called = true; });
    }
    settle();
    EXPECT_FALSE(called);
}

} // namespace
