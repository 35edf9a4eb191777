// The kit's web page screen and its page handlers, in the real engine against loopback pages: the
// query keys, the page's background colour, every handler's answer and effect, the page actions, the
// stored preferences, custom links, failures and closing.

#include "PageTestSupport.h"

#include "KeluBrimble/KDDeviceInfo.h"
#include "KeluBrimble/KDFirebase.h"
#include "KeluBrimble/KDQueryParameters.h"
#include "KeluBrimble/KDUnity.h"
#include "KeluBrimble/KDWebViewBridge.h"
#include "KeluBrimble/KDWebViewController.h"

#include "standin/StandinPages.h"
#include "support/TestContext.h"
#include "web/PageBridge.h"

#include "services/AnalyticsEvent.h"
#include "services/Cloud.h"
#include "services/Settings.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ApplicationNotifications.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"

#include <glib.h>

#include <cmath>
#include <filesystem>

using namespace page_tests;

namespace {

// A function-local static, so the list exists before the first hook call from any test; it lives
// across tests, which is why SetUp clears it.
std::vector<std::string>& hostMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// The host hooks of this test program, registered in every test's context: messages are recorded as
// "receiver method message".
void recordMessage(char const* receiver, char const* method, char const* message)
{
    // An empty message still gets its separating space, which is why the expected entries end in
    // "InvokeOnWebViewWillAppear " with a trailing blank.
    hostMessages().push_back(std::string(receiver) + " " + method + " " + message);
}

// The comma expression makes the registration a side effect of initialising a namespace-scope
// constant, so it happens once at program start with no call from any test.
bool const registered = (testsupport::configureEachContext([] {
    KDHostHooks hooks;
    hooks.sendMessage = recordMessage;
    KDUnity::setHostHooks(hooks);
}),
    true);

} // namespace

namespace {

// A page with the bridge, a "container-wrap" element, and call(name, data) that keeps every answer
// in `results` as [name, answer].
std::string screenPage(std::string const& wrapStyle = "background-color: rgb(10, 20, 30)")
{
    // The custom: and mailto: links serve the custom-link test; call() pushes each answer into the
    // page's global `results`, which callFromPage empties before every call.
    return bridgePage("<div id='container-wrap' style='" + wrapStyle + "'>page</div>"
                      "<a id='custom' href='custom:thing?x=1'>custom</a><a id='mail' href='mailto:someone@example.com'>mail</a>"
                      "<script>function call(name, data) { WebViewJavascriptBridge.callHandler(name, data, function (r) { results.push([name, r]); }); }</script>");
}

// Colours read from a page pass through single precision.
bool sameColour(ui::Color a, ui::Color b)
{
    // The tolerance is far above a float's rounding for values between 0 and 1 (at most about
    // 6e-8), so 10/255 read back from the page still matches.
    auto near = [](double x, double y) { return std::abs(x - y) < 1e-6; };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue) && near(a.alpha, b.alpha);
}

class KitPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The rest needs the base fixture's server; if the base skipped or failed the test, setup
        // stops here and TearDown finds `folder` empty.
        if (IsSkipped() || HasFailure())
            return;
        // mkdtemp replaces the XXXXXX in the string's own buffer and answers null on failure, so
        // `pattern` holds the real folder name only after it succeeds.
        std::string pattern = (std::filesystem::temp_directory_path() / "kit-web-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        // Standard defaults are moved into the fresh folder and reset, so preferences saved by one
        // test are never read by the next.
        core::UserDefaults::setStandardDirectory(folder);
        core::UserDefaults::resetStandard();
        // Only the loopback server's host and port are listed, so bridge calls from the pages
        // served here are accepted; AForeignHostsBridgeCallIsDropped swaps in another host to see
        // them refused.
        services::Settings::setShared(services::Settings({ { "MakerPageHosts", core::Value::makeArray({ "127.0.0.1:" + std::to_string(server->port()) }) } }));
        // Addresses are recorded instead of opened, and true is answered as success.
        ui::Application::shared().setOpenURLHandler([this](std::string const& address) {
            opened.push_back(address);
            return true;
        });
        services::ClientOptions options;
        options.dataDirectory = folder;
        cloud = std::make_unique<services::Cloud>(options, std::nullopt);
        // The shared instance is built over this fixture's cloud; TearDown clears it before
        // destroying the cloud.
        KDFirebase::setSharedInstance(KDFirebase::create(*cloud, core::Bundle::open(folder), core::RunLoop::main()));
        hostMessages().clear();
        window = ui::Window::make();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        // The root controller must be in a key, visible window before a screen is added under it.
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // A screen still attached is closed first, while the window, root and base fixture it
        // works with still exist; a screen already closed is left alone.
        if (screen && screen->parentViewController())
            screen->closeWebView();
        screen.reset();
        window.reset();
        root.reset();
        PageTest::TearDown();
        // Cleared before the cloud it was made from is destroyed.
        KDFirebase::setSharedInstance(nullptr);
        cloud.reset();
        ui::Application::shared().setOpenURLHandler(nullptr);
        services::Settings::setShared({});
        core::UserDefaults::setStandardDirectory({});
        core::UserDefaults::resetStandard();
        // `folder` is empty when SetUp stopped early; the error_code form of remove_all reports
        // failure instead of throwing.
        if (!folder.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    }

    // Opens `path` of the server in a new screen, inline over the root controller, as the kit facade
    // does, and waits until its first load has ended.
    void openScreen(std::string const& path, bool modal = false)
    {
        screen = KDWebViewController::make(core::Bundle::open(std::filesystem::path(ZORBEL_SOURCE_DIR) / "resources/KeluBrimble.bundle"));
        // The frame, modality and deallocate block are set before the load starts; the block
        // counts each run, and the close tests expect it to run exactly once.
        screen->view()->setFrame(root->view()->bounds());
        screen->setIsModal(modal);
        screen->setDeallocateBlock([this] { ++deallocations; });
        screen->openURL(server->address(path));
        if (modal) {
            root->presentViewController(screen, false);
        } else {
            root->addChildViewController(screen);
            root->view()->addSubview(screen->view());
            screen->didMoveToParentViewController(root);
            screen->beginAppearance(true, false);
            screen->endAppearance();
        }
        // The indicator is gone once the first load ends, whether it succeeded or not; an ASSERT
        // in a helper returns only from the helper, so the test itself goes on after a timeout.
        ASSERT_TRUE(spinUntil([&] { return !screen->loadingIndicator(); })) << path;
    }
    void waitForBridge()
    {
        // The page sets bridgeReady itself; handlers called before then would get no answer.
        ASSERT_TRUE(spinUntil([&] { return evaluate(*screen->webView(), "window.bridgeReady === true") == core::Value(true); }));
    }
    // Calls a handler from the page and answers what the page's callback received.
    core::Value callFromPage(std::string const& name, std::string const& dataScript = "null")
    {
        // The web view is held here because some handlers close the screen, which drops the
        // screen's pointer to it; the wait also ends when that pointer is gone.
        auto webView = screen->webView();
        evaluate(*webView, "results = []; call('" + name + "', " + dataScript + ")");
        EXPECT_TRUE(spinUntil([&] { return !screen->webView() || evaluate(*webView, "results.length") == core::Value(1); })) << name;
        // "no answer" marks a callback that never came, and "undefined" an evaluation that gave
        // nothing.
        auto result = evaluate(*webView, "results.length ? results[0][1] : 'no answer'");
        return result.value_or(core::Value("undefined"));
    }
    std::vector<std::string> cloudEvents() const
    {
        // Only events from the "cloud" client count, each written as name plus properties, as in
        // "video_played {id = 3}".
        std::vector<std::string> names;
        for (auto const& event : events) {
            if (event.client == "cloud")
                names.push_back(event.name + " " + core::Value(event.properties).description());
        }
        return names;
    }
    std::shared_ptr<ui::AlertView> shownAlert() const
    {
        // Only the window's direct subviews are searched, and the first alert found is answered.
        for (auto const& view : window->subviews()) {
            if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view))
                return alert;
        }
        return nullptr;
    }

    std::filesystem::path folder;
    std::unique_ptr<services::Cloud> cloud;
    std::vector<services::AnalyticsEvent> events;
    // `events` is declared above this handle, so it is built before, and destroyed after, the
    // observer whose callback appends to it; the observer is added when the fixture is built,
    // before SetUp runs.
    services::AnalyticsObservers::Handle observer = services::AnalyticsObservers::add([this](services::AnalyticsEvent const& event) { events.push_back(event); });
    std::vector<std::string> opened;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<KDWebViewController> screen;
    int deallocations = 0;
};

TEST_F(KitPage, TheQueryKeysArriveAndTheScreenTakesThePagesBackground)
{
    servePage("/page", screenPage());
    openScreen("page?x=1#top");
    // Opening sends exactly one host message, with an empty message part.
    EXPECT_EQ(hostMessages(), (std::vector<std::string> { "KeluBrimble InvokeOnWebViewWillAppear " }));
    EXPECT_EQ(evaluate(*screen->webView(), "location.search"),
        core::Value("?x=1&showHomeButton=true&in_app=true&lang=" + kd_escapeQueryParameter(KDDeviceInfo::language()) + "&isWebKit=true"));
    EXPECT_EQ(evaluate(*screen->webView(), "location.hash"), core::Value("#top"));
    // container-wrap's rgb(10, 20, 30) becomes 10/255, 20/255 and 30/255 with full alpha.
    EXPECT_TRUE(sameColour(screen->view()->backgroundColor(), ui::Color::rgba(10 / 255.0, 20 / 255.0, 30 / 255.0, 1)));
    EXPECT_EQ(screen->webView()->backgroundColor(), screen->view()->backgroundColor());
    EXPECT_FALSE(screen->errorWhenLoading());
}

TEST_F(KitPage, WithoutContainerWrapTheBackgroundIsWhiteAndAnUnpaintedOneIsClear)
{
    servePage("/bare", "<html><body>no wrap</body></html>");
    openScreen("bare");
    // With no container-wrap element the screen falls back to white.
    EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::whiteColor());
    // Closed before the next open, so this screen's close messages and deallocate block run before
    // `screen` is replaced.
    screen->closeWebView();

    servePage("/unpainted", screenPage("color: red"));
    openScreen("unpainted");
    // A wrap with no background colour reads as fully transparent black, not white.
    EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::rgba(0, 0, 0, 0));
}

TEST_F(KitPage, EveryHandlerAnswersAsThePageExpects)
{
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    struct Case {
        char const* handler;
        char const* data;
        core::Value answer;
    } cases[] = {
        { "isNativeAvailable", "null", "true" },
        { "getPreferences", "null", "" },
        { "overlayDidAppear", "null", "true" },
        { "overlayDidDisappear", "null", "true" },
        { "homeButtonIsAvailable", "null", "true" },
        { "loadUrl", "42", "Response from loadUrl" },
        { "loadUrl", "'not an address'", "Response from loadUrl" },
        { "loadUrlExternal", "'https://www.example.com/out'", "Response from loadUrlExternal" },
        { "loadUrlExternal", "'mailto:someone@example.com'", "Response from loadUrlExternal" },
        { "loadUrlExternal", "42", "Response from loadUrlExternal" },
        { "handleAction", "[1, 2]", "Callback from handleAction native!" },
        { "handleAction", "'closeAction'", "Callback from handleAction native!" },
        { "handleAction", "null", "Callback from handleAction native!" },
        { "handleAction", "{ analytics: { event_name: 'ignored' } }", "Invalid action" },
        { "handleAction", "{ action: 'danceAction' }", "Invalid action" },
        { "handleAction", "{ action: 7 }", "Invalid action" },
        { "handleAction", "{ action: 'eventAction' }", "Response from eventAction" },
        { "handleAction", "{ action: 'videoAction' }", "Response from videoAction" },
        { "handleAction", "{ action: 'linkAction', web_url: 'https://www.example.com/link' }", "Response from linkAction" },
        { "handleAction", "{ action: 'storeAction', store_url: 'https://store.example.com/app', web_url: 'https://www.example.com/no' }", "Response from storeAction" },
        { "handleAction", "{ action: 'storeAction', web_url: 'https://www.example.com/web' }", "Response from storeAction" },
        { "handleAction", "{ action: 'storeAction' }", "Response from storeAction" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(callFromPage(c.handler, c.data), c.answer) << c.handler << " " << c.data;

    // Only web addresses were opened, each once; the analytics without an action sent nothing.
    EXPECT_EQ(opened, (std::vector<std::string> { "https://www.example.com/out", "https://www.example.com/link", "https://store.example.com/app", "https://www.example.com/web" }));
    EXPECT_TRUE(cloudEvents().empty());
    // homeButtonIsAvailable, called above, keeps the screen from closing when the app leaves the
    // foreground.
    EXPECT_FALSE(screen->shouldDismissWebViewWhenPaused());
    EXPECT_TRUE(screen->webView()->isScrollEnabled());
}

TEST_F(KitPage, OverlaysSwitchScrollingOffAndOn)
{
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    callFromPage("overlayDidAppear");
    // While an overlay is shown, the page cannot scroll.
    EXPECT_FALSE(screen->webView()->isScrollEnabled());
    callFromPage("overlayDidDisappear");
    EXPECT_TRUE(screen->webView()->isScrollEnabled());
}

TEST_F(KitPage, PageEventsGoToAnalytics)
{
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    callFromPage("handleAction", "{ action: 'eventAction', analytics: { event_name: 'page_opened' } }");
    callFromPage("handleAction", "{ action: 'videoAction', analytics: { event_name: 'video_played', event_properties: { id: 3 } } }");
    callFromPage("handleAction", "{ action: 'eventAction', analytics: { event_name: 'not_sent', event_properties: [1] } }");
    callFromPage("handleAction", "{ action: 'eventAction', analytics: { event_name: 12 } }");
    callFromPage("handleAction", "{ action: 'eventAction', analytics: 'page_text', save_to_preferences: { kept: true } }");
    // Only string names with absent or dictionary properties are sent: array properties, a numeric
    // name and a plain string drop the event, yet the save still happens.
    EXPECT_EQ(cloudEvents(), (std::vector<std::string> { "page_opened {}", "video_played {id = 3}" }));
    EXPECT_EQ(callFromPage("getPreferences"), core::Value(R"({"kept":true})"));
}

TEST_F(KitPage, PreferencesAreMergedStoredAsBase64AndReadBack)
{
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    // Nothing stored answers an empty string; a stored value that cannot be read answers null, as
    // below.
    EXPECT_EQ(callFromPage("getPreferences"), core::Value(""));
    callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: { a: 1 } }");
    EXPECT_EQ(callFromPage("getPreferences"), core::Value(R"({"a":1})"));
    callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: { b: 2 } }");
    // Top-level keys merge, but a key saved again is replaced whole, so a:1 becomes {"c":3}; a
    // save that is not a dictionary changes nothing.
    callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: { a: { c: 3 } } }");
    callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: 'not a dictionary' }");
    std::string json = R"({"a":{"c":3},"b":2})";
    EXPECT_EQ(callFromPage("getPreferences"), core::Value(json));
    // The stored text is the Base64 of the exact JSON answered; glib allocates the encoding, hence
    // the g_free.
    gchar* base64 = g_base64_encode(reinterpret_cast<guchar const*>(json.data()), json.size());
    EXPECT_EQ(core::UserDefaults::standard().stringForKey(KDWebViewBridge::kPreferencesKey), std::string(base64));
    g_free(base64);

    // A stored value that is not Base64 reads as nothing and is replaced by the next save.
    core::UserDefaults::standard().setString(KDWebViewBridge::kPreferencesKey, "not base64!");
    EXPECT_EQ(callFromPage("getPreferences"), core::Value());
    callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: { d: 4 } }");
    EXPECT_EQ(callFromPage("getPreferences"), core::Value(R"({"d":4})"));
}

TEST_F(KitPage, PreferencesThatWouldPassTheirLimitAreRefusedAndTheStoredOnesKept)
{
    LogCapture log;
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    // About 100000 bytes alone is stored.
    EXPECT_EQ(callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: { a: 1, b: 'x'.repeat(100000) } }"), core::Value("Response from eventAction"));
    auto const stored = core::UserDefaults::standard().stringForKey(KDWebViewBridge::kPreferencesKey);
    ASSERT_TRUE(stored);

    // Each save alone would fit; with what is stored, it would not. The rest of the action goes on.
    EXPECT_EQ(callFromPage("handleAction", "{ action: 'eventAction', analytics: { event_name: 'sent' }, save_to_preferences: { c: 'x'.repeat(100000) } }"),
        core::Value(KDWebViewBridge::kPreferencesTooLargeAnswer));
    EXPECT_EQ(callFromPage("handleAction", "{ action: 'linkAction', web_url: 'https://www.example.com/', save_to_preferences: { d: 'x'.repeat(200000) } }"),
        core::Value(KDWebViewBridge::kPreferencesTooLargeAnswer));
    EXPECT_TRUE(log.contains("Page preferences not stored: with this save they would take "));
    EXPECT_TRUE(log.contains("bytes, more than the limit of 262144; the stored preferences are kept"));
    // The refused saves left the stored text untouched, while their analytics event and link still
    // went out.
    EXPECT_EQ(core::UserDefaults::standard().stringForKey(KDWebViewBridge::kPreferencesKey), stored);
    EXPECT_EQ(cloudEvents(), (std::vector<std::string> { "sent {}" }));
    EXPECT_EQ(opened, (std::vector<std::string> { "https://www.example.com/" }));

    // A save that fits still does.
    EXPECT_EQ(callFromPage("handleAction", "{ action: 'eventAction', save_to_preferences: { a: 2 } }"), core::Value("Response from eventAction"));
    auto read = callFromPage("getPreferences");
    ASSERT_TRUE(read.isText());
    // The small save merged into what was kept, so b's long text is still there after a:2.
    EXPECT_EQ(read.text()->substr(0, 13), R"({"a":2,"b":"x)");
}

TEST_F(KitPage, TheCloseActionAnswersSendsItsEventStoresAndCloses)
{
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    auto webView = screen->webView();
    // Evaluated directly rather than through callFromPage, since closing drops the web view before
    // any answer can be awaited.
    evaluate(*webView, "call('handleAction', { action: 'closeAction', analytics: { event_name: 'closed' }, save_to_preferences: { z: 1 } })");
    ASSERT_TRUE(spinUntil([&] { return !screen->parentViewController(); }));
    EXPECT_EQ(cloudEvents(), (std::vector<std::string> { "closed {}" }));
    EXPECT_TRUE(core::UserDefaults::standard().stringForKey(KDWebViewBridge::kPreferencesKey).has_value());
    EXPECT_EQ(hostMessages().back(), "KeluBrimble InvokeOnWebViewDidDisappear ");
    // Closing releases the web view and bridge, takes the view out, runs the block once and ends
    // with the disappear message.
    EXPECT_EQ(deallocations, 1);
    EXPECT_FALSE(screen->webView());
    EXPECT_FALSE(screen->bridge());
    EXPECT_FALSE(screen->view()->superview());
}

// The stand-in's parents' page, button by button, as a parent would use it in the app.
TEST_F(KitPage, TheStandInsParentsPageReachesEveryHandlerAndClosesFromThePromotionPage)
{
    servePage("/for-parents/kelu-zorbel/", standin::parentsPage());
    servePage("/promo/page.html", standin::promotionPage());
    openScreen("for-parents/kelu-zorbel/");
    auto webView = screen->webView();
    // text reads an element's content, press clicks the button whose label matches exactly, and
    // answers counts the page's log entries.
    auto text = [&](char const* id) { return evaluate(*webView, std::string("document.getElementById('") + id + "').textContent"); };
    auto press = [&](char const* label) {
        evaluate(*webView, std::string("[...document.querySelectorAll('button')].find(b => b.textContent === '") + label + "').click()");
    };
    auto answers = [&] { return evaluate(*webView, "document.querySelectorAll('#log li').length").value_or(core::Value()).integerValue(); };
    ASSERT_TRUE(spinUntil([&] { return text("native") == core::Value("Opened in the app."); })) << "isNativeAvailable answered";
    // On load the page itself calls three handlers, so three answers appear without a press.
    ASSERT_TRUE(spinUntil([&] { return answers() == 3; })) << "and homeButtonIsAvailable and getPreferences";
    EXPECT_FALSE(screen->shouldDismissWebViewWhenPaused());

    press("Read a tip"); // eventAction with preferences, then getPreferences shows them
    ASSERT_TRUE(spinUntil([&] { return text("prefs").value_or(core::Value()).textValue().find("tipRead") != std::string::npos; }));
    // The tip's eventAction sent exactly one cloud event.
    EXPECT_EQ(cloudEvents().size(), 1u);
    press("More");
    ASSERT_TRUE(spinUntil([&] { return !screen->webView()->isScrollEnabled(); })) << "overlayDidAppear";
    press("OK");
    ASSERT_TRUE(spinUntil([&] { return screen->webView()->isScrollEnabled(); })) << "overlayDidDisappear";
    for (char const* label : { "Website", "Privacy", "All apps", "Video" })
        press(label);
    // Three on load, two for the tip, two for More and OK, and one for each of the four buttons
    // make eleven; Video opened no address.
    ASSERT_TRUE(spinUntil([&] { return answers() == 11; }));
    EXPECT_EQ(opened, (std::vector<std::string> { "https://www.example.org/", "https://www.example.org/privacy", "https://www.example.org/apps" }));

    press("Our new game"); // loadUrl: the promotion page in the same screen, whose Close closes it
    ASSERT_TRUE(spinUntil([&] { return evaluate(*webView, "location.pathname") == core::Value("/promo/page.html"); }));
    // The promotion page keeps its own log, so its count starts again at one.
    ASSERT_TRUE(spinUntil([&] { return answers() == 1; })) << "the promotion page has the bridge too";
    press("Close");
    ASSERT_TRUE(spinUntil([&] { return !screen->parentViewController(); }));
    EXPECT_EQ(hostMessages().back(), "KeluBrimble InvokeOnWebViewDidDisappear ");
}

TEST_F(KitPage, ClosingTwiceSendsTwoMessagesAndRunsTheBlockOnce)
{
    servePage("/page", screenPage());
    openScreen("page");
    // The second close sends the disappear message again, but the deallocate block does not run a
    // second time.
    screen->closeWebView();
    screen->closeWebView();
    EXPECT_EQ(hostMessages(), (std::vector<std::string> { "KeluBrimble InvokeOnWebViewWillAppear ", "KeluBrimble InvokeOnWebViewDidDisappear ", "KeluBrimble InvokeOnWebViewDidDisappear " }));
    EXPECT_EQ(deallocations, 1);
}

TEST_F(KitPage, AModalScreenKeepsItsBridgeAndWebViewWhenItCloses)
{
    servePage("/page", screenPage());
    openScreen("page", true);
    // A modal screen only takes its web view out of the view tree; the web view and bridge stay,
    // and the block still runs once.
    screen->closeWebView();
    EXPECT_TRUE(screen->webView());
    EXPECT_TRUE(screen->bridge());
    EXPECT_FALSE(screen->webView()->superview());
    EXPECT_EQ(deallocations, 1);
}

TEST_F(KitPage, AFollowedCustomLinkGoesToTheHostAndClosesButAScriptSetAddressDoesNot)
{
    servePage("/page", screenPage());
    openScreen("page");
    auto webView = screen->webView();
    // Page script setting a custom or mail address: the engine refuses the load, which must neither
    // fail the page nor close the screen. The refusal comes a good while later (half a second to
    // seconds): wait for the engine's line about it.
    auto const pageAddress = webView->url();
    for (char const* address : { "custom:thing?x=1", "mailto:someone@example.com" }) {
        LogCapture engineLines(core::LogLevel::Debug);
        evaluate(*webView, std::string("location.href = '") + address + "'");
        // Waiting on the engine's own log line is what shows the refusal has come; the extra 300
        // ms leaves room for any alert or close that would follow it.
        EXPECT_TRUE(spinUntil([&] { return engineLines.contains(std::string("load of ") + address + " failed"); }));
        spinFor(std::chrono::milliseconds(300));
        EXPECT_FALSE(shownAlert()) << address;
        EXPECT_FALSE(screen->errorWhenLoading()) << address;
        EXPECT_TRUE(screen->parentViewController()) << address;
        EXPECT_EQ(hostMessages().size(), 1u) << address;
        // Only the opening message was sent and the address is unchanged, so neither refusal
        // touched the screen.
        EXPECT_EQ(webView->url(), pageAddress) << "the page stays";
    }

    // A followed custom link, unlike a script-set address, goes to the host with its whole address
    // and then closes the screen.
    evaluate(*webView, "document.getElementById('custom').click()");
    ASSERT_TRUE(spinUntil([&] { return !screen->parentViewController(); }));
    EXPECT_EQ(hostMessages(), (std::vector<std::string> { "KeluBrimble InvokeOnWebViewWillAppear ", "KeluBrimble OnWebViewCustomLink custom:thing?x=1", "KeluBrimble InvokeOnWebViewDidDisappear " }));
}

TEST_F(KitPage, ALoadUrlCallLoadsTheAddressUnchangedAndPaintsAgain)
{
    servePage("/page", screenPage());
    servePage("/second", screenPage("background-color: rgb(0, 255, 0)"));
    openScreen("page");
    waitForBridge();
    // The answer races the new page (which replaces the page that waits for it): only the load is checked.
    evaluate(*screen->webView(), "call('loadUrl', '" + server->address("second?y=2") + "')");
    // The address arrives exactly as given: loadUrl adds none of the kit's query keys.
    ASSERT_TRUE(spinUntil([&] { return screen->webView()->url() == server->address("second?y=2"); }));
    // The second page's rgb(0, 255, 0) wrap repaints the screen green.
    ASSERT_TRUE(spinUntil([&] { return sameColour(screen->view()->backgroundColor(), ui::Color::rgba(0, 1, 0, 1)); }));
    EXPECT_EQ(screen->webView()->url(), server->address("second?y=2"));
}

TEST_F(KitPage, AFailingPageShowsTheAlertAndClosingThenSaysError)
{
    // The base server's port is kept and that server replaced, so nothing answers on the old port.
    int deadPort = server->port();
    server = std::make_unique<testing_net::LoopbackServer>();
    screen = nullptr;
    // The screen's address on a port where nothing listens.
    auto address = "http://127.0.0.1:" + std::to_string(deadPort) + "/page";
    // Built by hand rather than through openScreen, which would require the load to end cleanly
    // before the test can look for the alert.
    screen = KDWebViewController::make(core::Bundle::open(std::filesystem::path(ZORBEL_SOURCE_DIR) / "resources/KeluBrimble.bundle"));
    screen->view()->setFrame(root->view()->bounds());
    screen->setDeallocateBlock([this] { ++deallocations; });
    screen->openURL(address);
    root->addChildViewController(screen);
    root->view()->addSubview(screen->view());
    ASSERT_TRUE(spinUntil([&] { return shownAlert() != nullptr; }));
    auto alert = shownAlert();
    EXPECT_EQ(alert->title(), "Oh no!");
    EXPECT_FALSE(alert->message().empty());
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string> { "OK" }));
    EXPECT_TRUE(screen->errorWhenLoading());
    // A failed load ends with the error flag set and no spinner left.
    EXPECT_FALSE(screen->loadingIndicator());

    alert->dismissWithClickedButtonIndex(0, false);
    ASSERT_TRUE(spinUntil([&] { return deallocations == 1; }));
    // After a failed load the disappear message carries "error" as its text.
    EXPECT_EQ(hostMessages().back(), "KeluBrimble InvokeOnWebViewDidDisappear error");
}

TEST_F(KitPage, AForeignHostsBridgeCallIsDropped)
{
    LogCapture log;
    // Replaces every setting, so the loopback host is no longer listed.
    services::Settings::setShared(services::Settings({ { "MakerPageHosts", core::Value::makeArray({ "www.kelubrimble.invalid" }) } }));
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    evaluate(*screen->webView(), "results = []; call('handleAction', { action: 'closeAction' })");
    EXPECT_TRUE(spinUntil([&] { return log.contains("outside the maker's hosts were dropped"); }));
    // The extra wait gives a wrongly accepted close time to happen before the checks.
    spinFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(screen->parentViewController());
    EXPECT_EQ(evaluate(*screen->webView(), "results.length"), core::Value(0));
}

TEST_F(KitPage, TheParentsPageHostWrittenWithItsPortIsAnswered)
{
    // Settings hold only the parents' page host, written with its port, and that is enough for
    // calls to be answered.
    services::Settings::setShared(services::Settings({ { "ParentsPageHost", "127.0.0.1:" + std::to_string(server->port()) } }));
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    EXPECT_EQ(callFromPage("isNativeAvailable"), core::Value("true"));
}

TEST_F(KitPage, LeavingTheForegroundClosesUnlessThePageHasAHomeButton)
{
    servePage("/page", screenPage());
    openScreen("page");
    waitForBridge();
    // The page announcing its home button disarms the close on leaving the foreground.
    callFromPage("homeButtonIsAvailable");
    core::NotificationCenter::defaultCenter().post(ui::ApplicationWillResignActiveNotification, ui::Application::sharedPointer());
    EXPECT_TRUE(screen->parentViewController());

    // Coming on screen again arms the close.
    screen->viewWillAppear(false);
    core::NotificationCenter::defaultCenter().post(ui::ApplicationWillResignActiveNotification, ui::Application::sharedPointer());
    EXPECT_FALSE(screen->parentViewController());
    EXPECT_EQ(hostMessages().back(), "KeluBrimble InvokeOnWebViewDidDisappear ");
}

} // namespace
