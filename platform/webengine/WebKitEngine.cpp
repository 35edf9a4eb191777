// The web engine module: web::WebEngine over WebKitGTK 6.0. Loaded by web::WebView with the first
// page; nothing else of the process links WebKit.

#include "web/WebEngine.h"

#include <webkit/webkit.h>

#include <memory>

namespace {

// One network session for every engine of the process. Ephemeral: the pages' cookies and storage
// are not written to disk.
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

web::NavigationType navigationTypeOf(WebKitNavigationType type)
{
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return web::NavigationType::LinkActivated;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        return web::NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
        return web::NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
        return web::NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return web::NavigationType::FormResubmitted;
    default:
        return web::NavigationType::Other;
    }
}

web::WebError errorOf(GError const* error)
{
    web::WebError result { g_quark_to_string(error->domain), error->code, error->message ? error->message : "" };
    // The engine's own cancellations (stopped, replaced, refused by a policy answer) all read as the
    // one cancelled code, as callers expect of a cancelled load.
    bool cancelled = (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
        || (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    if (cancelled)
        result.code = web::WebError::kCancelled;
    else if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)
        result.code = web::WebError::kCannotShowAddress;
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
    PendingDecision(PendingDecision const&) = delete;
    PendingDecision& operator=(PendingDecision const&) = delete;
    void answer(web::NavigationPolicy policy)
    {
        if (answered)
            return;
        answered = true;
        if (policy == web::NavigationPolicy::Allow)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
    }
    WebKitPolicyDecision* decision;
    bool answered = false;
};

class WebKitEngine final : public web::WebEngine {
public:
    explicit WebKitEngine(web::WebEngineClient* client)
        : m_client(client)
    {
        m_content = webkit_user_content_manager_new();
        WebKitSettings* settings = webkit_settings_new_with_settings(
            "enable-javascript", TRUE,
            "media-playback-requires-user-gesture", FALSE,
            "javascript-can-open-windows-automatically", FALSE,
            "enable-developer-extras", FALSE,
            nullptr);
        WebKitWebView* anchor = processAnchor();
        GtkWidget* widget = anchor
            ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor, "user-content-manager", m_content, "settings", settings, nullptr))
            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", sharedSession(), "user-content-manager", m_content, "settings", settings, nullptr));
        g_object_unref(settings);
        m_view = WEBKIT_WEB_VIEW(g_object_ref_sink(widget));
        if (anchor)
            g_object_remove_weak_pointer(G_OBJECT(anchor), reinterpret_cast<gpointer*>(&processAnchor()));
        processAnchor() = m_view;
        g_object_add_weak_pointer(G_OBJECT(m_view), reinterpret_cast<gpointer*>(&processAnchor()));
        g_signal_connect(widget, "decide-policy", G_CALLBACK(&WebKitEngine::decidePolicy), this);
        g_signal_connect(widget, "load-changed", G_CALLBACK(&WebKitEngine::loadChanged), this);
        g_signal_connect(widget, "load-failed", G_CALLBACK(&WebKitEngine::loadFailed), this);
        g_signal_connect(widget, "web-process-terminated", G_CALLBACK(&WebKitEngine::webProcessTerminated), this);
    }

    ~WebKitEngine() override
    {
        g_signal_handlers_disconnect_by_data(m_view, this);
        webkit_web_view_stop_loading(m_view);
        // The view may be going inside a call that one of its own signals led to; it is released on
        // a later turn, never inside its own signal.
        g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) -> gboolean {
            g_object_unref(data);
            return G_SOURCE_REMOVE;
        }, m_view, nullptr);
        if (m_noScrolling)
            webkit_user_style_sheet_unref(m_noScrolling);
        g_object_unref(m_content);
    }

    GtkWidget* widget() const override { return GTK_WIDGET(m_view); }

    std::optional<std::string> uri() const override
    {
        char const* uri = webkit_web_view_get_uri(m_view);
        return uri ? std::optional<std::string>(uri) : std::nullopt;
    }

    bool isLoading() const override { return webkit_web_view_is_loading(m_view); }
    void loadURI(std::string const& uri) override { webkit_web_view_load_uri(m_view, uri.c_str()); }
    void loadURI(std::string const& uri, web::HeaderFields const& headerFields) override
    {
        WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
        if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
            for (auto const& [name, value] : headerFields)
                soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
        webkit_web_view_load_request(m_view, request);
        g_object_unref(request);
    }
    void loadHTML(std::string const& html, std::optional<std::string> const& baseURI) override
    {
        webkit_web_view_load_html(m_view, html.c_str(), baseURI ? baseURI->c_str() : nullptr);
    }
    void stop() override { webkit_web_view_stop_loading(m_view); }

    void evaluate(std::string const& script, ScriptCallback callback) override
    {
        auto* call = new ScriptCallback(std::move(callback));
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr, &WebKitEngine::scriptFinished, call);
    }

    void setScrollEnabled(bool enabled) override
    {
        // The engine has no switch for scrolling; a user style sheet that stops the page's own
        // scrolling does it, applied to the present page at once and to the pages that follow.
        if (!m_noScrolling) {
            m_noScrolling = webkit_user_style_sheet_new("html, body { overflow: hidden !important; overscroll-behavior: none !important; }",
                WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        }
        if (enabled)
            webkit_user_content_manager_remove_style_sheet(m_content, m_noScrolling);
        else
            webkit_user_content_manager_add_style_sheet(m_content, m_noScrolling);
    }

    void setBackgroundColor(double red, double green, double blue, double alpha) override
    {
        GdkRGBA rgba { float(red), float(green), float(blue), float(alpha) };
        webkit_web_view_set_background_color(m_view, &rgba);
    }

private:
    static void scriptFinished(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<ScriptCallback> callback(static_cast<ScriptCallback*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::optional<web::ScriptValue> answer;
        std::optional<web::WebError> failure;
        if (error) {
            failure = errorOf(error);
            g_error_free(error);
        } else if (value && !jsc_value_is_undefined(value)) {
            char* json = jsc_value_to_json(value, 0);
            if (json) {
                answer = web::ScriptValue { true, json };
                g_free(json);
            } else {
                char* text = jsc_value_to_string(value);
                answer = web::ScriptValue { false, text ? text : "" };
                g_free(text);
            }
        }
        if (value)
            g_object_unref(value);
        if (*callback)
            (*callback)(std::move(answer), std::move(failure));
    }

    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
    {
        auto* self = static_cast<WebKitEngine*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // Nothing is downloaded: a response the engine cannot show is refused.
            if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
                webkit_policy_decision_ignore(decision);
            else
                webkit_policy_decision_use(decision);
            return TRUE;
        }
        WebKitNavigationAction* navigation = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        web::NavigationAction action;
        action.url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(navigation));
        action.type = navigationTypeOf(webkit_navigation_action_get_navigation_type(navigation));
        action.opensNewWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        auto pending = std::make_shared<PendingDecision>(decision);
        // No second window ever opens; the client still hears of the link (and may act on it).
        if (action.opensNewWindow)
            pending->answer(web::NavigationPolicy::Cancel);
        self->m_client->engineNavigation(std::move(action), [pending](web::NavigationPolicy policy) { pending->answer(policy); });
        return TRUE;
    }

    static void loadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<WebKitEngine*>(data);
        if (event == WEBKIT_LOAD_STARTED) {
            self->m_failed = false;
            self->m_client->engineLoadStarted();
            return;
        }
        if (event == WEBKIT_LOAD_FINISHED && !self->m_failed)
            self->m_client->engineLoadFinished();
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent event, char const* uri, GError* error, gpointer data)
    {
        auto* self = static_cast<WebKitEngine*>(data);
        self->m_failed = true; // its "finished" follows and is not one
        web::WebError failure = errorOf(error);
        self->m_client->engineLog(std::string("web view: load of ") + (uri ? uri : "?") + " failed: " + failure.description, false);
        self->m_client->engineLoadFailed(event == WEBKIT_LOAD_STARTED, std::move(failure));
        return TRUE; // no error page of the engine's own
    }

    static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        static_cast<WebKitEngine*>(data)->m_client->engineLog("web view: the page's process ended (reason " + std::to_string(int(reason)) + ")", true);
    }

    web::WebEngineClient* m_client;
    WebKitWebView* m_view = nullptr;               // owned reference
    WebKitUserContentManager* m_content = nullptr; // owned reference
    WebKitUserStyleSheet* m_noScrolling = nullptr; // owned reference
    bool m_failed = false;                         // the present main-frame load failed
};

} // namespace

extern "C" __attribute__((visibility("default"))) web::WebEngine* zorbel_create_web_engine(web::WebEngineClient* client)
{
    return new WebKitEngine(client);
}
