#pragma once
// web::WebEngine: the web engine (WebKitGTK) behind a WebView, as the loadable module
// "zorbel_webengine" (beside the app) gives it. The engine library is large and costs the process a
// noticeable part of a second just to be mapped and set up, so nothing links it: the first WebView
// loads the module from the path the build gives it (core/LoadableModule.h), and a process that never
// shows a page never pays for it.
//
// The engine reports to its client synchronously, from inside its own signals; the client (the
// WebView) moves everything to the main queue before it acts. Main thread only.

#include "web/WebTypes.h"

#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace web {

// A script's value: JSON text, or (for a value JSON cannot hold) its text form; nothing for undefined.
struct ScriptValue {
    bool isJson = true;
    std::string text;
};

class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    virtual void engineNavigation(NavigationAction action, DecisionHandler decisionHandler) = 0;
    virtual void engineLoadStarted() {}
    virtual void engineLoadFinished() = 0;
    virtual void engineLoadFailed(bool provisional, WebError error) = 0;
    // A line for the system log (`system`) or the debug log.
    virtual void engineLog(std::string line, bool system) = 0;
};

class WebEngine {
public:
    using ScriptCallback = std::function<void(std::optional<ScriptValue> value, std::optional<WebError> error)>;

    virtual ~WebEngine() = default;
    virtual GtkWidget* widget() const = 0;
    virtual std::optional<std::string> uri() const = 0;
    virtual bool isLoading() const = 0;
    virtual void loadURI(std::string const& uri) = 0;
    // The same with extra header fields on the request of the page itself.
    virtual void loadURI(std::string const& uri, HeaderFields const& headerFields) = 0;
    virtual void loadHTML(std::string const& html, std::optional<std::string> const& baseURI) = 0;
    virtual void stop() = 0;
    // The callback comes from the main loop, never inside this call.
    virtual void evaluate(std::string const& script, ScriptCallback callback) = 0;
    virtual void setScrollEnabled(bool enabled) = 0;
    virtual void setBackgroundColor(double red, double green, double blue, double alpha) = 0;
};

// The module's one entry point, extern "C" under the name below: a new engine reporting to `client`
// (which must outlive it); the caller owns it.
using CreateWebEngine = WebEngine* (*)(WebEngineClient* client);
inline constexpr char const* kCreateWebEngineSymbol = "zorbel_create_web_engine";

} // namespace web
