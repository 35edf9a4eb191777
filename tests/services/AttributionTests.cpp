#include "services/Attribution.h"

#include "core/Json.h"
#include "services/AnalyticsEvent.h"
#include "services/ServicesFixture.h"

using core::Value;
using services::Attribution;
using services::AttributionConfig;
using services::AttributionEnvironment;
using services::AttributionEvent;
using services::AttributionRecord;
using testing_services::readLines;

namespace {

struct RecordingDelegate : services::AttributionDelegate {
    std::vector<AttributionRecord> heard;
    void attributionChanged(AttributionRecord const& attribution) override { heard.push_back(attribution); }
};

class AttributionTest : public testing_services::ServicesTest {
protected:
    services::ClientOptions options()
    {
        services::ClientOptions result;
        result.dataDirectory = m_data.path();
        return result;
    }
};

TEST_F(AttributionTest, InjectedAttributionReachesTheDelegateLaterAndOnlyWhileItLives)
{
    Attribution attribution(options(), m_loop);
    auto delegate = std::make_shared<RecordingDelegate>();
    AttributionConfig config("app-token", AttributionEnvironment::Sandbox);
    config.setDelegate(delegate);
    attribution.start(config);

    AttributionRecord record;
    record.network = "Organic";
    attribution.injectAttribution(record);
    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_EQ(attribution.attribution(), record);
    settle();
    ASSERT_EQ(delegate->heard.size(), 1u);
    EXPECT_EQ(delegate->heard[0].network, "Organic");
    EXPECT_FALSE(delegate->heard[0].campaign);

    std::weak_ptr<RecordingDelegate> weak = delegate;
    attribution.injectAttribution(record);
    delegate.reset();
    settle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(AttributionTest, NothingIsReportedWithoutAnInjectedAttribution)
{
    Attribution attribution(options(), m_loop);
    auto delegate = std::make_shared<RecordingDelegate>();
    AttributionConfig config("", AttributionEnvironment::Production);
    config.setDelegate(delegate);
    attribution.start(config);
    advance(core::seconds(60));
    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_FALSE(attribution.attribution());
}

TEST_F(AttributionTest, TrackedEventsCarryTheirTokenAndAPurchaseItsRevenueAndCurrency)
{
    std::vector<services::AnalyticsEvent> seen;
    auto observer = services::AnalyticsObservers::add([&](services::AnalyticsEvent const& event) { seen.push_back(event); });
    {
        Attribution attribution(options(), m_loop);
        attribution.trackEvent(AttributionEvent("early")); // before start: dropped
        attribution.start(AttributionConfig("app-token-secret", AttributionEnvironment::Sandbox));
        attribution.trackEvent(AttributionEvent("abc123"));
        AttributionEvent purchase("buy42");
        purchase.setRevenue(2.99, "EUR");
        attribution.trackEvent(purchase);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].client, "attribution");
    EXPECT_EQ(seen[1].properties.at("revenue"), Value(2.99));
    EXPECT_EQ(seen[1].properties.at("currency"), Value("EUR"));

    auto lines = readLines(m_data.path() / "attribution.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    auto first = core::Json::parse(lines[0]).value();
    EXPECT_EQ(first.find("event_token")->textValue(), "abc123");
    EXPECT_EQ(first.find("environment")->textValue(), "sandbox");
    EXPECT_EQ(first.find("revenue"), nullptr);
    EXPECT_EQ(lines[1].find("app-token-secret"), std::string::npos);
}

TEST(AttributionEnvironmentNames, RoundTripAndRejectOtherTexts)
{
    EXPECT_STREQ(services::environmentName(AttributionEnvironment::Sandbox), "sandbox");
    EXPECT_STREQ(services::environmentName(AttributionEnvironment::Production), "production");
    EXPECT_EQ(services::environmentFromName("sandbox"), AttributionEnvironment::Sandbox);
    EXPECT_EQ(services::environmentFromName("production"), AttributionEnvironment::Production);
    EXPECT_FALSE(services::environmentFromName("Sandbox"));
}

} // namespace
