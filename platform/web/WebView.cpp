#include "web/WebView.h"

#include "web/NativeWidgetHost.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <webkit/webkit.h>

namespace web {

namespace {

NativeWidgetHost*& installedHost()
{
    static NativeWidgetHost* host = nullptr;
    return host;
}

// One network session for every web view of the process, made with the first one. Ephemeral: the
// pages' cookies and storage are not written to disk.
WebKitNetworkSession* sharedSession()
{
    static WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    return session;
}

// The engine view made last, while it lives: new views share its page process rather than start one
// of their own (seconds on a slow machine).
WebKitWebView*& processAnchor()
{
    static WebKitWebView* anchor = nullptr;
    return anchor;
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

NavigationType navigationTypeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationType::FormResubmitted;
    default:
        return NavigationType::Other;
    }
}

WebError errorOf(GError const* error)
{
    WebError result { g_quark_to_string(error->domain), error->code, error->message ? error->message : "" };
    // The engine's own cancellations (stopped, replaced, refused by a policy answer) all read as the
    // one cancelled code, as callers expect of a cancelled load.
    bool cancelled = (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
        || (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (cancelled)
        result.code = WebError::kCancelled;
    return result;
}

core::Value valueOf(JSCValue* value)
{
    if (jsc_value_is_null(value))
        return {};
    if (jsc_value_is_boolean(value))
        return bool(jsc_value_to_boolean(value));
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        core::Value result { std::string(text ? text : "") };
        g_free(text);
        return result;
    }
    if (char* json = jsc_value_to_json(value, 0)) {
        auto parsed = core::Json::parse(json);
        g_free(json);
        if (parsed)
            return *parsed;
    }
    char* text = jsc_value_to_string(value);
    core::Value result { std::string(text ? text : "") };
    g_free(text);
    return result;
}

// A policy decision kept until its handler answers; one left unanswered is refused when it goes.
struct PendingDecision {
    explicit PendingDecision(WebKitPolicyDecision* decision)
        : decision(WEBKIT_POLICY_DECISION(g_object_ref(decision)))
    {
    }
    ~PendingDecision()
    {
        if (!answered)
            webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    void answer(NavigationPolicy policy)
    {
        if (answered)
            return;
        answered = true;
        if (policy == NavigationPolicy::Allow)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
    }
    WebKitPolicyDecision* decision;
    bool answered = false;
};

} // namespace

void NativeWidgetHost::install(NativeWidgetHost* host)
{
    installedHost() = host;
}

NativeWidgetHost* NativeWidgetHost::installed()
{
    return installedHost();
}

// The engine's view and the signal plumbing. Signals only post to the main queue; the posted calls
// find the WebView through a weak reference and skip it when it has gone.
struct WebView::Engine {
    WebKitWebView* view = nullptr; // owned reference
    WebKitUserContentManager* content = nullptr; // owned reference
    WebKitUserStyleSheet* noScrolling = nullptr; // owned reference
    std::weak_ptr<WebView> owner;
    bool failed = false; // the present main-frame load failed (its "finished" follows and is not one)

    ~Engine()
    {
        g_signal_handlers_disconnect_by_data(view, this);
        webkit_web_view_stop_loading(view);
        // The view may be going inside a delegate call that one of its own signals led to; it is
        // released on a later turn, never inside its own signal.
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        }, view, nullptr);
        if (noScrolling)
            webkit_user_style_sheet_unref(noScrolling);
        g_object_unref(content);
    }

    template<class F>
    void post(F call)
    {
        core::RunLoop::main().post([owner = owner, call = std::move(call)] {
            if (auto webView = owner.lock())
                call(*webView);
        });
    }

    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        auto* self = static_cast<Engine*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // Nothing is downloaded: a response the engine cannot show is refused.
            if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                webkit_policy_decision_ignore(decision);
            else
                webkit_policy_decision_use(decision);
            return TRUE;
        }
        WebKitNavigationAction* navigation = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        NavigationAction action;
        action.url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
        action.type = navigationTypeOf(webkit_navigation_action_get_navigation_type(navigation));
        action.opensNewWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        auto pending = std::make_shared<PendingDecision>(decision);
        if (action.opensNewWindow) {
            // No second window ever opens; the delegate still hears of the link (and may act on it).
            pending->answer(NavigationPolicy::Cancel);
        }
        self->post([action = std::move(action), pending](WebView& webView) {
            auto delegate = webView.navigationDelegate();
            if (!delegate)
                return pending->answer(NavigationPolicy::Allow);
            delegate->webViewDecidePolicyForNavigationAction(webView, action, [pending](NavigationPolicy policy) { pending->answer(policy); });
        });
        return TRUE;
    }

    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<Engine*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->failed = false;
            return;
        }
        if (event != WEBKIT_LOAD_FINISHED || self->failed)
            return;
        self->post([](WebView& webView) {
            if (auto delegate = webView.navigationDelegate())
                delegate->webViewDidFinishNavigation(webView);
        });
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, char const* uri, GError* error, gpointer data)
    {
        auto* self = static_cast<Engine*>(data);
        self->failed = true;
        bool provisional = event == WEBKIT_LOAD_STARTED;
        WebError failure = errorOf(error);
        core::Log::debug(std::string("web view: load of ") + (uri ? uri : "?") + " failed: " + failure.description);
        self->post([provisional, failure = std::move(failure)](WebView& webView) {
            auto delegate = webView.navigationDelegate();
            if (!delegate)
                return;
            if (provisional)
                delegate->webViewDidFailProvisionalNavigation(webView, failure);
            else
                delegate->webViewDidFailNavigation(webView, failure);
        });
        return TRUE; // no error page of the engine's own
    }

    static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer)
    {
        core::Log::system("web view: the page's process ended (reason " + std::to_string(int(reason)) + ")");
    }
};

std::shared_ptr<WebView> WebView::make(ui::Rect frame)
{
    return std::make_shared<WebView>(frame);
}

void WebView::bindEngine()
{
    if (m_engine && m_engine->owner.expired())
        m_engine->owner = sharedAs<WebView>();
}

WebView::WebView(ui::Rect frame)
    : ui::View(frame)
{
    if (!isEngineAvailable())
        return;
    m_engine = std::make_unique<Engine>();
    m_engine->content = webkit_user_content_manager_new();
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE,
        "media-playback-requires-user-gesture", FALSE,
        "javascript-can-open-windows-automatically", FALSE,
        "enable-developer-extras", FALSE,
        nullptr);
    WebKitWebView* anchor = processAnchor();
    GtkWidget* widget = anchor
        ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor, "user-content-manager", m_engine->content, "settings", settings, nullptr))
        : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", sharedSession(), "user-content-manager", m_engine->content, "settings", settings, nullptr));
    g_object_unref(settings);
    m_engine->view = WEBKIT_WEB_VIEW(g_object_ref_sink(widget));
    if (anchor)
        g_object_remove_weak_pointer(G_OBJECT(anchor), reinterpret_cast<gpointer*>(&processAnchor()));
    processAnchor() = m_engine->view;
    g_object_add_weak_pointer(G_OBJECT(m_engine->view), reinterpret_cast<gpointer*>(&processAnchor()));
    g_signal_connect(widget, "decide-policy", G_CALLBACK(&Engine::decidePolicy), m_engine.get());
    g_signal_connect(widget, "load-changed", G_CALLBACK(&Engine::loadChanged), m_engine.get());
    g_signal_connect(widget, "load-failed", G_CALLBACK(&Engine::loadFailed), m_engine.get());
    g_signal_connect(widget, "web-process-terminated", G_CALLBACK(&Engine::webProcessTerminated), m_engine.get());
}

WebView::~WebView()
{
    if (m_shownIn && m_engine)
        m_shownIn->hide(engineWidget());
}

bool WebView::isEngineAvailable()
{
    return gtk_is_initialized();
}

std::optional<std::string> WebView::url() const
{
    if (!m_engine)
        return std::nullopt;
    char const* uri = webkit_web_view_get_uri(m_engine->view);
    if (!uri)
        return std::nullopt;
    return std::string(uri);
}

bool WebView::isLoading() const
{
    return m_engine && webkit_web_view_is_loading(m_engine->view);
}

void WebView::failEarly(WebError error)
{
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
    if (!isWebAddress(url)) {
        core::Log::system("web view: only http and https addresses are loaded; refused \"" + url + "\"");
        return failEarly({ "WebView", WebError::kUnsupportedAddress, "The address is not a web address." });
    }
    if (!m_engine)
        return failEarly({ "WebView", WebError::kUnsupportedAddress, "There is no web engine." });
    bindEngine();
    webkit_web_view_load_uri(m_engine->view, url.c_str());
}

void WebView::loadHTMLString(std::string const& html, std::optional<std::string> const& baseURL)
{
    if (!m_engine)
        return failEarly({ "WebView", WebError::kUnsupportedAddress, "There is no web engine." });
    bindEngine();
    webkit_web_view_load_html(m_engine->view, html.c_str(), baseURL ? baseURL->c_str() : nullptr);
}

void WebView::stopLoading()
{
    if (m_engine)
        webkit_web_view_stop_loading(m_engine->view);
}

namespace {

struct ScriptCall {
    WebView::ScriptCompletion completion;
};

void scriptFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::optional<core::Value> answer;
    std::optional<WebError> failure;
    if (error) {
        failure = errorOf(error);
        g_error_free(error);
    } else if (value) {
        if (!jsc_value_is_undefined(value))
            answer = valueOf(value);
    }
    if (value)
        g_object_unref(value);
    core::RunLoop::main().post([completion = std::move(call->completion), answer = std::move(answer), failure = std::move(failure)] {
        if (completion)
            completion(answer, failure);
    });
}

} // namespace

void WebView::evaluateJavaScript(std::string const& script, ScriptCompletion completion)
{
    if (!m_engine) {
        core::RunLoop::main().post([completion = std::move(completion)] {
            if (completion)
                completion(std::nullopt, WebError { "WebView", 0, "There is no web engine." });
        });
        return;
    }
    auto* call = new ScriptCall { std::move(completion) };
    webkit_web_view_evaluate_javascript(m_engine->view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr, &scriptFinished, call);
}

void WebView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    if (!m_engine)
        return;
    // The engine has no switch for scrolling; a user style sheet that stops the page's own scrolling
    // does it, applied to the present page at once and to the pages that follow.
    if (!m_engine->noScrolling) {
        m_engine->noScrolling = webkit_user_style_sheet_new("html, body { overflow: hidden !important; overscroll-behavior: none !important; }",
            WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    }
    if (enabled)
        webkit_user_content_manager_remove_style_sheet(m_engine->content, m_engine->noScrolling);
    else
        webkit_user_content_manager_add_style_sheet(m_engine->content, m_engine->noScrolling);
}

void WebView::setPageBackgroundColor(ui::Color color)
{
    setBackgroundColor(color);
    if (!m_engine)
        return;
    GdkRGBA rgba { float(color.red), float(color.green), float(color.blue), float(color.alpha) };
    webkit_web_view_set_background_color(m_engine->view, &rgba);
}

GtkWidget* WebView::engineWidget() const
{
    return m_engine ? GTK_WIDGET(m_engine->view) : nullptr;
}

void WebView::didMoveToWindow()
{
    if (!m_engine)
        return;
    bool inWindow = window() != nullptr;
    if (inWindow && !m_shownIn) {
        if (NativeWidgetHost* host = NativeWidgetHost::installed()) {
            m_shownIn = host;
            host->show(engineWidget(), sharedAs<WebView>());
        }
    } else if (!inWindow && m_shownIn) {
        m_shownIn->hide(engineWidget());
        m_shownIn = nullptr;
    }
}

} // namespace web
