#pragma once
// KDWebViewBridgeDelegate: what the page bridge's handlers ask of the web page screen.

class KDWebViewBridgeDelegate {
public:
    virtual ~KDWebViewBridgeDelegate() = default;

    virtual void enableScroll(bool enable) = 0;
    virtual void closeWebView() = 0;
    virtual bool shouldDismissWebViewWhenPaused() const = 0;
    virtual void setShouldDismissWebViewWhenPaused(bool shouldDismiss) = 0;
};
