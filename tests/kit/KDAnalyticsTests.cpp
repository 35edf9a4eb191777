/*
 * Tests KDAnalytics. trackEvent sends a usage copy of each event unchanged, but only after
 * initializeMixpanelWithToken, and then a cloud copy whose name and keys are made lowercase with
 * underscores and whose strings are cut to 100 characters. Attribution starts when the
 * finish-launching notification is posted, with its settings read from AdjustConfig.plist in the
 * bundle. Attribution results become usage super properties, and event and purchase tokens are
 * recorded under the "attribution" client. Once an analytics object is destroyed it no longer
 * reacts to notifications.
 */
#include "KDAnalyticsTestSupport.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDNotificationNames.h"

#include "core/NotificationCenter.h"
#include "services/Attribution.h"

using core::Value;

namespace {

constexpr char const* kProjectToken = "0123456789abcdef0123456789abcdef";

class KDAnalyticsTest : public analyticstest::AnalyticsTest {
protected:
    // Every analytics object made here shares the fixture's attribution and notification center.
    std::shared_ptr<KDAnalytics> makeAnalytics() { return std::make_shared<KDAnalytics>(m_attribution, bundle(), m_center); }
    void finishLaunching() { m_center.post(std::string(kApplicationDidFinishLaunchingNotification)); }

    core::NotificationCenter m_center;
    services::Attribution m_attribution { clientOptions(m_data.path()), m_loop };
};

TEST_F(KDAnalyticsTest, OneEventGoesToUsageAnalyticsAsItIsThenToTheCloudSanitised)
{
    installFirebase();
    KDMixpanel::initializeMixpanelWithToken(kProjectToken);
    auto analytics = makeAnalytics();
    std::string const longText(150, 'x');

    // The event name "[In App] - Theme Selected" becomes "in_app_theme_selected" and the key "Long
    // Text" becomes "long_text" in the cloud copy, and the 150-character value is cut to 100.
    analytics->trackEvent("[In App] - Theme Selected", { { "name", Value("Garden") }, { "Long Text", Value(longText) } });

    ASSERT_EQ(m_events.size(), 2u);
    EXPECT_EQ(m_events[0].client, "usage") << "usage analytics comes first";
    EXPECT_EQ(m_events[0].name, "[In App] - Theme Selected");
    EXPECT_EQ(m_events[0].properties.at("name"), Value("Garden"));
    EXPECT_EQ(m_events[0].properties.at("Long Text"), Value(longText));
    EXPECT_EQ(m_events[1].client, "cloud");
    EXPECT_EQ(m_events[1].name, "in_app_theme_selected");
    EXPECT_EQ(Value(m_events[1].properties), Value::makeDictionary({ { "name", "Garden" }, { "long_text", std::string(100, 'x') } }));

    analytics->trackEvent("App Closed");
    ASSERT_EQ(m_events.size(), 4u);
    EXPECT_EQ(m_events[2].client, "usage");
    EXPECT_EQ(m_events[2].name, "App Closed");
    EXPECT_EQ(m_events[3].name, "app_closed");
    EXPECT_TRUE(m_events[3].properties.empty());
}

TEST_F(KDAnalyticsTest, BeforeUsageAnalyticsStartsOnlyTheCloudCopyGoesOut)
{
    installFirebase();
    auto analytics = makeAnalytics();
    // Without initializeMixpanelWithToken no usage event is sent. A name made only of punctuation
    // sanitises to the empty string.
    analytics->trackEvent("!!!", { { "name", Value("x") } });

    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].client, "cloud");
    EXPECT_EQ(m_events[0].name, "") << "a name of only punctuation reaches the cloud empty";
}

TEST_F(KDAnalyticsTest, StartsAttributionWhenTheAppHasFinishedLaunching)
{
    struct Case {
        std::optional<Value> config; // none: no "AdjustConfig" at all
        std::string token;
        services::AttributionEnvironment environment;
    };
    // A missing AdjustToken gives an empty token. Sandbox is chosen only when AdjustDebug is true,
    // so a missing key or a missing file means Production.
    Case const cases[] = {
        { Value::makeDictionary({ { "AdjustToken", "abc123" }, { "AdjustDebug", true } }), "abc123", services::AttributionEnvironment::Sandbox },
        { Value::makeDictionary({ { "AdjustToken", "abc123" }, { "AdjustDebug", false } }), "abc123", services::AttributionEnvironment::Production },
        { Value::makeDictionary({ { "AdjustToken", "abc123" } }), "abc123", services::AttributionEnvironment::Production },
        { Value::makeDictionary({ { "AdjustDebug", true } }), "", services::AttributionEnvironment::Sandbox },
        { std::nullopt, "", services::AttributionEnvironment::Production },
    };
    for (auto const& [config, token, environment] : cases) {
        // The file is removed each round so one case's config does not carry into the next.
        // Removing a file that is not there simply returns false.
        std::filesystem::remove(m_resources.path() / "AdjustConfig.plist");
        if (config)
            m_resources.writePlist("AdjustConfig.plist", *config);
        // A fresh Attribution for each case makes sure isStarted begins false.
        services::Attribution attribution(clientOptions(m_data.path()), m_loop);
        auto analytics = std::make_shared<KDAnalytics>(attribution, bundle(), m_center);
        EXPECT_FALSE(attribution.isStarted());

        m_lines.clear();
        m_levels.clear();
        finishLaunching();

        ASSERT_TRUE(attribution.isStarted());
        EXPECT_EQ(attribution.config()->appToken(), token);
        EXPECT_EQ(attribution.config()->environment(), environment) << token;
        // The config holds the analytics object as a weak delegate.
        EXPECT_EQ(attribution.config()->delegate().lock().get(), analytics.get());
        // Exactly one line is logged, at System level, because m_lines was cleared just before the
        // notification.
        ASSERT_EQ(m_lines, std::vector<std::string> { "KDAnalytics -> applicationDidFinishLaunching" });
        EXPECT_EQ(m_levels.back(), core::LogLevel::System);
    }
}

TEST_F(KDAnalyticsTest, AttributionBecomesSuperPropertiesOfLaterEvents)
{
    installFirebase();
    KDMixpanel::initializeMixpanelWithToken(kProjectToken);
    auto analytics = makeAnalytics();
    finishLaunching();

    m_attribution.injectAttribution({ .adGroup = std::nullopt, .campaign = std::nullopt, .creative = std::nullopt, .network = "Organic" });
    // settle runs the loop so the attribution result reaches the usage client.
    m_driver.settle();
    EXPECT_EQ(m_usage.superProperties(), (Value::Dictionary { { "[Adjust]-Network", Value("Organic") } }));

    m_attribution.injectAttribution({ .adGroup = "g", .campaign = "c", .creative = "cr", .network = "n" });
    m_driver.settle();
    EXPECT_EQ(m_usage.superProperties(), (Value::Dictionary {
        { "[Adjust]-Adgroup", Value("g") },
        { "[Adjust]-Campaign", Value("c") },
        { "[Adjust]-Creative", Value("cr") },
        { "[Adjust]-Network", Value("n") },
    }));

    analytics->trackEvent("App Started");
    auto usageEvents = eventsOf("usage");
    ASSERT_EQ(usageEvents.size(), 1u);
    EXPECT_EQ(usageEvents[0].properties.at("[Adjust]-Campaign"), Value("c"));
    // Super properties go only into the usage copy, never into the cloud copy.
    EXPECT_EQ(eventsOf("cloud").at(0).properties.count("adjust_campaign"), 0u) << "super properties are usage analytics' own";
}

TEST_F(KDAnalyticsTest, TracksAttributionEventsAndPurchases)
{
    // A token file is written so attribution starts. revenue and currency appear only on the
    // purchase event.
    m_resources.writePlist("AdjustConfig.plist", Value::makeDictionary({ { "AdjustToken", "abc123" } }));
    auto analytics = makeAnalytics();
    finishLaunching();

    analytics->trackAdjustEvent("ev1");
    analytics->trackPurchaseEvent("ev2", 1.99, "EUR");

    auto tracked = eventsOf("attribution");
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(tracked[0].properties.at("event_token"), Value("ev1"));
    EXPECT_EQ(tracked[0].properties.count("revenue"), 0u);
    EXPECT_EQ(tracked[1].properties.at("event_token"), Value("ev2"));
    EXPECT_EQ(tracked[1].properties.at("revenue"), Value(1.99));
    EXPECT_EQ(tracked[1].properties.at("currency"), Value("EUR"));
}

TEST_F(KDAnalyticsTest, StopsObservingWhenDestroyed)
{
    // The object is destroyed before the notification is posted, so attribution never starts and
    // nothing is logged.
    makeAnalytics().reset();
    finishLaunching();
    EXPECT_FALSE(m_attribution.isStarted());
    EXPECT_TRUE(m_lines.empty());
}

} // namespace
