/*
 * Drives the search-ads attribution request that starting KDMixpanel triggers, with a
 * ScriptedSearchAds as provider and the fixture's second analytics client installed. An error code
 * 0 is retried five seconds later, for at most three retries. Code 1 fails at once with a log
 * line, and code 2 ends silently. A details answer is reported once per install to the "usage" and
 * "cloud" clients, and the "cloud" copy uses snake_case keys. A count in user defaults marks an
 * install that has already reported. Answers of an unexpected shape are still reported, but only
 * after a system-log banner.
 */
#include "KDAnalyticsTestSupport.h"
#include "KDSearchAdsTestClient.h"

using analyticstest::ScriptedSearchAds;
using core::Value;

namespace {

constexpr char const* kProjectToken = "0123456789abcdef0123456789abcdef";
constexpr char const* kFailureLine = "Failed to get attribution dictionary for search ads";
constexpr char const* kBannerLine = "APPLE CHANGED THE VERSION INFO DICTIONARY FOR SEARCH ADS";

class KDSearchAdsTest : public analyticstest::AnalyticsTest {
protected:
    KDSearchAdsTest()
    {
        // The provider hands out the fixture's own m_searchAds, whose default initializer has run
        // before this body, so every request the kit makes is recorded there.
        KDSearchAdsClient::setProvider([searchAds = m_searchAds] { return searchAds; });
        installFirebase();
    }

    // Starts usage analytics, which asks for the details, and lets the answers play out.
    void start(core::Duration runFor = core::seconds(60))
    {
        KDMixpanel::initializeMixpanelWithToken(kProjectToken);
        // Requests, retries and answers are all timed on the driven loop, so advancing by runFor
        // (sixty seconds by default) lets the whole exchange finish.
        m_driver.advance(runFor);
    }
    std::vector<double> requestSeconds() const
    {
        std::vector<double> seconds;
        // Converts each request time to seconds since the loop clock's epoch; in these tests the
        // first request lands at 0.
        for (auto time : m_searchAds->requestTimes())
            seconds.push_back(core::toSeconds(time.time_since_epoch()));
        return seconds;
    }
    std::vector<services::AnalyticsEvent> reports() const
    {
        std::vector<services::AnalyticsEvent> found;
        for (auto const& event : m_events) {
            // The same report has a different name on each client, so both copies of one answer
            // are collected, in the order they were sent.
            if (event.name == "iOS Search Ad Info Received" || event.name == "ios_search_ad_info_received")
                found.push_back(event);
        }
        return found;
    }

    std::shared_ptr<ScriptedSearchAds> m_searchAds = std::make_shared<ScriptedSearchAds>(m_loop);
};

TEST_F(KDSearchAdsTest, RetriesThreeTimesFiveSecondsApartThenGivesUp)
{
    m_searchAds->script({ ScriptedSearchAds::error(0), ScriptedSearchAds::error(0), ScriptedSearchAds::error(0), ScriptedSearchAds::error(0) });
    KDMixpanel::initializeMixpanelWithToken(kProjectToken);
    // 14.9 seconds stop just short of the fourth request at 15, so only the requests at 0, 5 and
    // 10 are in and no failure has been logged yet.
    m_driver.advance(core::seconds(14.9));
    EXPECT_EQ(requestSeconds(), (std::vector<double> { 0, 5, 10 }));
    EXPECT_FALSE(logged(kFailureLine));

    m_driver.advance(core::seconds(60));
    // The request at 15 is the third retry; its error ends the attempts with exactly one failure
    // line and no report.
    EXPECT_EQ(requestSeconds(), (std::vector<double> { 0, 5, 10, 15 }));
    EXPECT_EQ(countLogged(kFailureLine), 1u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(KDSearchAdsTest, NotAllowedFailsAtOnceAndOtherErrorsEndSilently)
{
    m_searchAds->script({ ScriptedSearchAds::error(1) });
    start();
    EXPECT_EQ(requestSeconds(), (std::vector<double> { 0 }));
    // Code 1 makes a single request and logs only the failure line, with no retry.
    EXPECT_EQ(m_lines, std::vector<std::string> { kFailureLine });

    m_lines.clear();
    m_searchAds->script({ ScriptedSearchAds::error(2) });
    bool ran = false;
    // For code 2 neither callback runs and nothing is logged; the request count goes from one to
    // two.
    KDMixpanel::requestSearchAdAttributionDetailsWithTimeBetweenRetries(5.0, 3, [&](auto const&) { ran = true; }, [&] { ran = true; });
    m_driver.advance(core::seconds(60));
    EXPECT_EQ(requestSeconds().size(), 2u);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(KDSearchAdsTest, DetailsAfterARetryAreReportedOncePerInstallThroughBothClients)
{
    // The first answer fails with code 0, so the details arrive with the retry at five seconds.
    m_searchAds->script({ ScriptedSearchAds::error(0),
        ScriptedSearchAds::details({ { "Version3.1", Value::makeDictionary({ { "iad-attribution", "true" }, { "iad-campaign-id", "1234" } }) } }) });
    start();

    EXPECT_EQ(requestSeconds(), (std::vector<double> { 0, 5 }));
    auto sent = reports();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].client, "usage");
    EXPECT_EQ(sent[0].properties.at("iad-campaign-id"), Value("1234"));
    // A "Version3.1" dictionary is reported as version "3.1" and its inner entries become event
    // properties; the other-version case further down keeps the whole key instead.
    EXPECT_EQ(sent[0].properties.at("Attribution Dictionary Version"), Value("3.1"));
    EXPECT_EQ(sent[0].properties.at("App Id"), Value("com.kelu.zorbel.tests"));
    EXPECT_EQ(sent[0].properties.at("App Name"), Value("Zorbel"));
    EXPECT_EQ(sent[1].client, "cloud");
    // The cloud copy holds the same details with lowercase keys in which hyphens and spaces become
    // underscores, and it lacks the usage event's distinct_id and time.
    EXPECT_EQ(Value(sent[1].properties), Value::makeDictionary({
        { "iad_attribution", "true" },
        { "iad_campaign_id", "1234" },
        { "attribution_dictionary_version", "3.1" },
        { "app_id", "com.kelu.zorbel.tests" },
        { "app_name", "Zorbel" },
    }));
    EXPECT_FALSE(logged(kBannerLine));
    // The count is 1 in memory and also in a fresh UserDefaults read back from the same file.
    EXPECT_EQ(m_defaults.integerForKey("mixpanel_ios_search_sent_count"), 1);
    core::UserDefaults reread(m_defaults.file());
    EXPECT_EQ(reread.integerForKey("mixpanel_ios_search_sent_count"), 1) << "written to disk at once";
}

TEST_F(KDSearchAdsTest, AnInstallThatReportedAlreadySendsNothingMore)
{
    // Presetting the count to 1 marks this install as one that has already reported.
    m_defaults.setInteger("mixpanel_ios_search_sent_count", 1);
    m_searchAds->script({ ScriptedSearchAds::details({ { "Version3.1", Value::makeDictionary({ { "iad-attribution", "true" } }) } }) });
    start();

    EXPECT_EQ(requestSeconds().size(), 1u) << "the details are still asked for";
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(m_defaults.integerForKey("mixpanel_ios_search_sent_count"), 1);
}

TEST_F(KDSearchAdsTest, OtherVersionsAreReportedAfterABanner)
{
    struct Case {
        Value::Dictionary details;
        Value::Dictionary expected; // without "App Id" and "App Name"
    };
    // Each case is a details answer of an unexpected shape. All four go through the banner and
    // report either "Unknown" or the unknown version key as the version.
    Case const cases[] = {
        // Another version key holding a dictionary: its entries, and the key as the version.
        { { { "Version4.0", Value::makeDictionary({ { "iad-keyword", "tea" } }) } },
            { { "iad-keyword", Value("tea") }, { "Attribution Dictionary Version", Value("Version4.0") } } },
        // A first key holding a text: every detail as text.
        { { { "iad-attribution", Value("true") }, { "iad-lineitem-id", Value(77) } },
            { { "Attribution Dictionary Version", Value("Unknown") }, { "iad-attribution", Value("true") }, { "iad-lineitem-id", Value("77") } } },
        // "Version3.1" that is not a dictionary is no version 3.1 answer.
        { { { "Version3.1", Value("odd") } }, { { "Attribution Dictionary Version", Value("Unknown") }, { "Version3.1", Value("odd") } } },
        // No details: the event still names the app.
        { {}, { { "Attribution Dictionary Version", Value("Unknown") } } },
    };
    for (auto const& [details, expected] : cases) {
        m_events.clear();
        m_lines.clear();
        m_levels.clear();
        // The count is cleared on each round, so every case behaves as an install that has not yet
        // reported.
        m_defaults.removeObjectForKey("mixpanel_ios_search_sent_count");
        m_searchAds->script({ ScriptedSearchAds::details(details) });
        KDMixpanel::setServices({ &m_usage, &m_loop, &m_defaults, bundle() });
        start();

        auto sent = reports();
        ASSERT_EQ(sent.size(), 2u);
        Value::Dictionary properties = sent[0].properties;
        // Every usage report also carries the app's id and name, distinct_id and time. Erasing
        // each of them exactly once leaves only the case's expected details.
        for (auto automatic : { "App Id", "App Name", "distinct_id", "time" })
            EXPECT_EQ(properties.erase(automatic), 1u) << automatic;
        EXPECT_EQ(Value(properties), Value(expected));

        // The banner: ten lines of stars, three of text, where to look, ten of stars.
        std::vector<std::string> banner;
        // Only system-level lines belong to the banner: 10 star lines, 3 text lines, 1
        // file-and-line pointer and 10 more star lines, giving 24.
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (m_levels[i] == core::LogLevel::System)
                banner.push_back(m_lines[i]);
        }
        ASSERT_EQ(banner.size(), 24u);
        EXPECT_EQ(banner[0], std::string(41, '*'));
        EXPECT_EQ(banner[10], "IMPORTANT:");
        EXPECT_EQ(banner[11], kBannerLine);
        EXPECT_EQ(banner[12], "PLEASE TAKE A LOOK AT THIS CODE AND UPDATE IT");
        EXPECT_TRUE(banner[13].starts_with("file:") && banner[13].find("KDMixpanel.cpp line:") != std::string::npos) << banner[13];
        EXPECT_EQ(banner[23], std::string(41, '*'));
    }
}

} // namespace
