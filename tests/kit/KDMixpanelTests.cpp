/*
 * Checks the usage-analytics facade KDMixpanel against the recording fixture from
 * KDAnalyticsTestSupport. Every call made before initializeMixpanelWithToken is refused with a
 * debug line, and a second start is ignored. After the start, events reach the "usage" client with
 * the super properties, the distinct ID and, for timed events, a duration. The file also checks
 * what the start writes to the system log when no search-ads service is installed, or when the
 * installed one offers no attribution details. Time passes only when a test advances m_driver.
 */
#include "KDAnalyticsTestSupport.h"
#include "KDSearchAdsTestClient.h"

using core::Value;

namespace {

constexpr char const* kProjectToken = "0123456789abcdef0123456789abcdef";

class KDMixpanelTest : public analyticstest::AnalyticsTest {
protected:
    // Makes the scripted service on the fixture's loop and sets it as the provider's answer. The
    // lambda holds its own shared copy, so the service lives on after this call. The returned
    // pointer lets a test read the recorded request times.
    std::shared_ptr<analyticstest::ScriptedSearchAds> installSearchAds()
    {
        auto searchAds = std::make_shared<analyticstest::ScriptedSearchAds>(m_loop);
        KDSearchAdsClient::setProvider([searchAds] { return searchAds; });
        return searchAds;
    }
};

TEST_F(KDMixpanelTest, RefusesEverythingBeforeTheStartWithADebugLine)
{
    KDDebug::setEnabled(true);
    KDMixpanel::trackEvent("App Started");
    KDMixpanel::trackEvent("App Started", { { "a", Value(1) } });
    KDMixpanel::timeEvent("App Opened");
    KDMixpanel::setDistinctID("someone");
    KDMixpanel::registerSuperProperties(Value::makeDictionary({ { "a", 1 } }));
    EXPECT_EQ(KDMixpanel::getDistinctID(), "");
    EXPECT_FALSE(KDMixpanel::isInitialized());

    // Seven calls give seven identical refusals: getDistinctID and isInitialized log the line too,
    // because both this count and the total line count are seven.
    EXPECT_EQ(countLogged("KeluBrimble.Native -> Mixpanel is not initialized."), 7u);
    EXPECT_EQ(m_lines.size(), 7u);
    EXPECT_TRUE(m_events.empty());
    EXPECT_FALSE(m_usage.isStarted());
}

TEST_F(KDMixpanelTest, StartsOnceAndForwardsToTheClient)
{
    auto searchAds = installSearchAds();
    KDDebug::setEnabled(true);
    KDMixpanel::initializeMixpanelWithToken(kProjectToken);
    KDMixpanel::initializeMixpanelWithToken(kProjectToken);

    EXPECT_TRUE(m_usage.isStarted());
    EXPECT_TRUE(KDMixpanel::isInitialized());
    EXPECT_EQ(countLogged("KeluBrimble.Native -> Mixpanel is already initialized"), 1u);
    EXPECT_EQ(searchAds->requestTimes().size(), 1u) << "the second start asks nothing";

    KDMixpanel::setDistinctID("ABC-123");
    EXPECT_EQ(KDMixpanel::getDistinctID(), "ABC-123");
    KDMixpanel::registerSuperProperties(Value::makeDictionary({ { "App Version", "3.2" } }));
    // A value that is not a dictionary is rejected with a log line and leaves the registered
    // properties untouched, as the check after it shows.
    KDMixpanel::registerSuperProperties(Value("not a dictionary"));
    EXPECT_TRUE(logged("KeluBrimble.Native -> Super properties are not in the valid json format"));
    EXPECT_EQ(m_usage.superProperties(), (Value::Dictionary { { "App Version", Value("3.2") } }));

    KDMixpanel::timeEvent("App Opened");
    EXPECT_TRUE(logged("KeluBrimble.Native -> Start event timer for App Opened"));
    // Two seconds pass on the driven clock between timeEvent and trackEvent, and that is the
    // duration the event is expected to carry.
    m_driver.advance(core::seconds(2));
    KDMixpanel::trackEvent("App Opened", { { "screen", Value("menu") } });
    EXPECT_TRUE(logged("KeluBrimble.Native -> Mixpanel - Track Event - Event='App Opened' Properties='{screen = \"menu\"}'"));
    KDMixpanel::trackEvent("App Closed");
    EXPECT_TRUE(logged("KeluBrimble.Native -> Mixpanel - Track Event - Event='App Closed'"));

    auto usageEvents = eventsOf("usage");
    ASSERT_EQ(usageEvents.size(), 2u);
    auto const& opened = usageEvents[0].properties;
    EXPECT_EQ(opened.at("screen"), Value("menu"));
    EXPECT_EQ(opened.at("App Version"), Value("3.2"));
    EXPECT_EQ(opened.at("distinct_id"), Value("ABC-123"));
    EXPECT_DOUBLE_EQ(opened.at("duration").realValue(), 2.0);
    EXPECT_EQ(usageEvents[1].name, "App Closed");
    // An event that has no timer running is sent without a "duration" key.
    EXPECT_EQ(usageEvents[1].properties.count("duration"), 0u);
}

TEST_F(KDMixpanelTest, WithoutASearchAdsServiceTheStartSaysSoInTheSystemLog)
{
    KDMixpanel::initializeMixpanelWithToken(kProjectToken);
    // Thirty seconds would let any retries run, yet the only line is the system-level notice, so a
    // start without a provider makes no request.
    m_driver.advance(core::seconds(30));
    EXPECT_EQ(m_lines, std::vector<std::string> { "ADClient Not Available" });
    EXPECT_EQ(m_levels, std::vector<core::LogLevel> { core::LogLevel::System });

    m_lines.clear();
    auto searchAds = installSearchAds();
    searchAds->setOffersAttributionDetails(false);
    // Calling the request directly, with a service that offers no details, logs one line and never
    // reaches requestAttributionDetails.
    KDMixpanel::requestSearchAdAttributionDetailsWithTimeBetweenRetries(5.0, 3, nullptr, nullptr);
    EXPECT_EQ(m_lines, std::vector<std::string> { "iOS 10 ADClient call does not exist" });
    EXPECT_TRUE(searchAds->requestTimes().empty());
}

} // namespace
