/*
 * Drives a web engine that is loaded from a module, and shows its widget through whatever
 * NativeWidgetHost is installed. WebView owns an Engine, which is the engine's client. Every
 * engine event, decision or script answer is posted to the main queue and reaches the delegate
 * only if the view still lives. The engine can only find its view once bindEngine has stored a
 * weak owner, so each load calls it first. didMoveToWindow shows the widget when the view enters a
 * window and hides it when the view leaves one.
 */
#include "web/WebView.h"

#include "web/NativeWidgetHost.h"
#include "web/WebEngine.h"

#include "core/Json.h"
#include "core/LoadableModule.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>


namespace web {

namespace {

// One process-wide weak slot. install replaces it, and installed() returns null once the host it
// holds has been destroyed.
std::weak_ptr<NativeWidgetHost>& installedHost()
{
    static std::weak_ptr<NativeWidgetHost> host;
    return host;
}

// The engine module, loaded once with the first web view (null when it cannot be loaded). Only the
// module beside the app is ever loaded.
CreateWebEngine engineFactory()
{
    // The static is initialised on the first call only, so a failed load is cached as null and
    // never retried in this process.
    static CreateWebEngine const factory = []() -> CreateWebEngine {
        auto create = core::loadModuleEntryAs<CreateWebEngine>(core::modulePath(ZORBEL_WEB_ENGINE_MODULE), kCreateWebEngineSymbol);
        if (!create) {
            core::Log::system("web view: the web engine module did not load, so pages fail to load: " + create.error());
            return nullptr;
        }
        return *create;
    }();
    return factory;
}

bool isWebAddress(std::string const& url)
{
    char* scheme = g_uri_parse_scheme(url.c_str());
    if (!scheme)
        return false;
    bool web = g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0;
    g_free(scheme);
    return web;
}

core::Value valueOf(ScriptValue const& value)
{
    // JSON text that fails to parse falls back to a text value holding the raw string, as non-JSON
    // text does.
    if (value.isJson) {
        if (auto parsed = core::Json::parse(value.text))
            return *parsed;
    }
    return core::Value(value.text);
}

} // namespace

void NativeWidgetHost::install(std::weak_ptr<NativeWidgetHost> host)
{
    installedHost() = std::move(host);
}

std::shared_ptr<NativeWidgetHost> NativeWidgetHost::installed()
{
    return installedHost().lock();
}

// Hears the engine and moves what it hears to the main queue, where the WebView (if it is still
// there) tells its delegate.
struct WebView::Engine final : public WebEngineClient {
    std::unique_ptr<WebEngine> engine;
    // Empty until bindEngine runs, so events that come earlier are dropped by post.
    std::weak_ptr<WebView> owner;

    template<class F>
    void post(F call)
    {
        // The lambda copies the weak owner, so an event for a destroyed view is discarded instead
        // of reaching a dangling WebView.
        core::RunLoop::main().post([owner = owner, call = std::move(call)] {
            if (auto webView = owner.lock())
                call(*webView);
        });
    }

    void engineNavigation(NavigationAction action, DecisionHandler decisionHandler) override
    {
        post([action = std::move(action), decisionHandler = std::move(decisionHandler)](WebView& webView) {
            auto delegate = webView.navigationDelegate();
            // With no delegate, every navigation is allowed, so loads proceed without one.
            if (!delegate)
                return decisionHandler(NavigationPolicy::Allow);
            delegate->webViewDecidePolicyForNavigationAction(webView, action, decisionHandler);
        });
    }
    void engineLoadStarted() override
    {
        post([](WebView& webView) {
            if (auto delegate = webView.navigationDelegate())
                delegate->webViewDidStartProvisionalNavigation(webView);
        });
    }
    void engineLoadFinished() override
    {
        post([](WebView& webView) {
            if (auto delegate = webView.navigationDelegate())
                delegate->webViewDidFinishNavigation(webView);
        });
    }
    void engineLoadFailed(bool provisional, WebError error) override
    {
        post([provisional, error = std::move(error)](WebView& webView) {
            auto delegate = webView.navigationDelegate();
            if (!delegate)
                return;
            if (provisional)
                delegate->webViewDidFailProvisionalNavigation(webView, error);
            else
                delegate->webViewDidFailNavigation(webView, error);
        });
    }
    // Runs at once inside the engine's signal and is not posted, because logging does not touch
    // the view.
    void engineLog(std::string line, bool system) override
    {
        if (system)
            core::Log::system(line);
        else
            core::Log::debug(line);
    }
};

std::shared_ptr<WebView> WebView::make(ui::Rect frame)
{
    return std::make_shared<WebView>(frame);
}

void WebView::bindEngine()
{
    // Set only while the owner is unset or gone. sharedAs works only once a shared_ptr owns the
    // view, as make() arranges.
    if (m_engine && m_engine->owner.expired())
        m_engine->owner = sharedAs<WebView>();
}

WebView::WebView(ui::Rect frame)
    : ui::View(frame)
{
    // Without GTK or the module, m_engine stays null, and every method below checks for that.
    if (!gtk_is_initialized())
        return;
    CreateWebEngine create = engineFactory();
    if (!create)
        return;
    // The Engine is allocated first so its address can be given to the engine as the client.
    m_engine = std::make_unique<Engine>();
    m_engine->engine.reset(create(m_engine.get()));
}

WebView::~WebView()
{
    // A host that went first (its window closed) took the widget off already.
    if (auto host = m_shownIn.lock(); host && m_engine)
        host->hide(engineWidget());
}

bool WebView::isEngineAvailable()
{
    return gtk_is_initialized() && engineFactory();
}

std::optional<std::string> WebView::url() const
{
    if (!m_engine)
        return std::nullopt;
    return m_engine->engine->uri();
}

bool WebView::isLoading() const
{
    return m_engine && m_engine->engine->isLoading();
}

void WebView::failEarly(WebError error)
{
    // Posting keeps the failure out of the call to loadRequest, and the weak pointer drops it if
    // the view has gone.
    core::RunLoop::main().post([weak = std::weak_ptr<WebView>(sharedAs<WebView>()), error = std::move(error)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto delegate = self->navigationDelegate())
            delegate->webViewDidFailProvisionalNavigation(*self, error);
    });
}

void WebView::loadRequest(std::string const& url)
{
    loadRequest(url, {});
}

void WebView::loadRequest(std::string const& url, HeaderFields const& headerFields)
{
    // The address is checked before the engine, so a refused address is logged even when there is
    // no engine.
    if (!isWebAddress(url)) {
        core::Log::system("web view: only http and https addresses are loaded; refused \"" + url + "\"");
        return failEarly({ "WebView", WebError::kUnsupportedAddress, "The address is not a web address." });
    }
    if (!m_engine)
        return failEarly({ "WebView", WebError::kUnsupportedAddress, "There is no web engine." });
    bindEngine();
    // Without extra fields, the plain load is used rather than building a request.
    if (headerFields.empty())
        m_engine->engine->loadURI(url);
    else
        m_engine->engine->loadURI(url, headerFields);
}

void WebView::loadHTMLString(std::string const& html, std::optional<std::string> const& baseURL)
{
    if (!m_engine)
        return failEarly({ "WebView", WebError::kUnsupportedAddress, "There is no web engine." });
    bindEngine();
    m_engine->engine->loadHTML(html, baseURL);
}

void WebView::stopLoading()
{
    if (m_engine)
        m_engine->engine->stop();
}

void WebView::evaluateJavaScript(std::string const& script, ScriptCompletion completion)
{
    if (!m_engine) {
        // With no engine the answer is an error with code 0, still delivered later on the main
        // queue.
        core::RunLoop::main().post([completion = std::move(completion)] {
            if (completion)
                completion(std::nullopt, WebError { "WebView", 0, "There is no web engine." });
        });
        return;
    }
    // The engine's answer is converted where it arrives, then the completion runs on a later turn
    // of the main queue.
    m_engine->engine->evaluate(script, [completion = std::move(completion)](std::optional<ScriptValue> value, std::optional<WebError> error) {
        std::optional<core::Value> answer;
        if (value)
            answer = valueOf(*value);
        core::RunLoop::main().post([completion, answer = std::move(answer), error = std::move(error)] {
            if (completion)
                completion(answer, error);
        });
    });
}

void WebView::setScrollEnabled(bool enabled)
{
    // Stored even without an engine, so isScrollEnabled reports what was asked.
    m_scrollEnabled = enabled;
    if (!m_engine)
        return;
    m_engine->engine->setScrollEnabled(enabled);
}

void WebView::setPageBackgroundColor(ui::Color color)
{
    // The view's own background changes whether or not there is an engine.
    setBackgroundColor(color);
    if (!m_engine)
        return;
    m_engine->engine->setBackgroundColor(color.red, color.green, color.blue, color.alpha);
}

GtkWidget* WebView::engineWidget() const
{
    return m_engine ? m_engine->engine->widget() : nullptr;
}

void WebView::didMoveToWindow()
{
    if (!m_engine)
        return;
    bool inWindow = window() != nullptr;
    auto shownIn = m_shownIn.lock();
    // Shown only when the view is in a window and no host holds it yet. With no host installed,
    // nothing shows until the view moves again.
    if (inWindow && !shownIn) {
        if (auto host = NativeWidgetHost::installed()) {
            m_shownIn = host;
            host->show(engineWidget(), sharedAs<WebView>());
        }
    } else if (!inWindow && shownIn) {
        // m_shownIn is reset so a later move into a window shows the widget again.
        shownIn->hide(engineWidget());
        m_shownIn.reset();
    }
}

} // namespace web
