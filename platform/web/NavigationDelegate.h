#pragma once
// web::NavigationDelegate: what a WebView tells about its main frame's loads, and the question asked
// before every navigation of any frame. Every call comes on the main thread from the main queue, never
// inside the engine's own signal, so a delegate may drop the web view or close its screen from it.

#include "web/WebTypes.h"

namespace web {

class WebView;

class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;

    // Asked before a navigation of the main frame or of any inner frame; not answering at all is
    // the same as Cancel. The default lets everything through.
    virtual void webViewDecidePolicyForNavigationAction(WebView&, NavigationAction const&, DecisionHandler decisionHandler)
    {
        decisionHandler(NavigationPolicy::Allow);
    }
    // The main frame started a load (before anything of the page has arrived).
    virtual void webViewDidStartProvisionalNavigation(WebView&) {}
    // The main frame's page finished loading.
    virtual void webViewDidFinishNavigation(WebView&) {}
    // The main frame's load failed after the page had started to arrive.
    virtual void webViewDidFailNavigation(WebView&, WebError const&) {}
    // The main frame's load failed before any of the page arrived (no connection, unknown host,
    // refused address, cancelled).
    virtual void webViewDidFailProvisionalNavigation(WebView&, WebError const&) {}
};

} // namespace web
