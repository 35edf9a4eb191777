/*
 * Tests KDFirebase on the fake cloud platform from the analytics test support. An options plist in
 * the resources configures the platform, and remoteConfig.plist supplies defaults whose kinds
 * decide how fetched values are typed. m_driver.settle runs pending asynchronous work, such as
 * fetches and identifier requests, before results are checked. Other cases cover missing or
 * unreadable options, failed identifier requests, and how event names and properties are sanitised
 * on their way to the cloud and crash logs.
 */
#include "KDAnalyticsTestSupport.h"

#include "core/Json.h"
#include "services/RemoteConfig.h"

using core::Value;

namespace {

class KDFirebaseTest : public analyticstest::AnalyticsTest {
protected:
    // With this file present, installFirebase finds the options and configures the platform.
    void writeOptions()
    {
        m_resources.writePlist("GoogleService-Info.plist", Value::makeDictionary({ { "GOOGLE_APP_ID", "1:0:linux:0" } }));
    }
    // One default per typing path: text "TRUE" as Bool, "yes" as String, a plist boolean and plain
    // numbers as Number, and a date as Unknown.
    void writeDefaults()
    {
        m_resources.writePlist("remoteConfig.plist", Value::makeDictionary({
            { "capitals_flag", "TRUE" },
            { "greeting", "yes" },
            { "plist_flag", true },
            { "cookies", 3 },
            { "ratio", 0.25 },
            { "launch_date", Value(core::Date { 1000 }) },
        }));
    }
};

TEST_F(KDFirebaseTest, SetsThePlatformUpAndTypesRemoteValuesByTheirDefaults)
{
    writeOptions();
    writeDefaults();
    KDDebug::setEnabled(true);
    auto firebase = installFirebase();

    EXPECT_TRUE(m_cloud.isConfigured());
    ASSERT_EQ(firebase->remoteConfig(), &m_cloud.remoteConfig());
    // While debugging, fetches are not throttled; with debug off the interval is 3600 s, as
    // checked at 781.
    EXPECT_EQ(m_cloud.remoteConfig().minimumFetchInterval(), core::seconds(0)) << "no fetch interval while debugging";

    m_driver.settle();
    EXPECT_TRUE(logged("KeluBrimble.Native -> RemoteConfig: Did fetch and activate"));
    auto typed = firebase->getValuesAndKeys();
    // "TRUE" becomes true, the plist boolean becomes the number 1, and launch_date, of Unknown
    // type, is left out.
    EXPECT_EQ(typed, (Value::Dictionary {
        { "capitals_flag", Value(true) },
        { "greeting", Value("yes") },
        { "plist_flag", Value(1) },
        { "cookies", Value(3) },
        { "ratio", Value(0.25) },
    }));
    EXPECT_TRUE(logged("KeluBrimble.Native -> Activated Key: greeting Value: yes"));
    EXPECT_EQ(countLogged("KeluBrimble.Native -> RemoteConfig:: unknown type for launch_date"), 2u)
        << "one line for the dump after the fetch, one for the call above";

    // The JSON text carries the same typed dictionary, pretty-printed.
    auto json = core::Json::parse(firebase->getRemoteConfigJSON());
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, Value(typed));
    EXPECT_NE(firebase->getRemoteConfigJSON().find('\n'), std::string::npos) << "pretty-printed";
}

TEST_F(KDFirebaseTest, ANumberKeyWhoseRemoteValueHoldsNoNumberGetsNoValue)
{
    writeOptions();
    writeDefaults();
    // Values fetched in an earlier run, as the platform keeps them.
    analyticstest::Folder earlier;
    // Stored values: "abc" for the Number key cookies, and " 0.5", with a leading blank, for
    // ratio.
    earlier.write("remote-config.state.json",
        *core::Json::serialize(Value::makeDictionary({ { "values", Value::makeDictionary({ { "cookies", "abc" }, { "ratio", " 0.5" } }) } })));
    // A separate cloud reads its stored state from the earlier folder, so those values are active
    // without any fetch.
    services::Cloud cloud { clientOptions(earlier.path()), std::nullopt, m_loop };
    auto firebase = KDFirebase::create(cloud, bundle(), m_loop);
    m_driver.settle();

    auto typed = firebase->getValuesAndKeys();
    // Text that holds no number leaves a Number key out entirely, while " 0.5" still reads as 0.5.
    EXPECT_FALSE(typed.contains("cookies")) << typed["cookies"].description();
    EXPECT_EQ(typed["ratio"], Value(0.5));
}

TEST_F(KDFirebaseTest, AsksForItsIdentifiersAndKeepsThemStableForTheInstall)
{
    writeOptions();
    auto firebase = installFirebase();
    EXPECT_EQ(m_cloud.remoteConfig().minimumFetchInterval(), core::seconds(3600));
    // No token exists until the identity request completes during settle.
    EXPECT_FALSE(firebase->instanceIdToken());

    m_driver.settle();
    ASSERT_TRUE(firebase->instanceIdToken());
    ASSERT_TRUE(firebase->installationId());
    EXPECT_FALSE(firebase->instanceIdToken()->empty());
    EXPECT_EQ(firebase->getFirebaseInstanceIdToken(), firebase->instanceIdToken());

    auto token = *firebase->instanceIdToken();
    KDDebug::setEnabled(true);
    // Asking again in the same install returns the same token.
    firebase->initializeInstanceIdToken();
    m_driver.settle();
    EXPECT_EQ(firebase->instanceIdToken(), token);
    // Only the last four characters are logged, after "...".
    EXPECT_TRUE(logged("KeluBrimble.Native -> Firebase instance ID token: '..." + token.substr(token.size() - 4) + "'"));
    for (auto const& line : m_lines)
        EXPECT_EQ(line.find(token), std::string::npos) << "the token is never logged whole: " << line;
}

TEST_F(KDFirebaseTest, WithoutOptionsSetsUpNothingYetStillLogsEvents)
{
    writeDefaults();
    KDDebug::setEnabled(true);
    auto firebase = installFirebase();
    m_driver.settle();

    // Without options nothing is configured: no remote config, no identifiers and no fetch, but
    // events are still logged.
    EXPECT_TRUE(logged("KeluBrimble.Native -> RemoteConfig: GoogleService-Info.plist is missing from root folder"));
    EXPECT_FALSE(m_cloud.isConfigured());
    EXPECT_EQ(firebase->remoteConfig(), nullptr);
    EXPECT_FALSE(firebase->instanceIdToken());
    EXPECT_FALSE(firebase->installationId());
    EXPECT_FALSE(logged("KeluBrimble.Native -> RemoteConfig: Did fetch and activate"));
    // Without remote configuration only the booleans have a value, and it is false.
    EXPECT_EQ(firebase->getValuesAndKeys(), (Value::Dictionary { { "capitals_flag", Value(false) } }));

    // Events still reach the cloud log under the sanitised name, with no properties.
    firebase->trackEvent("App Closed");
    auto cloudEvents = eventsOf("cloud");
    ASSERT_EQ(cloudEvents.size(), 1u);
    EXPECT_EQ(cloudEvents[0].name, "app_closed");
    EXPECT_TRUE(cloudEvents[0].properties.empty());
}

TEST_F(KDFirebaseTest, FailedIdentifierRequestsClearTheirFields)
{
    writeOptions();
    auto firebase = installFirebase();
    m_driver.settle();
    ASSERT_TRUE(firebase->instanceIdToken()) << "set by the first answers";
    ASSERT_TRUE(firebase->installationId());

    KDDebug::setEnabled(true);
    m_cloud.identity().setConfigured(false); // the platform now refuses identity requests
    firebase->initializeInstanceIdToken();
    m_driver.settle();

    // A failed request clears the earlier values rather than keeping them.
    EXPECT_FALSE(firebase->instanceIdToken());
    EXPECT_FALSE(firebase->installationId());
    EXPECT_TRUE(logged("KeluBrimble.Native -> Firebase - Error fetching instance ID: 'the cloud platform is not configured'"));
    EXPECT_TRUE(logged("KeluBrimble.Native -> Firebase - Error fetching installation ID: 'the cloud platform is not configured'"));
}

TEST_F(KDFirebaseTest, UnreadableOptionsLeaveThePlatformUnconfiguredWithASystemLine)
{
    m_resources.write("GoogleService-Info.plist", "this is not a property list");
    auto firebase = installFirebase();

    EXPECT_FALSE(m_cloud.isConfigured());
    EXPECT_EQ(firebase->remoteConfig(), nullptr);
    // Exactly one System-level line appears even with the debug switch off.
    EXPECT_EQ(std::count(m_levels.begin(), m_levels.end(), core::LogLevel::System), 1);
}

TEST_F(KDFirebaseTest, EventsReachTheCloudLogSanitisedAndBreadcrumbsTheCrashLog)
{
    auto firebase = installFirebase();
    firebase->trackEvent("[In App] - Theme Selected", { { "Theme Name", Value("Garden") }, { "Cups", Value(3) } });
    firebase->log("opened the menu");

    auto cloudEvents = eventsOf("cloud");
    ASSERT_EQ(cloudEvents.size(), 1u);
    EXPECT_EQ(cloudEvents[0].name, "in_app_theme_selected");
    // Property keys are sanitised like event names, while the values stay as given.
    EXPECT_EQ(Value(cloudEvents[0].properties), Value::makeDictionary({ { "theme_name", "Garden" }, { "cups", 3 } }));
    // log() text becomes the newest line of the crash log, word for word.
    EXPECT_EQ(m_cloud.crashLog().lines().back(), "opened the menu");
}

} // namespace
