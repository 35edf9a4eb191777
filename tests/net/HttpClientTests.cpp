/*
 * Exercises HttpClient against a LoopbackServer on the main run loop driven by GLib. Each test
 * starts a request, spins the loop until a success or failure callback has filled an Outcome, then
 * checks the response, the error kind and what the server recorded. The cases cover JSON request
 * and answer bodies; refusal by status, by unparsable or oversized answers, by unreachable or
 * invalid addresses and by an untrusted certificate; time-outs; cancellation when the client is
 * destroyed; request observers; and answer order. Callbacks are checked never to run inside the
 * request call, so every test runs the loop before reading results.
 */
#include "net/HttpClient.h"

#include "core/GLibRunLoopDriver.h"
#include "core/Json.h"
#include "net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using core::seconds;
using net::HttpClient;
using net::HttpError;
using net::HttpResponse;
using testing_net::LoopbackServer;

namespace {

// Both callbacks set response, so done() holds after either one. Only the failure callback sets
// error, so its absence marks success.
struct Outcome {
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    bool done() const { return response.has_value(); }
};

class HttpClientTest : public ::testing::Test {
protected:
    // Generous: the wait ends as soon as `done` holds (a loopback answer, a TLS handshake in a child
    // process), and a loaded machine may take seconds.
    bool runUntil(std::function<bool()> const& done, core::Duration timeout = seconds(30))
    {
        // Returns true once done holds, and false when the timeout passes first. The tests turn a
        // false result into a failed assertion instead of a hang.
        return m_driver.runUntil(done, timeout);
    }
    // Runs the loop for a while whatever happens.
    void runFor(core::Duration duration)
    {
        // The predicate never holds, so the loop runs for the whole duration. Tests use this to
        // let late or duplicate callbacks show up.
        m_driver.runUntil([] { return false; }, duration);
    }

    static HttpClient::Success recordSuccess(Outcome& outcome)
    {
        // The callbacks capture outcome by reference, so it must still exist whenever the client
        // may call back.
        return [&outcome](HttpResponse const& response) { outcome.response = response; };
    }
    static HttpClient::Failure recordFailure(Outcome& outcome)
    {
        return [&outcome](HttpResponse const& response, HttpError const& error) {
            outcome.response = response;
            outcome.error = error;
        };
    }

    // A port on loopback that nobody listens on any more.
    static int closedPort()
    {
        // The server binds a port and is destroyed on return, leaving that port closed.
        LoopbackServer server;
        return server.port();
    }

    LoopbackServer m_server;

private:
    core::GLibRunLoopDriver m_driver { core::RunLoop::main() };
};

TEST_F(HttpClientTest, PostsJsonBodyToPathUnderBaseAndDeliversParsedAnswerWithRawText)
{
    // The base ends in api/, so the relative path applist resolves to /api/applist on the server.
    m_server.reply("/api/applist", 200, R"([{"bundle_id":"com.example.one","name":"One"}])");
    HttpClient client(m_server.address("api/"));
    Outcome outcome;

    client.post("applist", core::Value::makeDictionary({ { "platform", "iOS" } }), recordSuccess(outcome), recordFailure(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));

    ASSERT_FALSE(outcome.error) << outcome.error->text;
    EXPECT_EQ(outcome.response->statusCode, 200);
    EXPECT_EQ(outcome.response->text, R"([{"bundle_id":"com.example.one","name":"One"}])");
    ASSERT_TRUE(outcome.response->json.isArray());
    EXPECT_EQ(outcome.response->json.array()->at(0).find("name")->textValue(), "One");

    ASSERT_EQ(m_server.requests().size(), 1u);
    auto const& request = m_server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/applist");
    EXPECT_EQ(request.contentType, "application/json");
    // The dictionary is sent as compact JSON with no spaces. Once the answer is delivered, no
    // request is counted as in flight.
    EXPECT_EQ(request.body, R"({"platform":"iOS"})");
    EXPECT_EQ(client.requestsInFlight(), 0u);
}

TEST_F(HttpClientTest, GetSendsNoBodyAndCanAcceptAnAnswerThatIsNotJson)
{
    m_server.reply("/status", 200, "fine", "text/plain");
    HttpClient client(m_server.address());
    Outcome outcome;

    // The positional fields are: method, path, no body, no time-out of its own, and
    // ExpectedBody::Any. Any lets a non-JSON answer succeed with its raw text and a null json
    // value.
    client.send(net::HttpRequest { net::HttpMethod::Get, "status", std::nullopt, std::nullopt, net::ExpectedBody::Any },
        recordSuccess(outcome), recordFailure(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));

    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.response->text, "fine");
    EXPECT_TRUE(outcome.response->json.isNull());
    EXPECT_EQ(m_server.requests().at(0).method, "GET");
    EXPECT_EQ(m_server.requests().at(0).body, "");
}

struct FailureCase {
    char const* name;
    int status;
    std::string body;
    HttpError::Kind kind;
    int errorStatus;
};

// Builds depth opening brackets followed by as many closing ones; for example, nested(3) is
// [[[]]]. 200 levels is refused and 20 is accepted, so the client's depth limit lies between them.
std::string nested(int depth)
{
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

TEST_F(HttpClientTest, AnswersThatAreNotAcceptedFailWithTheirKindStatusAndRawText)
{
    // Only the non-2xx statuses give Kind::Status and carry their code in errorStatus. A 2xx
    // answer that is empty (even 204), plain text, cut short, too deep or not valid UTF-8 fails as
    // NotJson with errorStatus 0. In every case the response keeps the server's status and raw
    // body.
    FailureCase const cases[] = {
        { "not found", 404, R"({"error":"no such thing"})", HttpError::Kind::Status, 404 },
        { "server error", 500, "oops", HttpError::Kind::Status, 500 },
        { "no content", 204, "", HttpError::Kind::NotJson, 0 },
        { "plain text", 200, "hello", HttpError::Kind::NotJson, 0 },
        { "truncated JSON", 200, R"({"a":)", HttpError::Kind::NotJson, 0 },
        { "nested too deeply", 200, nested(200), HttpError::Kind::NotJson, 0 },
        { "not UTF-8", 200, "\"caf\xe9\"", HttpError::Kind::NotJson, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // reply replaces the route on each pass, and a fresh client is made for each case.
        m_server.reply("/answer", c.status, c.body);
        HttpClient client(m_server.address());
        Outcome outcome;
        client.post("answer", core::Value::makeDictionary(), recordSuccess(outcome), recordFailure(outcome));
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind, c.kind) << outcome.error->text;
        EXPECT_EQ(outcome.error->statusCode, c.errorStatus);
        EXPECT_EQ(outcome.response->statusCode, c.status);
        EXPECT_EQ(outcome.response->text, c.body);
        EXPECT_FALSE(outcome.error->text.empty());
    }
}

TEST_F(HttpClientTest, AnswersLargerThanTheLimitAreRefusedWhileTheyStreamIn)
{
    // 9 MiB of letters inside quotes, which is above the 8 MiB default checked below.
    std::string const nineMegabytes = "\"" + std::string(9 * 1024 * 1024, 'a') + "\"";
    // ["12345"] is exactly 9 bytes and passes a limit of 9, while ["123456"] is 10 and is refused.
    // The error-page case shows the limit also applies to non-2xx answers.
    struct Case {
        char const* name;
        LoopbackServer::Reply reply;
        std::size_t limit; // 0: the client's default
        bool accepted;
    } const cases[] = {
        { "at the limit", { 200, R"(["12345"])" }, 9, true },
        { "one byte more", { 200, R"(["123456"])" }, 9, false },
        { "announced larger than the default", { 200, nineMegabytes }, 0, false },
        { "an error page larger than the limit", { 500, std::string(2000, 'x'), "text/html" }, 1000, false },
        // No length given and no end: only a check while it streams can answer before the time-out.
        { "streamed without end", { 200, nineMegabytes, "application/json", false, true }, 0, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.route("/big", [reply = c.reply](LoopbackServer::Request const&) { return reply; });
        HttpClient client(m_server.address());
        EXPECT_EQ(client.maximumBodySize(), 8u * 1024 * 1024);
        if (c.limit)
            client.setMaximumBodySize(c.limit);
        // 20 s is below runUntil's 30 s. A client that only checked the size at the end would fail
        // with TimedOut instead of TooLarge, rather than hang the test.
        client.setTimeout(seconds(20));
        Outcome outcome;
        client.get("big", recordSuccess(outcome), recordFailure(outcome));
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        if (c.accepted) {
            EXPECT_FALSE(outcome.error);
            EXPECT_EQ(outcome.response->text, c.reply.body);
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind, HttpError::Kind::TooLarge) << outcome.error->text;
        EXPECT_EQ(outcome.response->statusCode, c.reply.status);
        // A refused answer keeps its status but none of its body, and leaves no request in flight.
        EXPECT_TRUE(outcome.response->text.empty());
        EXPECT_EQ(client.requestsInFlight(), 0u);
    }
}

TEST_F(HttpClientTest, JsonNestedWithinTheLimitIsAccepted)
{
    m_server.reply("/answer", 200, nested(20));
    HttpClient client(m_server.address());
    Outcome outcome;
    client.get("answer", recordSuccess(outcome), recordFailure(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_FALSE(outcome.error);
}

TEST_F(HttpClientTest, RequestsThatCannotBeAnsweredFailWithoutAStatus)
{
    struct Case {
        char const* name;
        std::string base;
        HttpError::Kind kind;
    };
    Case const cases[] = {
        { "connection refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", HttpError::Kind::Transport },
        { "malformed address", "http://[::1/", HttpError::Kind::InvalidRequest },
        { "no address at all", "", HttpError::Kind::InvalidRequest },
        { "not http", "ftp://127.0.0.1/", HttpError::Kind::InvalidRequest },
        { "a file", "file:///etc/", HttpError::Kind::InvalidRequest },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client(c.base);
        Outcome outcome;
        client.post("applist", core::Value::makeDictionary(), recordSuccess(outcome), recordFailure(outcome));
        ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind, c.kind) << outcome.error->text;
        EXPECT_EQ(outcome.response->statusCode, 0);
        EXPECT_EQ(outcome.response->text, "");
    }
}

TEST_F(HttpClientTest, HttpsServerWithACertificateNobodyTrustsIsRefused)
{
    // Runs in a child process that ends with _Exit: the TLS handshake leaves worker threads whose
    // module-local thread data the leak checker cannot walk at a normal exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LoopbackServer secure(LoopbackServer::Scheme::HttpsSelfSigned);
            secure.reply("/api/applist", 200, "[]");
            HttpClient client(secure.address("api/"));
            Outcome outcome;
            client.post("applist", core::Value::makeDictionary(), recordSuccess(outcome), recordFailure(outcome));
            bool answered = runUntil([&] { return outcome.done(); });
            std::string why = !answered ? "no answer"
                : !outcome.error ? "accepted"
                : outcome.error->kind != HttpError::Kind::Transport ? "wrong kind: " + outcome.error->text
                // Refused for its certificate, not for want of TLS support.
                : outcome.error->text.find("certificate") == std::string::npos ? "other error: " + outcome.error->text
                : !secure.requests().empty() ? "the server saw the request"
                : "";
            std::fprintf(stderr, "%s\n", why.empty() ? "refused for its certificate" : why.c_str());
            std::fflush(stderr);
            std::_Exit(why.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "refused for its certificate");
}

TEST_F(HttpClientTest, CallbacksNeverRunInsideTheRequestCall)
{
    m_server.reply("/ok", 200, "{}");
    struct Case {
        char const* name;
        std::string base;
    };
    Case const cases[] = {
        { "success", m_server.address() },
        { "invalid address known at once", "nonsense" },
        { "refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client(c.base);
        // returned becomes true only after post has returned, so a callback run synchronously
        // inside post sets calledInside. The cases cover success, an address rejected at once and
        // a refused connection.
        bool returned = false;
        bool calledInside = false;
        bool called = false;
        auto note = [&] {
            called = true;
            calledInside = !returned;
        };
        client.post("ok", core::Value::makeDictionary(), [&](HttpResponse const&) { note(); },
            [&](HttpResponse const&, HttpError const&) { note(); });
        returned = true;
        ASSERT_TRUE(runUntil([&] { return called; }));
        EXPECT_FALSE(calledInside);
    }
}

TEST_F(HttpClientTest, BodyThatCannotBeWrittenAsJsonFailsLaterWithoutSending)
{
    HttpClient client(m_server.address());
    Outcome outcome;
    // core::Date cannot be written as JSON. The failure still arrives only from the loop, as
    // InvalidRequest, and nothing reaches the server.
    client.post("x", core::Value::makeDictionary({ { "when", core::Date { 5 } } }), recordSuccess(outcome), recordFailure(outcome));
    EXPECT_FALSE(outcome.done());
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.error->kind, HttpError::Kind::InvalidRequest);
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(HttpClientTest, RequestWithoutAnAnswerTimesOutAfterItsOwnTimeOut)
{
    // With the fourth reply field set, the server leaves /slow unanswered, so only a time-out ends
    // the request.
    m_server.route("/slow", [](LoopbackServer::Request const&) { return LoopbackServer::Reply { 200, "{}", "application/json", true }; });
    HttpClient client(m_server.address());
    Outcome outcome;
    auto started = core::RunLoop::main().now();
    client.send(net::HttpRequest { net::HttpMethod::Post, "slow", core::Value::makeDictionary(), seconds(0.3) },
        recordSuccess(outcome), recordFailure(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    auto elapsed = core::RunLoop::main().now() - started;

    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, HttpError::Kind::TimedOut);
    // 0.29 leaves a little slack below the 0.3 s time-out. Staying under 3 s shows the request
    // ended from that time-out and not from runUntil's 30 s wait.
    EXPECT_GE(elapsed, seconds(0.29));
    EXPECT_LT(elapsed, seconds(3));
}

TEST_F(HttpClientTest, ClientTimeOutAppliesToRequestsWithoutTheirOwn)
{
    m_server.route("/slow", [](LoopbackServer::Request const&) { return LoopbackServer::Reply { 200, "{}", "application/json", true }; });
    HttpClient client(m_server.address());
    // Set on the client, 0.2 s applies to get, which carries no time-out of its own.
    client.setTimeout(seconds(0.2));
    Outcome outcome;
    client.get("slow", recordSuccess(outcome), recordFailure(outcome));
    ASSERT_TRUE(runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.error->kind, HttpError::Kind::TimedOut);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsRequestsInFlight)
{
    m_server.route("/slow", [](LoopbackServer::Request const&) { return LoopbackServer::Reply { 200, "{}", "application/json", true }; });
    bool called = false;
    {
        HttpClient client(m_server.address());
        client.get("slow", [&](HttpResponse const&) { called = true; }, [&](HttpResponse const&, HttpError const&) { called = true; });
        // Waiting until the server has seen the get makes sure it is truly in flight. The Date
        // body then makes the post fail before sending, yet both still count as in flight.
        ASSERT_TRUE(runUntil([&] { return m_server.requests().size() == 1; }));
        // A failure already posted to the loop is dropped too.
        client.post("slow", core::Value::makeDictionary({ { "when", core::Date { 1 } } }), [&](HttpResponse const&) { called = true; },
            [&](HttpResponse const&, HttpError const&) { called = true; });
        EXPECT_EQ(client.requestsInFlight(), 2u);
    }
    // The client is gone, and 0.3 s of loop time shows that neither the get nor the queued failure
    // reaches a callback.
    runFor(seconds(0.3));
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, ClientMayBeDestroyedInsideItsOwnCallback)
{
    m_server.reply("/a", 200, "{}");
    m_server.route("/b", [](LoopbackServer::Request const&) { return LoopbackServer::Reply { 200, "{}", "application/json", true }; });
    auto client = std::make_unique<HttpClient>(m_server.address());
    int calls = 0;
    client->get("b", [&](HttpResponse const&) { ++calls; }, [&](HttpResponse const&, HttpError const&) { ++calls; });
    // /a answers at once, and its success callback destroys the client while /b is still
    // unanswered.
    client->get("a", [&](HttpResponse const&) {
        ++calls;
        client.reset();
    }, [&](HttpResponse const&, HttpError const&) { ++calls; });
    ASSERT_TRUE(runUntil([&] { return client == nullptr; }));
    // Further loop time after the client is gone shows b's callbacks never run, so calls stays 1.
    runFor(seconds(0.2));
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, ObserversSeeEveryRequestWithMethodAddressAndBodyUntilTheirHandleGoes)
{
    m_server.reply("/api/titleTile", 200, "{}");
    std::vector<std::string> seen;
    // Observers are called during post and get themselves, which is why seen holds both records
    // before the loop has run.
    auto handle = HttpClient::addObserver([&](net::HttpRequestRecord const& record) {
        seen.push_back(std::string(net::methodName(record.method)) + " " + record.address + " " + record.body);
    });
    HttpClient client(m_server.address("api/"));
    Outcome first;
    Outcome second;
    client.post("titleTile", core::Value::makeDictionary({ { "total_memory", -1 } }), recordSuccess(first), recordFailure(first));
    // ../ping climbs out of api/ and gives the server's /ping. A GET's body is empty, hence the
    // trailing space in the expected text.
    client.get("../ping", recordSuccess(second), recordFailure(second));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "POST " + m_server.address("api/titleTile") + R"( {"total_memory":-1})");
    EXPECT_EQ(seen[1], "GET " + m_server.address("ping") + " ");

    // Resetting the handle removes the observer, so the third request is not recorded. The test
    // still waits for all three answers.
    handle.reset();
    Outcome third;
    client.get("ping", recordSuccess(third), recordFailure(third));
    EXPECT_EQ(seen.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return first.done() && second.done() && third.done(); }));
}

TEST_F(HttpClientTest, AnswersArriveInTheOrderTheyComeAndEachRequestGetsExactlyOne)
{
    // /echo sends each request's body back, so each answer names the request it belongs to.
    m_server.route("/echo", [](LoopbackServer::Request const& request) {
        return LoopbackServer::Reply { 200, request.body, "application/json", false };
    });
    HttpClient client(m_server.address());
    std::vector<std::int64_t> answers;
    int failures = 0;
    for (int i = 0; i < 5; ++i)
        client.post("echo", core::Value::makeDictionary({ { "n", i } }),
            [&](HttpResponse const& response) { answers.push_back(response.json.find("n")->integerValue()); },
            [&](HttpResponse const&, HttpError const&) { ++failures; });
    ASSERT_TRUE(runUntil([&] { return answers.size() + std::size_t(failures) == 5; }));
    // Extra loop time after all five arrive would expose any duplicate or late callback in the
    // counts below. Sorting then drops the arrival order, which the test does not fix.
    runFor(seconds(0.1));
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(answers.size(), 5u);
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::int64_t> { 0, 1, 2, 3, 4 }));
}

} // namespace
