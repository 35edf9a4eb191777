#pragma once
// web::WebView: a view that shows web pages in the real engine (WebKitGTK). On the screen the engine's
// widget sits over the canvas at this view's place (through the installed NativeWidgetHost); views
// above it in the tree stay visible and touchable over it.
//
// The engine is a module (WebEngine.h) loaded with the first web view, never earlier, so the app's
// start pays nothing for it; without GTK (no display, the headless host) or without the module a web
// view has no engine: it shows nothing, every load fails with a provisional failure and every script
// answers an error.
//
// Loads: only http and https addresses are loaded; any other address loads nothing and is reported as
// a provisional failure (WebError::kUnsupportedAddress). Every navigation of every frame is put to the
// delegate first; load results of the main frame follow (NavigationDelegate). Script answers and all
// delegate calls arrive later on the main queue, never inside the call that started them and never
// inside one of the engine's signals. Site data (cookies, storage) lives only as long as the process.
//
// The navigation delegate is held weakly. Main thread only.

#include "web/NavigationDelegate.h"
#include "web/WebTypes.h"

#include "ui/View.h"

#include "core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace web {

class NativeWidgetHost;

class WebView : public ui::View {
public:
    static std::shared_ptr<WebView> make(ui::Rect frame = {});
    explicit WebView(ui::Rect frame);
    ~WebView() override;

    // Whether web views made now get an engine (GTK is initialised).
    static bool isEngineAvailable();

    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return m_delegate.lock(); }
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) { m_delegate = std::move(delegate); }

    // The main frame's address (nothing before the first load).
    std::optional<std::string> url() const;
    bool isLoading() const;

    void loadRequest(std::string const& url);
    // With extra header fields on the page's own request (not on what the page loads itself).
    void loadRequest(std::string const& url, HeaderFields const& headerFields);
    // `baseURL` is the address relative links resolve against and the page's origin; without one the
    // page has none ("about:blank").
    void loadHTMLString(std::string const& html, std::optional<std::string> const& baseURL = std::nullopt);
    void stopLoading();

    // The script's value as a plain value (null, boolean, number, text, array, dictionary), or nothing
    // for undefined; or the error it raised. Called later on the main queue, also when the view has
    // gone by then (with an error).
    using ScriptCompletion = std::function<void(std::optional<core::Value> const& answer, std::optional<WebError> const& error)>;
    void evaluateJavaScript(std::string const& script, ScriptCompletion completion);

    // Whether the page scrolls (and bounces) under the finger or wheel.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);

    // The colour under the page (and this view's own background): shows where the page draws nothing.
    void setPageBackgroundColor(ui::Color color);

    // The engine's widget (null without an engine): for the shell and tests.
    GtkWidget* engineWidget() const;

protected:
    void didMoveToWindow() override;

private:
    struct Engine;

    void failEarly(WebError error);
    // Lets the engine's signals find this view (needs the shared pointer, so not in the constructor).
    void bindEngine();

    std::unique_ptr<Engine> m_engine;
    std::weak_ptr<NavigationDelegate> m_delegate;
    std::weak_ptr<NativeWidgetHost> m_shownIn; // the host showing the widget now, if any
    bool m_scrollEnabled = true;
};

} // namespace web
