#include "standin/StandinServer.h"

#include "core/GLibRunLoopDriver.h"
#include "net/HttpClient.h"

#include <gtest/gtest.h>

using core::Value;
using net::HttpClient;
using net::HttpError;
using net::HttpResponse;

namespace {

class StandinServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        StandinServer::Options options;
        options.remoteConfig = { { "cross_promotion_enabled", Value("true") } };
        m_server = StandinServer::start(options, error);
        ASSERT_TRUE(m_server) << error;
        m_server->setLogger([this](std::string const& line) { m_log.push_back(line); });
    }

    struct Result {
        std::optional<HttpResponse> response;
        std::optional<HttpError> error;
    };
    Result post(std::string const& path, Value const& body, core::Duration timeout = HttpClient::kDefaultTimeout)
    {
        HttpClient client(m_server->baseAddress());
        client.setTimeout(timeout);
        Result result;
        client.post(path, body, [&](HttpResponse const& r) { result.response = r; },
            [&](HttpResponse const& r, HttpError const& e) {
                result.response = r;
                result.error = e;
            });
        m_driver.runUntil([&] { return result.response.has_value(); }, core::seconds(5));
        return result;
    }

    using StandinServer = standin::StandinServer;
    std::unique_ptr<StandinServer> m_server;
    std::vector<std::string> m_log;
    core::GLibRunLoopDriver m_driver { core::RunLoop::main() };
};

TEST_F(StandinServerTest, AnswersTheAppListAndAPromotionAsTheCrossPromotionApiDoes)
{
    auto apps = post("api/applist", Value::makeDictionary({ { "platform", "iOS" } }));
    ASSERT_FALSE(apps.error);
    ASSERT_TRUE(apps.response->json.isArray());
    ASSERT_GE(apps.response->json.size(), 1u);
    for (auto const& app : *apps.response->json.array())
        for (char const* member : { "bundle_id", "url_scheme", "name", "company_name" })
            EXPECT_FALSE(app.find(member)->textValue().empty()) << member;

    auto tile = post("api/titleTile", Value::makeDictionary({ { "total_memory", -1 } }));
    ASSERT_FALSE(tile.error);
    for (char const* member : { "image_url", "page_url", "campaign_id", "campaign_name", "promo_id" })
        EXPECT_FALSE(tile.response->json.find(member)->textValue().empty()) << member;
    EXPECT_EQ(tile.response->json.find("image_url")->textValue().rfind(m_server->baseAddress(), 0), 0u);
}

TEST_F(StandinServerTest, TakesAnalyticsBatchesAndLogsEventNamesButNotTokens)
{
    auto batch = post("collect/usage", Value::makeDictionary({
        { "token", "secret-token" },
        { "events", Value::makeArray({ Value::makeDictionary({ { "event", "App Started" } }), Value::makeDictionary({ { "name", "app_closed" } }) }) },
    }));
    ASSERT_FALSE(batch.error);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0], "POST /collect/usage: 200, 2 events: App Started, app_closed");
}

TEST_F(StandinServerTest, RefusesBodiesThatAreNotWhatTheRouteTakes)
{
    for (auto [path, body] : { std::pair { "api/titleTile", Value::makeArray() }, std::pair { "collect/usage", Value::makeDictionary() } }) {
        SCOPED_TRACE(path);
        auto result = post(path, body);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->statusCode, 400);
    }
    EXPECT_EQ(post("elsewhere", Value::makeDictionary()).error->statusCode, 404);
}

TEST_F(StandinServerTest, ServesTheConfiguredRemoteConfiguration)
{
    HttpClient client(m_server->baseAddress());
    std::optional<HttpResponse> answer;
    client.get("remote-config", [&](HttpResponse const& r) { answer = r; }, [&](HttpResponse const& r, HttpError const&) { answer = r; });
    ASSERT_TRUE(m_driver.runUntil([&] { return answer.has_value(); }, core::seconds(5)));
    EXPECT_EQ(answer->json.valueForKeyPath("entries.cross_promotion_enabled")->textValue(), "true");
}

TEST_F(StandinServerTest, EachFailureModeBreaksBothCrossPromotionRequestsItsOwnWay)
{
    struct Case {
        char const* mode;
        std::optional<HttpError::Kind> error; // nothing: a 200 answer with unusable members
    };
    for (auto const& c : { Case { "refuse", HttpError::Kind::Transport }, Case { "hang", HttpError::Kind::TimedOut },
             Case { "500", HttpError::Kind::Status }, Case { "garbage", HttpError::Kind::NotJson },
             Case { "huge", HttpError::Kind::TooLarge }, Case { "wrong-types", std::nullopt }, Case { "null-members", std::nullopt } }) {
        m_server->setFailure(*StandinServer::failureNamed(c.mode));
        for (char const* path : { "api/applist", "api/titleTile" }) {
            SCOPED_TRACE(std::string(c.mode) + " " + path);
            auto const hang = c.error == HttpError::Kind::TimedOut;
            auto result = post(path, Value::makeDictionary({ { "platform", "iOS" } }), core::seconds(hang ? 0.3 : 10));
            ASSERT_EQ(result.error.has_value(), c.error.has_value());
            if (c.error) {
                EXPECT_EQ(result.error->kind, *c.error);
                continue;
            }
            auto const& answer = result.response->json;
            auto const* object = answer.isArray() ? &(*answer.array())[0] : &answer;
            for (char const* member : { "bundle_id", "image_url", "page_url" }) {
                if (auto const* value = object->find(member)) {
                    EXPECT_FALSE(value->isText()) << member;
                }
            }
        }
    }
    EXPECT_FALSE(StandinServer::failureNamed("sometimes"));

    m_server->setFailure(StandinServer::Failure::Status500);
    m_server->setFailingThePromotionOnly(true);
    EXPECT_FALSE(post("api/applist", Value::makeDictionary({ { "platform", "iOS" } })).error) << "the app list is spared";
    auto promotion = post("api/titleTile", Value::makeDictionary({ { "platform", "iOS" } }));
    ASSERT_TRUE(promotion.error);
    EXPECT_EQ(promotion.error->kind, HttpError::Kind::Status);
}

TEST_F(StandinServerTest, ServesTheTilePictureThePromotionPageAndTheParentsPage)
{
    HttpClient client(m_server->baseAddress());
    auto get = [&](char const* path) {
        std::optional<HttpResponse> answer;
        net::HttpRequest request;
        request.path = path;
        request.expected = net::ExpectedBody::Any;
        client.send(request, [&](HttpResponse const& r) { answer = r; }, [&](HttpResponse const& r, HttpError const&) { answer = r; });
        EXPECT_TRUE(m_driver.runUntil([&] { return answer.has_value(); }, core::seconds(5)));
        return answer.value_or(HttpResponse {});
    };
    auto picture = get("promo/tile.png");
    EXPECT_EQ(picture.statusCode, 200);
    EXPECT_EQ(picture.text.substr(1, 3), "PNG");
    EXPECT_NE(get("promo/page.html").text.find("closeAction"), std::string::npos);
    auto parents = get("for-parents/kelu-zorbel/").text;
    for (char const* handler : { "loadUrl", "loadUrlExternal", "isNativeAvailable", "homeButtonIsAvailable", "overlayDidAppear",
             "overlayDidDisappear", "getPreferences", "handleAction", "closeAction", "eventAction", "linkAction", "storeAction",
             "videoAction", "https://__bridge_loaded__" })
        EXPECT_NE(parents.find(std::string("'") + handler + "'"), std::string::npos) << handler;
    EXPECT_NE(parents.find("save_to_preferences:"), std::string::npos);
}

} // namespace
