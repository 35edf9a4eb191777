/*
 * Tests the usage analytics client. Nothing is recorded until start is given a token. Super
 * properties are merged under each event's own properties, and timeEvent sets the duration of the
 * next track with that name. Events go in batches to an allowed collector, or otherwise to a local
 * JSON-lines log without the token. The distinct id persists in the data folder, and observers see
 * each recorded event. The 10 s flush interval fires only when advance moves the manual clock past
 * it, while pumpUntil runs GLib so loopback HTTP requests complete.
 */
#include "services/UsageAnalytics.h"

#include "core/Json.h"
#include "core/Log.h"
#include "net/LoopbackServer.h"
#include "services/AnalyticsEvent.h"
#include "services/ServicesFixture.h"

#include <algorithm>

using core::Value;
using core::seconds;
using services::ClientOptions;
using services::UsageAnalytics;
using testing_net::LoopbackServer;
using testing_services::readLines;

namespace {

class UsageAnalyticsTest : public testing_services::ServicesTest {
protected:
    // A 10 s flush interval and batches of 50 mean most tests send only after advance or an
    // explicit flush.
    ClientOptions options(std::optional<std::string> collector = std::nullopt)
    {
        ClientOptions result;
        result.collector = std::move(collector);
        result.dataDirectory = m_data.path();
        result.flushInterval = seconds(10);
        result.batchSize = 50;
        return result;
    }
    std::filesystem::path logFile() const { return m_data.path() / "usage-analytics.jsonl"; }

    // A body that does not parse becomes an empty Value, so indexes still match the server's
    // requests.
    std::vector<Value> batchesReceived(LoopbackServer const& server)
    {
        std::vector<Value> batches;
        for (auto const& request : server.requests())
            batches.push_back(core::Json::parse(request.body).value_or(Value()));
        return batches;
    }
};

TEST_F(UsageAnalyticsTest, BatchReachesTheCollectorWithTokenSuperPropertiesAndTimedDuration)
{
    LoopbackServer collector;
    collector.reply("/collect/usage", 200, "1", "text/plain");
    UsageAnalytics analytics(options(collector.address("collect/usage")), m_loop);
    analytics.start("0123456789abcdef0123456789abcdef");
    analytics.registerSuperProperties({ { "App Version", Value("1.2") }, { "Installed Apps", Value::makeArray() } });
    // The second registration merges into the first: App Version becomes 1.3, Installed Apps stays
    // and the new key is added.
    analytics.registerSuperProperties({ { "[Adjust]-Network", Value("Organic") }, { "App Version", Value("1.3") } });

    analytics.timeEvent("App Closed");
    // 2.5 s on the manual clock gives the timed event a duration of 2.5 and a time of start plus
    // 2.5.
    advance(seconds(2.5));
    analytics.track("App Closed", { { "reason", Value("home") } });
    analytics.track("App Started");

    // Nothing goes before the flush interval.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(collector.requests().empty());
    advance(seconds(10));
    // Waits until the single request has arrived and the queue is empty.
    ASSERT_TRUE(pumpUntil([&] { return collector.requests().size() == 1 && analytics.delivery()->pending() == 0; }));

    auto batch = batchesReceived(collector).at(0);
    EXPECT_EQ(collector.requests()[0].method, "POST");
    EXPECT_EQ(collector.requests()[0].contentType, "application/json");
    EXPECT_EQ(batch.find("token")->textValue(), "0123456789abcdef0123456789abcdef");
    auto const& events = *batch.find("events")->array();
    ASSERT_EQ(events.size(), 2u);

    EXPECT_EQ(events[0].find("event")->textValue(), "App Closed");
    auto const& closed = *events[0].find("properties");
    EXPECT_EQ(closed.find("reason")->textValue(), "home");
    EXPECT_EQ(closed.find("App Version")->textValue(), "1.3");
    EXPECT_EQ(closed.find("[Adjust]-Network")->textValue(), "Organic");
    EXPECT_TRUE(closed.find("Installed Apps")->isArray());
    EXPECT_DOUBLE_EQ(closed.find("duration")->realValue(), 2.5);
    // time is in Unix seconds, so it is the fixture's start converted from reference-date seconds
    // plus 2.5.
    EXPECT_DOUBLE_EQ(closed.find("time")->realValue(), testing_services::kStartUnixSeconds + 2.5);
    EXPECT_EQ(closed.find("distinct_id")->textValue(), analytics.distinctId());
    EXPECT_EQ(closed.find("token"), nullptr);

    auto const& started = *events[1].find("properties");
    // App Started was never timed, so it has no duration.
    EXPECT_EQ(started.find("duration"), nullptr);
    EXPECT_EQ(started.find("App Version")->textValue(), "1.3");
    // With a collector that accepts, nothing is written to the log file.
    EXPECT_FALSE(std::filesystem::exists(logFile()));
}

TEST_F(UsageAnalyticsTest, TimerIsUsedOnceAndEventPropertiesWinOverSuperProperties)
{
    UsageAnalytics analytics(options(), m_loop);
    analytics.start("token");
    analytics.registerSuperProperties({ { "screen", Value("menu") } });
    analytics.timeEvent("Play");
    advance(seconds(1));
    // Restarting at t = 1 makes the duration 3, not 4; the second track of Play has none because
    // the timer is used once.
    analytics.timeEvent("Play"); // restarts
    advance(seconds(3));
    analytics.track("Play", { { "screen", Value("table") } });
    analytics.track("Play");

    auto lines = readLines(logFile());
    ASSERT_EQ(lines.size(), 2u);
    auto first = core::Json::parse(lines[0]).value();
    auto second = core::Json::parse(lines[1]).value();
    EXPECT_DOUBLE_EQ(first.valueForKeyPath("properties.duration")->realValue(), 3.0);
    // The event's own screen "table" overrides the super property only for that event; the next
    // event shows "menu" again.
    EXPECT_EQ(first.valueForKeyPath("properties.screen")->textValue(), "table");
    EXPECT_EQ(second.valueForKeyPath("properties.duration"), nullptr);
    EXPECT_EQ(second.valueForKeyPath("properties.screen")->textValue(), "menu");
}

TEST_F(UsageAnalyticsTest, WithoutACollectorEventsAreAppendedToTheJsonLinesLogWithoutTheToken)
{
    {
        UsageAnalytics analytics(options(), m_loop);
        analytics.start("secret-project-token");
        analytics.track("Lock Screen - Impression");
        analytics.track("[In App] - Theme Selected", { { "name", Value("tea") }, { "when", Value(core::Date { 0 }) } });
    }
    {
        // A second client over the same folder appends, so the file holds three lines in order.
        UsageAnalytics analytics(options(), m_loop);
        analytics.start("secret-project-token");
        analytics.track("App Opened");
    }
    auto lines = readLines(logFile());
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> names;
    for (auto const& line : lines) {
        // No line contains the token given to start.
        EXPECT_EQ(line.find("secret-project-token"), std::string::npos);
        auto event = core::Json::parse(line);
        ASSERT_TRUE(event && event->isDictionary()) << line;
        names.push_back(event->find("event")->textValue());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Lock Screen - Impression", "[In App] - Theme Selected", "App Opened" }));
    auto second = core::Json::parse(lines[1]).value();
    // A date property is written as ISO text; Date 0 becomes 2001-01-01T00:00:00.000Z.
    EXPECT_EQ(second.valueForKeyPath("properties.when")->textValue(), "2001-01-01T00:00:00.000Z");
}

TEST_F(UsageAnalyticsTest, IdentityIsMadeOnceAndPersistsAcrossRestarts)
{
    std::string made;
    {
        UsageAnalytics analytics(options(), m_loop);
        // Empty before start; start makes an id of at least 16 characters.
        EXPECT_EQ(analytics.distinctId(), "");
        analytics.start("token");
        made = analytics.distinctId();
        EXPECT_GE(made.size(), 16u);
    }
    {
        UsageAnalytics analytics(options(), m_loop);
        analytics.start("token");
        EXPECT_EQ(analytics.distinctId(), made);
        // setDistinctId is stored, and the next client reads it even before start and puts it on
        // events as distinct_id.
        analytics.setDistinctId("vendor-1234");
    }
    UsageAnalytics analytics(options(), m_loop);
    EXPECT_EQ(analytics.distinctId(), "vendor-1234");
    analytics.start("token");
    analytics.track("App Started");
    auto event = core::Json::parse(readLines(logFile()).at(0)).value();
    EXPECT_EQ(event.valueForKeyPath("properties.distinct_id")->textValue(), "vendor-1234");
}

TEST_F(UsageAnalyticsTest, NothingIsRecordedBeforeStart)
{
    std::vector<std::string> seen;
    auto observer = services::AnalyticsObservers::add([&](services::AnalyticsEvent const& event) { seen.push_back(event.name); });
    UsageAnalytics analytics(options(), m_loop);
    // Every call before start is ignored: no observer call, no log file, no super properties and
    // no distinct id.
    analytics.registerSuperProperties({ { "a", Value(1) } });
    analytics.timeEvent("x");
    analytics.setDistinctId("someone");
    analytics.track("x");
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(std::filesystem::exists(logFile()));
    EXPECT_TRUE(analytics.superProperties().empty());
    EXPECT_EQ(analytics.distinctId(), "");

    analytics.start("token");
    // A second start keeps the first one; x is then recorded exactly once.
    analytics.start("other"); // only logs
    analytics.track("x");
    EXPECT_EQ(seen, (std::vector<std::string> { "x" }));
}

TEST_F(UsageAnalyticsTest, ObserversSeeEachEventAsRecorded)
{
    std::vector<services::AnalyticsEvent> seen;
    auto observer = services::AnalyticsObservers::add([&](services::AnalyticsEvent const& event) { seen.push_back(event); });
    UsageAnalytics analytics(options(), m_loop);
    analytics.start("token");
    analytics.registerSuperProperties({ { "X-Promo SDK Version", Value("2.0.1") } });
    analytics.track("App Started", { { "n", Value(1) } });
    // Resetting the observer handle stops further calls, so "Not seen" never arrives.
    observer.reset();
    analytics.track("Not seen");

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].client, "usage");
    EXPECT_EQ(seen[0].name, "App Started");
    EXPECT_EQ(seen[0].properties.at("n"), Value(1));
    EXPECT_EQ(seen[0].properties.at("X-Promo SDK Version"), Value("2.0.1"));
    // Observers get client "usage", the event properties merged with super properties, and no
    // token.
    EXPECT_EQ(seen[0].properties.count("token"), 0u);
}

TEST_F(UsageAnalyticsTest, BatchThatFailsIsKeptAndSentAgainInOrder)
{
    LoopbackServer collector;
    int calls = 0;
    // The first call is answered 503 and every later one 200.
    collector.route("/c", [&](LoopbackServer::Request const&) {
        return LoopbackServer::Reply { ++calls == 1 ? 503 : 200, "", "text/plain", false };
    });
    core::Log::setSystemToStandardError(false);
    std::vector<std::string> logged;
    auto sink = core::Log::addSink([&](core::LogLevel, std::string const& line) { logged.push_back(line); });

    UsageAnalytics analytics(options(collector.address("c")), m_loop);
    analytics.start("token");
    analytics.track("one");
    analytics.flush();
    // The batch goes back to the queue when its failure is handled, which the log line says.
    auto const failureHandled = [&] {
        return std::any_of(logged.begin(), logged.end(), [](std::string const& line) { return line.find("was not accepted") != std::string::npos; });
    };
    // Waits for the log line that says the failure was handled; only then is the batch back in the
    // queue, so pending is 1.
    ASSERT_TRUE(pumpUntil([&] { return calls == 1 && failureHandled(); }));
    EXPECT_EQ(analytics.delivery()->pending(), 1u);
    EXPECT_EQ(collector.requests().size(), 1u);
    analytics.track("two");
    advance(seconds(10));
    // After advance, the retry carries the failed event and the new one together, oldest first.
    ASSERT_TRUE(pumpUntil([&] { return calls == 2 && analytics.delivery()->pending() == 0; }));
    core::Log::setSystemToStandardError(true);

    auto retry = core::Json::parse(collector.requests().at(1).body).value();
    auto const& events = *retry.find("events")->array();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].find("event")->textValue(), "one");
    EXPECT_EQ(events[1].find("event")->textValue(), "two");
    ASSERT_FALSE(logged.empty());
    // No log line may contain the collector address.
    for (auto const& line : logged)
        EXPECT_EQ(line.find(collector.address()), std::string::npos) << line;
}

TEST_F(UsageAnalyticsTest, FullBatchGoesAtOnceAndUnsentEventsAreKeptInTheLogWhenTheClientGoes)
{
    LoopbackServer collector;
    collector.route("/c", [](LoopbackServer::Request const&) { return LoopbackServer::Reply { 200, "", "text/plain", true }; });
    {
        auto opts = options(collector.address("c"));
        // With batches of 2, tracking a and b sends a request without any advance; c stays queued.
        opts.batchSize = 2;
        UsageAnalytics analytics(opts, m_loop);
        analytics.start("token");
        analytics.track("a");
        analytics.track("b");
        analytics.track("c");
        ASSERT_TRUE(pumpUntil([&] { return collector.requests().size() == 1; }));
        EXPECT_EQ(core::Json::parse(collector.requests()[0].body)->find("events")->size(), 2u);
    }
    // After the client's block ends the log holds three lines, a first and c last, even though the
    // first request reached the server.
    auto lines = readLines(logFile());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"a\""), std::string::npos);
    EXPECT_NE(lines[2].find("\"c\""), std::string::npos);
}

TEST_F(UsageAnalyticsTest, CollectorThatIsNeitherHttpsNorLoopbackIsRefusedAndEventsGoToTheLog)
{
    core::Log::setSystemToStandardError(false);
    // Plain http on a non-loopback host, ftp and a non-address are each refused at start, so
    // events go to the log.
    for (std::string address : { "http://collector.invalid/usage", "ftp://127.0.0.1/", "not an address" }) {
        SCOPED_TRACE(address);
        UsageAnalytics analytics(options(address), m_loop);
        analytics.start("token");
        EXPECT_FALSE(analytics.delivery()->sendsToCollector());
    }
    core::Log::setSystemToStandardError(true);
    // An https address is accepted by start even though no server answers here.
    UsageAnalytics analytics(options("https://collector.invalid/usage"), m_loop);
    analytics.start("token");
    EXPECT_TRUE(analytics.delivery()->sendsToCollector());
}

} // namespace
