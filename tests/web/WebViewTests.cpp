// web::WebView in the real engine against pages on loopback.

#include "PageTestSupport.h"

#include "web/CssColor.h"

#include <webkit/webkit.h>

using namespace page_tests;

namespace {

// Fixture that gives each test a fresh 320x480 view with a recording delegate attached. Tests
// reach the loopback server through the inherited server and servePage.
class WebViewPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The view is left unmade when the base setup skipped or already failed the test.
        if (IsSkipped() || HasFailure())
            return;
        webView = web::WebView::make({ 0, 0, 320, 480 });
        delegate = std::make_shared<RecordingDelegate>();
        webView->setNavigationDelegate(delegate);
    }
    void TearDown() override
    {
        // Drops the view before the base fixture's teardown runs.
        webView.reset();
        PageTest::TearDown();
    }

    std::shared_ptr<web::WebView> webView;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WebViewPage, LoadsAPageAndReportsItsFinishAfterAskingForTheNavigation)
{
    servePage("/page", "<html><head><title>Tea</title></head><body>hello</body></html>");
    loadAndWait(*webView, *delegate, server->address("page"));
    // The delegate records one line per callback. This pair shows that the policy question for the
    // page's address comes before the finish, with no other callback in between.
    ASSERT_EQ(delegate->lines, (std::vector<std::string> { "decide " + server->address("page"), "finish" }));
    // A load started from code rather than by a link is reported as Other.
    EXPECT_EQ(delegate->actions[0].type, web::NavigationType::Other);
    EXPECT_EQ(webView->url(), server->address("page"));
    EXPECT_EQ(evaluate(*webView, "document.title"), core::Value("Tea"));
}

TEST_F(WebViewPage, ScriptAnswersArriveAsPlainValues)
{
    servePage("/page", "<html><body></body></html>");
    loadAndWait(*webView, *delegate, server->address("page"));
    EXPECT_EQ(evaluate(*webView, "1 + 2"), core::Value(3));
    // JavaScript null maps to an empty Value, while undefined yields no value at all.
    EXPECT_EQ(evaluate(*webView, "null"), core::Value());
    EXPECT_EQ(evaluate(*webView, "undefined"), std::nullopt);
    EXPECT_EQ(evaluate(*webView, "({ a: [true, 'x'] })"), core::Value::makeDictionary({ { "a", core::Value::makeArray({ true, "x" }) } }));

    std::optional<web::WebError> error;
    // A thrown script error gives no value and fills the error, whose description carries the
    // exception's message.
    EXPECT_EQ(evaluate(*webView, "throw new Error('broken')", &error), std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_NE(error->description.find("broken"), std::string::npos) << error->description;
}

TEST_F(WebViewPage, AnswersComeLaterNeverInsideTheCall)
{
    servePage("/page", "<html><body></body></html>");
    loadAndWait(*webView, *delegate, server->address("page"));
    bool answered = false;
    webView->evaluateJavaScript("1", [&](auto const&, auto const&) { answered = true; });
    // Checked straight after the call: the completion must not have run synchronously. spinUntil
    // then runs the loop until it does.
    EXPECT_FALSE(answered);
    EXPECT_TRUE(spinUntil([&] { return answered; }));
}

TEST_F(WebViewPage, OnlyWebAddressesAreLoaded)
{
    // Each of these schemes and malformed texts must be refused before any policy question. The
    // only line recorded is a provisional failure with kUnsupportedAddress, and the view keeps no
    // URL.
    for (std::string address : { "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "not an address", "data:text/html,hi" }) {
        // Clearing for each address keeps one round's callbacks out of the next round's
        // expectation.
        delegate->lines.clear();
        delegate->errors.clear();
        webView->loadRequest(address);
        ASSERT_TRUE(spinUntil([&] { return !delegate->errors.empty(); })) << address;
        EXPECT_EQ(delegate->lines, (std::vector<std::string> { "provisional " + std::to_string(web::WebError::kUnsupportedAddress) })) << address;
        EXPECT_EQ(webView->url(), std::nullopt) << address;
    }
}

TEST_F(WebViewPage, ADeadAddressFailsBeforeThePageArrivesAndIsNoCancellation)
{
    // The port is read before the server is dropped, so the load targets a port nothing listens
    // on.
    int deadPort = server->port();
    server.reset(); // nothing listens there any more
    loadAndWait(*webView, *delegate, "http://127.0.0.1:" + std::to_string(deadPort) + "/page");
    ASSERT_EQ(delegate->errors.size(), 1u);
    // rfind at position 0 checks that the last line starts with "provisional ", so the failure
    // came before any page content.
    EXPECT_EQ(delegate->lines.back().rfind("provisional ", 0), 0u) << delegate->lines.back();
    EXPECT_FALSE(delegate->errors[0].isCancellation());
    EXPECT_FALSE(delegate->errors[0].description.empty());
    EXPECT_EQ(delegate->finished, 0);
}

TEST_F(WebViewPage, EveryNavigationIsAskedWithItsKindAndACancelStopsIt)
{
    servePage("/page", "<html><body><a id='link' href='/next'>next</a><iframe src='/inner'></iframe></body></html>");
    servePage("/inner", "<html><body>inner</body></html>");
    servePage("/next", "<html><body>next</body></html>");
    // Cancels the link target and any "custom:" address and allows the rest, including the main
    // page and the iframe.
    delegate->policy = [](web::NavigationAction const& action) {
        return action.url.find("/next") != std::string::npos || action.url.find("custom:") == 0 ? web::NavigationPolicy::Cancel : web::NavigationPolicy::Allow;
    };
    loadAndWait(*webView, *delegate, server->address("page"));
    // The inner frame's navigation is asked too.
    ASSERT_TRUE(spinUntil([&] { return delegate->actions.size() >= 2; }));
    // Index 1 is the iframe's own load, after the main frame's at index 0.
    EXPECT_EQ(delegate->actions[1].url, server->address("inner"));

    delegate->actions.clear();
    evaluate(*webView, "document.getElementById('link').click()");
    ASSERT_TRUE(spinUntil([&] { return !delegate->actions.empty(); }));
    EXPECT_EQ(delegate->actions[0].url, server->address("next"));
    // A link clicked from script is still reported as LinkActivated.
    EXPECT_EQ(delegate->actions[0].type, web::NavigationType::LinkActivated);

    delegate->actions.clear();
    evaluate(*webView, "location.href = 'custom:thing'");
    ASSERT_TRUE(spinUntil([&] { return !delegate->actions.empty(); }));
    EXPECT_EQ(delegate->actions[0].url, "custom:thing");
    EXPECT_EQ(delegate->actions[0].type, web::NavigationType::Other);

    // Gives a cancelled navigation time to go through wrongly before checking that the address is
    // unchanged.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_EQ(webView->url(), server->address("page")); // both cancelled: the page stayed
}

TEST_F(WebViewPage, ScrollingCanBeSwitchedOffAndOnForThePresentPage)
{
    servePage("/page", "<html><body style='height: 5000px'>tall</body></html>");
    loadAndWait(*webView, *delegate, server->address("page"));
    // Reads the root element's computed overflowY as text; a missing result becomes an empty
    // Value's text.
    auto overflow = [&] { return evaluate(*webView, "getComputedStyle(document.documentElement).overflowY").value_or(core::Value()).textValue(); };
    EXPECT_EQ(overflow(), "visible");
    webView->setScrollEnabled(false);
    EXPECT_FALSE(webView->isScrollEnabled());
    // The getter reports the new state at once, but the page changes later, hence the wait.
    EXPECT_TRUE(spinUntil([&] { return overflow() == "hidden"; }));
    webView->setScrollEnabled(true);
    EXPECT_TRUE(spinUntil([&] { return overflow() == "visible"; }));
}

TEST_F(WebViewPage, ThePageBackgroundColourGoesUnderThePageAndOnTheView)
{
    webView->setPageBackgroundColor(ui::Color::rgba(1, 0, 0, 0.5));
    GdkRGBA rgba;
    // Reads the colour from the engine widget itself, checking that it reached the engine and not
    // only the wrapper.
    webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(webView->engineWidget()), &rgba);
    // The engine keeps 8 bits a channel.
    EXPECT_NEAR(rgba.red, 1, 1 / 255.0);
    EXPECT_NEAR(rgba.green, 0, 1 / 255.0);
    EXPECT_NEAR(rgba.alpha, 0.5, 1 / 255.0);
    // The wrapper answers the colour exactly as set, not the engine's 8-bit copy.
    EXPECT_EQ(webView->backgroundColor(), ui::Color::rgba(1, 0, 0, 0.5));
}

TEST_F(WebViewPage, ADroppedViewStillAnswersItsScriptAndCallsNoDelegate)
{
    servePage("/page", "<html><body></body></html>");
    loadAndWait(*webView, *delegate, server->address("page"));
    bool answered = false;
    webView->evaluateJavaScript("1", [&](auto const&, auto const&) { answered = true; });
    // Both a script answer and a new load are still pending when the view is dropped.
    webView->loadRequest(server->address("page"));
    // The delegate's line count at the drop; no callback may add to it afterwards.
    auto lines = delegate->lines.size();
    webView.reset();
    EXPECT_TRUE(spinUntil([&] { return answered; }));
    // Extra time for any late delegate callback to show up.
    spinFor(std::chrono::milliseconds(100));
    EXPECT_EQ(delegate->lines.size(), lines);
}

TEST(CssColor, ReadsComputedStyleColoursAndRefusesTheRest)
{
    // Each case pairs a computed-style colour text with the expected colour, or with nullopt when
    // the text must be refused (empty, unknown words, truncated rgb).
    struct Case {
        char const* text;
        std::optional<ui::Color> colour;
    } cases[] = {
        { "rgb(255, 255, 255)", ui::Color::rgba(1, 1, 1, 1) },
        { "rgba(0, 0, 0, 0)", ui::Color::rgba(0, 0, 0, 0) },
        { "rgb(74, 190, 251)", ui::Color::rgba(74 / 255.0, 190 / 255.0, 251 / 255.0, 1) },
        { "rgba(255, 0, 0, 0.5)", ui::Color::rgba(1, 0, 0, 0.5) },
        { "#00ff00", ui::Color::rgba(0, 1, 0, 1) },
        { "", std::nullopt },
        { "not a colour", std::nullopt },
        { "rgb(1, 2", std::nullopt },
    };
    for (auto const& c : cases) {
        auto colour = web::cssColor(c.text);
        // ASSERT ends the test at the first mismatch in presence, so an absent expected colour is
        // never read.
        ASSERT_EQ(colour.has_value(), c.colour.has_value()) << c.text;
        if (!colour)
            continue;
        // Compared with a tolerance because expected values such as 74 / 255 are fractions.
        EXPECT_NEAR(colour->red, c.colour->red, 1e-6) << c.text;
        EXPECT_NEAR(colour->green, c.colour->green, 1e-6) << c.text;
        EXPECT_NEAR(colour->blue, c.colour->blue, 1e-6) << c.text;
        EXPECT_NEAR(colour->alpha, c.colour->alpha, 1e-6) << c.text;
    }
}

} // namespace
