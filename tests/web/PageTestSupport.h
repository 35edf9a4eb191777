#pragma once
// Page tests: the real web engine (needs a display; ctest runs the program under xvfb-run, and
// without a display the tests skip) against pages served by a LoopbackServer on 127.0.0.1. The core
// run loop is driven by GLib, as in the app, so the engine's posted callbacks arrive.

#include "net/LoopbackServer.h"

#include "web/NavigationDelegate.h"
#include "web/WebView.h"

#include "core/GLibRunLoopDriver.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace page_tests {

// Turns the main context until `done` or `limit` has passed; answers `done()`. The ceiling is
// generous: the wait ends as soon as `done` holds, and the engine's page process answers slowly on a
// loaded machine (the sanitizer build's tests side by side).
inline bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

// Turns the main context for a while (to see that something does not happen).
inline void spinFor(std::chrono::milliseconds time)
{
    spinUntil([] { return false; }, time);
}

inline bool haveDisplay()
{
    // A failed gtk_init_check() answers true when asked again: without a display, never ask.
    static bool const have = (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) && gtk_init_check();
    return have;
}

// A page as the maker's pages start the bridge: callbacks in window.WVJBCallbacks and a hidden frame
// that asks for the script. `results` collects what the page's callbacks receive.
inline std::string bridgePage(std::string const& body = {})
{
    return R"(<html><body><script>
window.results = [];
window.WVJBCallbacks = [function (bridge) { window.bridgeReady = true; }];
var frame = document.createElement('iframe');
frame.style.display = 'none';
frame.src = 'https://__bridge_loaded__';
document.documentElement.appendChild(frame);
</script>)" + body + "</body></html>";
}

// Records what a web view tells its delegate, one line per call, and answers navigation questions
// with `policy` (Allow unless a test changes it).
class RecordingDelegate : public web::NavigationDelegate {
public:
    void webViewDecidePolicyForNavigationAction(web::WebView&, web::NavigationAction const& action, web::DecisionHandler decisionHandler) override
    {
        actions.push_back(action);
        lines.push_back("decide " + action.url);
        decisionHandler(policy ? policy(action) : web::NavigationPolicy::Allow);
    }
    void webViewDidFinishNavigation(web::WebView&) override { lines.push_back("finish"); ++finished; }
    void webViewDidFailNavigation(web::WebView&, web::WebError const& error) override
    {
        lines.push_back("fail " + std::to_string(error.code));
        errors.push_back(error);
    }
    void webViewDidFailProvisionalNavigation(web::WebView&, web::WebError const& error) override
    {
        lines.push_back("provisional " + std::to_string(error.code));
        errors.push_back(error);
    }

    std::function<web::NavigationPolicy(web::NavigationAction const&)> policy;
    std::vector<std::string> lines;
    std::vector<web::NavigationAction> actions;
    std::vector<web::WebError> errors;
    int finished = 0;
};

// Captures log lines of one level (system lines unless told).
class LogCapture {
public:
    explicit LogCapture(core::LogLevel captured = core::LogLevel::System)
    {
        m_sink = core::Log::addSink([this, captured](core::LogLevel level, std::string const& line) {
            if (level != captured)
                return;
            std::lock_guard lock(m_lock);
            m_lines.push_back(line);
        });
    }
    bool contains(std::string const& part) const
    {
        std::lock_guard lock(m_lock);
        for (auto const& line : m_lines) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    core::Log::SinkHandle m_sink;
};

// One web view kept for the whole program: the views of the tests share its page process instead of
// each starting one.
inline std::shared_ptr<web::WebView>& processKeeper()
{
    static std::shared_ptr<web::WebView> keeper;
    return keeper;
}

class KeeperRelease : public testing::Environment {
public:
    void TearDown() override { processKeeper().reset(); }
};

inline testing::Environment* const keeperRelease = testing::AddGlobalTestEnvironment(new KeeperRelease);

class PageTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(haveDisplay()) << "page tests need a display: run them under tests/scripts/under-xvfb.sh (ctest does)";
        driver = std::make_unique<core::GLibRunLoopDriver>(core::RunLoop::main());
        if (!processKeeper())
            processKeeper() = web::WebView::make();
        server = std::make_unique<testing_net::LoopbackServer>();
    }
    void TearDown() override
    {
        // Let the engine's last callbacks arrive while everything is still here.
        spinFor(std::chrono::milliseconds(20));
        server.reset();
        driver.reset();
    }

    void servePage(std::string const& path, std::string const& html) { server->reply(path, 200, html, "text/html; charset=utf-8"); }

    // The script's answer, waited for.
    std::optional<core::Value> evaluate(web::WebView& webView, std::string const& script, std::optional<web::WebError>* error = nullptr)
    {
        bool done = false;
        std::optional<core::Value> result;
        webView.evaluateJavaScript(script, [&](std::optional<core::Value> const& answer, std::optional<web::WebError> const& failure) {
            result = answer;
            if (error)
                *error = failure;
            done = true;
        });
        EXPECT_TRUE(spinUntil([&] { return done; })) << script;
        return result;
    }

    // Loads `url` and waits for its finish (or failure).
    void loadAndWait(web::WebView& webView, RecordingDelegate& delegate, std::string const& url)
    {
        auto before = delegate.finished + delegate.errors.size();
        webView.loadRequest(url);
        ASSERT_TRUE(spinUntil([&] { return delegate.finished + delegate.errors.size() > before; })) << url;
    }

    std::unique_ptr<core::GLibRunLoopDriver> driver;
    std::unique_ptr<testing_net::LoopbackServer> server;
};

} // namespace page_tests
