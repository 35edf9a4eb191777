// web::PageBridge: the native side against the page script, in the real engine.

#include "PageTestSupport.h"

#include "web/PageBridge.h"

#include "core/Json.h"

using namespace page_tests;

namespace {

class PageBridgePage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        webView = web::WebView::make({ 0, 0, 320, 480 });
        bridge = web::PageBridge::make(webView);
        // Only the loopback server's host and port are allowed, so the fixture's own pages are
        // trusted; some tests below narrow this list before loading.
        bridge->setAllowedHosts({ { "127.0.0.1", server->port() } });
        delegate = std::make_shared<RecordingDelegate>();
        bridge->setNavigationDelegate(delegate);
        // The echo handler records "(no data)" when the call carried no data, otherwise the data's
        // description, and answers with the data or an empty value.
        bridge->registerHandler("echo", [this](std::optional<core::Value> const& data, web::PageBridge::Answer const& answer) {
            calls.push_back(data ? data->description() : "(no data)");
            answer(data.value_or(core::Value()));
        });
    }
    void TearDown() override
    {
        // The bridge goes before the web view it was made for.
        bridge.reset();
        webView.reset();
        PageTest::TearDown();
    }

    // Loads the bridge page and waits until the page's bridge is up.
    void openBridgePage(std::string const& body = {})
    {
        servePage("/bridge", bridgePage(body));
        loadAndWait(*webView, *delegate, server->address("bridge"));
        // `bridgeReady` becomes true only when the page's WVJBCallbacks entry runs, that is once
        // the injected bridge has started.
        ASSERT_TRUE(spinUntil([&] { return evaluate(*webView, "window.bridgeReady === true") == core::Value(true); }));
    }
    // An evaluation that gives no value becomes an empty value, so this answers that value's text
    // instead of throwing.
    std::string results() { return evaluate(*webView, "JSON.stringify(window.results)").value_or(core::Value()).textValue(); }
    bool waitForResults(std::string const& expected)
    {
        // The wait's own result is ignored and the comparison repeated, so a timeout gives false
        // to the caller's ASSERT instead of failing here.
        spinUntil([&] { return results() == expected; });
        return results() == expected;
    }

    std::shared_ptr<web::WebView> webView;
    std::shared_ptr<web::PageBridge> bridge;
    std::shared_ptr<RecordingDelegate> delegate;
    std::vector<std::string> calls;
};

TEST_F(PageBridgePage, BridgeNavigationsAreCancelledAndNeverReachTheDelegate)
{
    openBridgePage();
    evaluate(*webView, "WebViewJavascriptBridge.callHandler('echo', 1, function (r) { results.push(r); })");
    ASSERT_TRUE(waitForResults("[1]"));
    // No delegate line may hold "__": the bridge's signal addresses must be cancelled before the
    // delegate hears of them, and the page itself must stay loaded.
    for (auto const& line : delegate->lines)
        EXPECT_EQ(line.find("__"), std::string::npos) << line;
    EXPECT_EQ(delegate->lines.front(), "decide " + server->address("bridge"));
    EXPECT_EQ(webView->url(), server->address("bridge"));
}

TEST_F(PageBridgePage, CallsReachTheirHandlersInOrderAndAnswersReachTheirCallbacks)
{
    openBridgePage();
    evaluate(*webView, R"(
        WebViewJavascriptBridge.callHandler('echo', { a: [1, 'two'] }, function (r) { results.push(r); });
        WebViewJavascriptBridge.callHandler('echo', function (r) { results.push(['two arguments', r]); });
        WebViewJavascriptBridge.callHandler('echo', 'no callback');
        WebViewJavascriptBridge.callHandler('echo');
        WebViewJavascriptBridge.callHandler('echo', 'last', function (r) { results.push(r); });
    )");
    // Five calls, three with callbacks: a callback given as the second argument makes the data
    // null, which the echo answers with null, and the result order follows the call order.
    ASSERT_TRUE(waitForResults(R"([{"a":[1,"two"]},["two arguments",null],"last"])"));
    // The second call reaches the handler as "null" but the fourth, with no argument at all, as
    // "(no data)": the two cases stay apart on the native side.
    EXPECT_EQ(calls, (std::vector<std::string> { "{a = (1, \"two\")}", "null", "\"no callback\"", "(no data)", "\"last\"" }));
}

TEST_F(PageBridgePage, AnswerTextsReachThePageUnchanged)
{
    bridge->registerHandler("tricky", [](auto const&, web::PageBridge::Answer const& answer) {
        // The answer holds quotes, a backslash, line, return and form-feed characters, both line
        // separators and a closing script tag, each of which could end or break a script string if
        // passed through unescaped.
        answer(core::Value("it's a \"quote\", a back\\slash,\na line\r\f and \u2028\u2029 separators </script>"));
    });
    openBridgePage();
    evaluate(*webView, "WebViewJavascriptBridge.callHandler('tricky', null, function (r) { results.push(r); })");
    ASSERT_TRUE(spinUntil([&] { return results() != "[]"; }));
    EXPECT_EQ(evaluate(*webView, "results[0]"), core::Value("it's a \"quote\", a back\\slash,\na line\r\f and \u2028\u2029 separators </script>"));
}

TEST_F(PageBridgePage, OnlyTheFirstAnswerOfACallReachesThePage)
{
    bridge->registerHandler("twice", [](auto const&, web::PageBridge::Answer const& answer) {
        answer(core::Value("first"));
        answer(core::Value("second"));
    });
    openBridgePage();
    evaluate(*webView, "WebViewJavascriptBridge.callHandler('twice', null, function (r) { results.push(r); })");
    ASSERT_TRUE(waitForResults(R"(["first"])"));
    // The wait gives a late second answer time to arrive before the result is checked again.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(results(), R"(["first"])");
}

TEST_F(PageBridgePage, CallbackIdsCountFromOnePerPageWithTheTime)
{
    bridge->registerHandler("id", [](auto const&, web::PageBridge::Answer const& answer) { answer({}); });
    openBridgePage();
    // The queue as native code would fetch it, read before it is sent.
    auto queued = evaluate(*webView, R"(
        WebViewJavascriptBridge.callHandler('id', 5, function () {});
        WebViewJavascriptBridge.callHandler('id', function () {});
        WebViewJavascriptBridge._fetchQueue();
    )");
    // The page's queue comes out as JSON text holding one object per queued call.
    ASSERT_TRUE(queued && queued->isText());
    auto messages = core::Json::parse(*queued->text());
    ASSERT_TRUE(messages && messages->size() == 2) << *queued->text();
    auto first = messages->array()->at(0);
    EXPECT_EQ(*first.find("handlerName"), core::Value("id"));
    EXPECT_EQ(*first.find("data"), core::Value(5));
    std::string id = first.find("callbackId")->textValue();
    // Ids run "cb_1_", "cb_2_" and so on: the first call of the page gets counter 1.
    EXPECT_EQ(id.rfind("cb_1_", 0), 0u) << id;
    // The number after the "cb_1_" prefix must exceed this bound, which a small per-call counter
    // would not.
    EXPECT_GT(std::stoll(id.substr(5)), 1'700'000'000'000LL) << id;
    EXPECT_EQ(messages->array()->at(1).find("callbackId")->textValue().rfind("cb_2_", 0), 0u);
}

TEST_F(PageBridgePage, AnUnknownHandlerGetsNoAnswerAndALogLine)
{
    LogCapture log;
    openBridgePage();
    evaluate(*webView, R"(
        WebViewJavascriptBridge.callHandler('nobody', 1, function (r) { results.push('answered'); });
        WebViewJavascriptBridge.callHandler('echo', 2, function (r) { results.push(r); });
    )");
    // Waiting for "[2]" shows that the call to the unknown name neither answered nor held up the
    // call behind it.
    ASSERT_TRUE(waitForResults("[2]"));
    EXPECT_TRUE(log.contains("no handler named \"nobody\""));
}

TEST_F(PageBridgePage, AForeignHostsCallsAreDroppedWithAWarning)
{
    LogCapture log;
    // The page's own host is missing from this list, so calls from the page must be dropped with a
    // logged warning, reaching neither a handler nor a callback.
    bridge->setAllowedHosts({ { "www.example.invalid", std::nullopt } });
    openBridgePage();
    evaluate(*webView, "WebViewJavascriptBridge.callHandler('echo', 1, function (r) { results.push(r); })");
    EXPECT_TRUE(spinUntil([&] { return log.contains("outside the maker's hosts were dropped"); }));
    spinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(results(), "[]");
}

TEST_F(PageBridgePage, ThePagesOfTheLoopbackHostOnAnotherPortAreDropped)
{
    LogCapture log;
    // The page's own host, written without its port (which then means port 80) and with another one.
    for (auto const& allowed : { core::HostAndPort { "127.0.0.1", std::nullopt }, core::HostAndPort { "127.0.0.1", server->port() + 1 } }) {
        bridge->setAllowedHosts({ allowed });
        openBridgePage();
        evaluate(*webView, "WebViewJavascriptBridge.callHandler('echo', 1, function (r) { results.push(r); })");
        EXPECT_TRUE(spinUntil([&] { return log.contains("outside the maker's hosts were dropped"); })) << allowed.text();
        spinFor(std::chrono::milliseconds(200));
        EXPECT_TRUE(calls.empty()) << allowed.text();
    }
}

TEST(PageBridgeTrust, PagesAreTrustedByOrigin)
{
    auto hosts = [](std::initializer_list<char const*> texts) {
        std::vector<core::HostAndPort> result;
        for (auto text : texts)
            result.push_back(*core::HostAndPort::parse(text));
        return result;
    };
    // The table pins the rules: host names match in any case, https without a port is 443, the
    // port must match exactly, plain http is trusted only for loopback hosts, a look-alike in a
    // suffix, query or fragment counts for nothing, and an empty list or address trusts nothing.
    struct Case {
        char const* url;
        std::vector<core::HostAndPort> hosts;
        bool trusted;
    } const cases[] = {
        { "https://www.maker.example/for-parents/", hosts({ "www.maker.example" }), true },
        { "https://WWW.Maker.Example/", hosts({ "www.maker.example" }), true },
        { "https://www.maker.example:443/", hosts({ "www.maker.example" }), true },
        { "https://www.maker.example:8443/", hosts({ "www.maker.example" }), false },
        { "https://www.maker.example:8443/", hosts({ "www.maker.example:8443" }), true },
        { "https://www.maker.example/", hosts({ "www.maker.example:8443" }), false },
        { "https://www.maker.example/", hosts({ "other.example", "www.maker.example" }), true },
        // Plain http only on this machine.
        { "http://www.maker.example/", hosts({ "www.maker.example" }), false },
        { "http://www.maker.example:443/", hosts({ "www.maker.example:443" }), false },
        { "http://127.0.0.1:8080/", hosts({ "127.0.0.1:8080" }), true },
        { "http://127.0.0.1:8080/", hosts({ "127.0.0.1" }), false },
        { "http://127.0.0.1/", hosts({ "127.0.0.1" }), true },
        { "http://localhost:8080/", hosts({ "localhost:8080" }), true },
        { "http://[::1]:8080/", hosts({ "[::1]:8080" }), true },
        // Look-alikes and other schemes.
        { "https://www.maker.example.evil.example/", hosts({ "www.maker.example" }), false },
        { "https://evil.example/?www.maker.example", hosts({ "www.maker.example" }), false },
        { "https://evil.example#www.maker.example", hosts({ "www.maker.example" }), false },
        { "ftp://www.maker.example/", hosts({ "www.maker.example" }), false },
        { "file:///www.maker.example", hosts({ "www.maker.example" }), false },
        { "about:blank", hosts({ "www.maker.example" }), false },
        { "https://www.maker.example/", hosts({}), false },
        { "", hosts({ "www.maker.example" }), false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(web::PageBridge::isTrustedAddress(c.url, c.hosts), c.trusted) << c.url;
}

TEST_F(PageBridgePage, ABatchStopsOnceTheBridgeIsGone)
{
    // The handler answers and then destroys the bridge while the bridge is still working through
    // the batch.
    bridge->registerHandler("close", [this](auto const&, web::PageBridge::Answer const& answer) {
        answer(core::Value("closing"));
        calls.push_back("close");
        bridge.reset();
    });
    openBridgePage();
    // Both calls go in one batch: the page's queue is fetched once for them.
    evaluate(*webView, R"(
        WebViewJavascriptBridge.callHandler('close', null, function () {});
        WebViewJavascriptBridge.callHandler('echo', 'after', function () {});
    )");
    ASSERT_TRUE(spinUntil([&] { return !calls.empty(); }));
    spinFor(std::chrono::milliseconds(300));
    // The echo call queued after "close" in the same batch must never run once the bridge is gone.
    EXPECT_EQ(calls, (std::vector<std::string> { "close" }));
}

TEST_F(PageBridgePage, MessagesPastTheLimitAreRefusedWithAnErrorAnswer)
{
    LogCapture log;
    bridge->registerHandler("big", [](auto const&, web::PageBridge::Answer const& answer) { answer(core::Value(std::string(1100 * 1024, 'y'))); });
    openBridgePage();
    // The first call carries 1100 × 1024 = 1126400 characters, past the limit of 1048576 (1024 ×
    // 1024), so it gets an error answer without reaching the handler; the "big" handler's answer
    // of the same length is replaced by an error answer too.
    evaluate(*webView, R"(
        WebViewJavascriptBridge.callHandler('echo', 'x'.repeat(1100 * 1024), function (r) { results.push(r); });
        WebViewJavascriptBridge.callHandler('echo', 'small', function (r) { results.push(r); });
        WebViewJavascriptBridge.callHandler('big', null, function (r) { results.push(r); });
    )");
    ASSERT_TRUE(waitForResults(R"(["Error: the message is too large","small","Error: the message is too large"])"));
    EXPECT_EQ(calls, (std::vector<std::string> { "\"small\"" })) << "the refused call reached no handler";
    // "11264" matches the start of the logged length 1126400.
    EXPECT_TRUE(log.contains("a call to \"echo\" of 11264")) << "the length of the message";
    EXPECT_TRUE(log.contains("characters was refused: one message may hold 1048576 at most"));
    EXPECT_TRUE(log.contains("bytes passes the limit of 1048576; the page gets an error answer instead"));
}

TEST_F(PageBridgePage, ThePageHandsItsMessagesOverInBatchesWithinTheLimits)
{
    openBridgePage();
    // The batches as native code's fetches take them, read in the page before any is sent.
    auto sizes = evaluate(*webView, R"(
        var sizes = [];
        function fetch(maxMessages, maxLength) { sizes.push(JSON.parse(WebViewJavascriptBridge._fetchQueue(maxMessages, maxLength, 1048576)).length); }
        for (var i = 0; i < 250; i++) WebViewJavascriptBridge.callHandler('echo', i);
        fetch(100, 2097152); fetch(100, 2097152); fetch(100, 2097152);
        for (var i = 0; i < 5; i++) WebViewJavascriptBridge.callHandler('echo', 'x'.repeat(400000));
        fetch(100, 1048576); fetch(100, 1048576); fetch(100, 1048576);
        WebViewJavascriptBridge.callHandler('echo', 'x'.repeat(1000000));
        fetch(100, 100);
        for (var i = 0; i < 3; i++) WebViewJavascriptBridge.callHandler('echo', i);
        sizes.push(JSON.parse(WebViewJavascriptBridge._fetchQueue()).length);
        JSON.stringify(sizes);
    )");
    // Traced: 250 small calls fetched 100 at a time give 100, 100 and 50; five messages of 400000
    // under a total of 1048576 give 2 and 2, as a third would pass it, then 1; the 1000000 message
    // alone goes out though the batch limit is 100; with no limits the last three come together.
    EXPECT_EQ(sizes, core::Value("[100,100,50,2,2,1,1,3]")) << "a message longer than a batch goes alone; without limits, all";

    // Many calls at once all reach their handlers and their callbacks, in order, batch after batch.
    calls.clear();
    evaluate(*webView, "results = []; for (var i = 0; i < 250; i++) WebViewJavascriptBridge.callHandler('echo', i, function (r) { results.push(r); })");
    ASSERT_TRUE(spinUntil([&] { return evaluate(*webView, "results.length") == core::Value(250); }));
    // Every callback must have received its own index, so answers stay matched to their calls
    // across batches.
    EXPECT_EQ(evaluate(*webView, "results.every(function (r, i) { return r === i; })"), core::Value(true));
    ASSERT_EQ(calls.size(), 250u);
    EXPECT_EQ(calls.back(), "249");
}

TEST_F(PageBridgePage, ABatchPastTheLimitsIsDroppedUnread)
{
    // A page whose own fetch ignores the limits.
    struct Case {
        char const* fetch;
        char const* logged;
    } const cases[] = {
        { "JSON.stringify(Array(101).fill({ handlerName: 'echo', data: 1 }))", "handed over 101 messages at once, more than the limit of 100; all were dropped" },
        { "'[' + JSON.stringify({ handlerName: 'echo', data: 'x'.repeat(2100000) }) + ']'", "characters at once) pass the limit of 2097152 and were dropped unread" },
    };
    for (auto const& c : cases) {
        LogCapture log;
        openBridgePage();
        evaluate(*webView, std::string("WebViewJavascriptBridge._fetchQueue = function () { return ") + c.fetch + "; };"
            + "WebViewJavascriptBridge.callHandler('echo', 1, function (r) { results.push(r); })");
        EXPECT_TRUE(spinUntil([&] { return log.contains(c.logged); })) << c.logged;
        spinFor(std::chrono::milliseconds(100));
        EXPECT_TRUE(calls.empty()) << c.logged;
    }
}

TEST_F(PageBridgePage, InjectingAgainKeepsThePagesBridge)
{
    openBridgePage();
    // The page's bridge object is kept so that after the script is injected again it can be
    // checked to be the same object.
    evaluate(*webView, "window.firstBridge = window.WebViewJavascriptBridge");
    evaluate(*webView, std::string(web::PageBridge::pageScript()));
    EXPECT_EQ(evaluate(*webView, "window.firstBridge === window.WebViewJavascriptBridge"), core::Value(true));
}

TEST(PageBridgeSignals, BridgeAddressesAreRecognisedInAnyCase)
{
    using S = web::PageBridge::Signal;
    struct Case {
        char const* url;
        // Both the https and the wvjbscheme forms are recognised in any letter case, with or
        // without a trailing slash, but only as the whole host: plain http, a path form, a missing
        // underscore, a mailto address or an empty string are no signal.
        S signal;
    } cases[] = {
        { "https://__bridge_loaded__", S::Load },
        { "https://__bridge_loaded__/", S::Load },
        { "HTTPS://__BRIDGE_LOADED__", S::Load },
        { "wvjbscheme://__bridge_loaded__", S::Load },
        { "https://__wvjb_queue_message__", S::Queue },
        { "WvjbScheme://__WVJB_QUEUE_MESSAGE__/", S::Queue },
        { "http://__bridge_loaded__", S::None },
        { "https://example.com/__bridge_loaded__", S::None },
        { "https://bridge_loaded", S::None },
        { "mailto:__bridge_loaded__", S::None },
        { "", S::None },
    };
    for (auto const& c : cases)
        EXPECT_EQ(web::PageBridge::signalOf(c.url), c.signal) << c.url;
}

TEST(PageBridgeDelivery, MessagesAreEscapedForASingleQuotedScriptString)
{
    auto script = web::PageBridge::deliveryScript(core::Value::makeDictionary({ { "responseId", "cb_1_2" }, { "responseData", "a'b\"c\\d\ne\rf\fg\u2028h\u2029i" } }));
    EXPECT_EQ(script, R"(WebViewJavascriptBridge._deliverFromNative('{\"responseData\":\"a\'b\\\"c\\\\d\\ne\\rf\\fg\u2028h\u2029i\",\"responseId\":\"cb_1_2\"}');)");
}

} // namespace
