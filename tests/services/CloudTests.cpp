/*
 * Tests the cloud client through identity, options, analytics and the crash log. Identity calls
 * answer through completions that run only when the run loop settles. They fail before configure,
 * then give a token and installation id that stay the same on the same client and on a new client
 * made over the same data folder. Options come from a property list file. Logged events reach
 * observers and a JSON-lines file even when the client is not configured, and the crash log keeps
 * only its newest lines.
 */
#include "services/Cloud.h"

#include "core/Json.h"
#include "core/PropertyList.h"
#include "services/AnalyticsEvent.h"
#include "services/ServicesFixture.h"

#include <fstream>

using core::Value;
using services::Cloud;
using services::CloudOptions;
using testing_services::readLines;

namespace {

// Collects what a completion was given; done separates a completion that ran from one that never
// ran, since value and error can both be empty.
struct Answer {
    std::optional<std::string> value;
    std::optional<std::string> error;
    bool done = false;
};

class CloudTest : public testing_services::ServicesTest {
protected:
    services::ClientOptions options()
    {
        services::ClientOptions result;
        result.dataDirectory = m_data.path();
        return result;
    }
    // The lambda captures answer by reference, so the Answer must outlive the call's completion;
    // each test keeps it on the stack until after settle.
    static services::CloudIdentity::Completion record(Answer& answer)
    {
        return [&answer](std::optional<std::string> const& value, std::optional<std::string> const& error) {
            answer.value = value;
            answer.error = error;
            answer.done = true;
        };
    }
    // Asks for both identities and checks that neither completion ran during the call itself. It
    // then settles the loop so both run, and returns the pair, with empty text for a missing value
    // so comparisons still work after a failed expectation.
    std::pair<std::string, std::string> identities(Cloud& cloud)
    {
        Answer token;
        Answer installation;
        cloud.identity().instanceToken(record(token));
        cloud.identity().installationId(record(installation));
        EXPECT_FALSE(token.done || installation.done);
        settle();
        EXPECT_TRUE(token.value && installation.value);
        return { token.value.value_or(""), installation.value.value_or("") };
    }
};

TEST_F(CloudTest, IdentitiesFailUntilConfiguredThenStayTheSameForTheInstall)
{
    std::pair<std::string, std::string> first;
    {
        // Before configure, the token call completes with an error and no value.
        Cloud cloud(options(), std::nullopt, m_loop);
        Answer token;
        cloud.identity().instanceToken(record(token));
        settle();
        ASSERT_TRUE(token.done);
        EXPECT_FALSE(token.value);
        EXPECT_TRUE(token.error);

        cloud.configure(CloudOptions({ { "GOOGLE_APP_ID", Value("1:123:ios:abc") } }));
        EXPECT_TRUE(cloud.isConfigured());
        first = identities(cloud);
        EXPECT_FALSE(first.first.empty());
        // The installation id has exactly 22 characters and differs from the token.
        EXPECT_EQ(first.second.size(), 22u);
        EXPECT_NE(first.first, first.second);
        // A second request on the same client gives back the same pair.
        EXPECT_EQ(identities(cloud), first);
    }
    // The first client ended with its block; a new one over the same data directory, configured
    // with empty options, still gives the first pair.
    Cloud relaunched(options(), std::nullopt, m_loop);
    relaunched.configure(CloudOptions {});
    EXPECT_EQ(identities(relaunched), first);
}

TEST_F(CloudTest, OptionsAreReadFromTheirPropertyListFile)
{
    auto file = m_data.path() / "GoogleService-Info.plist";
    {
        std::ofstream out(file);
        out << core::PropertyList::toXML(Value::makeDictionary({ { "GOOGLE_APP_ID", "1:42:ios:f00" }, { "API_KEY", "k" } }));
    }
    // appId() returns the app id entry written to the file; the other key does not prevent
    // loading.
    auto options = CloudOptions::fromFile(file);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->appId(), "1:42:ios:f00");

    auto broken = m_data.path() / "broken.plist";
    std::ofstream(broken) << "not a plist";
    // Text that is not a property list and a file that does not exist both give an empty optional.
    EXPECT_FALSE(CloudOptions::fromFile(broken));
    EXPECT_FALSE(CloudOptions::fromFile(m_data.path() / "missing.plist"));
}

TEST_F(CloudTest, EventsAreLoggedWithTheirParametersEvenUnconfigured)
{
    std::vector<services::AnalyticsEvent> seen;
    auto observer = services::AnalyticsObservers::add([&](services::AnalyticsEvent const& event) { seen.push_back(event); });
    {
        Cloud cloud(options(), std::nullopt, m_loop);
        cloud.analytics().logEvent("in_app_theme_selected", Value::Dictionary { { "name", Value("tea") } });
        cloud.analytics().logEvent("app_closed");
    }
    ASSERT_EQ(seen.size(), 2u);
    // Observers get the event tagged with client "cloud" and its parameters as properties.
    EXPECT_EQ(seen[0].client, "cloud");
    EXPECT_EQ(seen[0].properties.at("name"), Value("tea"));

    // Read after the client's block has ended; the file holds one JSON line per event, in logging
    // order.
    auto lines = readLines(m_data.path() / "cloud-analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    auto first = core::Json::parse(lines[0]).value();
    EXPECT_EQ(first.find("name")->textValue(), "in_app_theme_selected");
    EXPECT_EQ(first.valueForKeyPath("params.name")->textValue(), "tea");
    auto second = core::Json::parse(lines[1]).value();
    // An event logged without parameters has no params key at all.
    EXPECT_EQ(second.find("params"), nullptr);
}

TEST_F(CloudTest, BreadcrumbsKeepTheLatestLines)
{
    services::CrashLog log;
    for (std::size_t i = 0; i < services::CrashLog::kCapacity + 5; ++i)
        log.log("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), services::CrashLog::kCapacity);
    EXPECT_EQ(log.lines().front(), "line 5");
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(services::CrashLog::kCapacity + 4));
}

} // namespace
