#pragma once
// KDWebViewBridge: the native handlers the maker's pages call through the page bridge, attached to the
// web page screen's web view: "loadUrl", "loadUrlExternal", "isNativeAvailable",
// "homeButtonIsAvailable", "overlayDidAppear", "overlayDidDisappear", "getPreferences" and
// "handleAction" (page actions: close, event, link, store, video). Every answer is a text; a handler
// with an effect answers first and then acts.
//
// Page events go to KDAnalytics. Page preferences are merged into one stored value: the Base64 form of
// the compact JSON text of a dictionary, under "keluBrimbleWebClientPreferences" in the user defaults;
// keys are only ever added or replaced.
//
// Only pages of the maker's hosts are answered: the hosts in the settings' "MakerPageHosts" (a list)
// and "ParentsPageHost", each a host with an optional port (core::HostAndPort), matched by origin
// (web::PageBridge). Addresses are opened outside the app through ui::Application::openURL (web
// addresses only).
//
// Made by the screen; holds the platform bridge; reaches the screen (its delegate) weakly. The
// "loadUrl" handler holds the web view it was registered for. Main thread only.

#include "KeluBrimble/KDWebViewBridgeDelegate.h"

#include "core/HostAndPort.h"
#include "core/Object.h"
#include "core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {
class PageBridge;
class WebView;
}

enum KDWebActionType : long {
    KDWebActionTypeClose = 0,
    KDWebActionTypeEvent = 1,
    KDWebActionTypeLink = 2,
    KDWebActionTypeStore = 3,
    KDWebActionTypeVideo = 4,
    KDWebActionTypeInvalid = 5,
    KDWebActionTypeMissing = 6,
};

class KDWebViewBridge final : public core::Object {
public:
    static constexpr char const* kPreferencesKey = "keluBrimbleWebClientPreferences";
    // The stored preferences (their Base64 text) take at most this many bytes: a save that would make
    // them longer is refused with a system log line, the page action then answers
    // kPreferencesTooLargeAnswer, and the stored preferences stay as they were.
    static constexpr std::size_t kMaxStoredPreferences = 256 * 1024;
    static constexpr char const* kPreferencesTooLargeAnswer = "Error: the preferences are too large";

    static std::shared_ptr<KDWebViewBridge> initWithWebView(std::shared_ptr<web::WebView> const& webView, std::weak_ptr<KDWebViewBridgeDelegate> delegate);

    std::shared_ptr<KDWebViewBridgeDelegate> delegate() const { return m_delegate.lock(); }
    std::shared_ptr<web::PageBridge> const& bridge() const { return m_bridge; }

    void registerHandlersWithWebView(std::shared_ptr<web::WebView> const& webView);

    static KDWebActionType getActionType(core::Value const& data);
    // Whether `object` is a dictionary with a value for `key` (JSON null counts as a value).
    static bool JSONObject(core::Value const& object, std::string_view hasKey);

    void closeAction(core::Value const& data);
    void eventAction(core::Value const& data);
    void urlExternalAction(core::Value const& data);
    void openStoreAction(core::Value const& data);
    void videoAction(core::Value const& data);
    void openExternalUrl(std::string const& address);
    void saveWebClientPreferences(core::Value const& data);
    // The stored preferences' JSON text; "" when none are stored; nothing when the stored value
    // cannot be decoded.
    std::optional<std::string> getPreferences(std::optional<core::Value> const& data = std::nullopt);

    // The maker's hosts (with their ports) from the settings; entries that are no host are left out
    // with a system log line.
    static std::vector<core::HostAndPort> makerHosts();

    KDWebViewBridge() = default;

private:
    // The stored preferences with `received` merged in, as the Base64 text to store; nothing when
    // that would pass kMaxStoredPreferences or cannot be written. Logged: with the preferences step's
    // debug lines and a system log line for a refusal; Quiet: without any.
    enum class Trace { Logged, Quiet };
    std::optional<std::string> mergedPreferences(core::Value const& received, Trace trace);
    static std::optional<std::string> storedPreferences(Trace trace);
    void handleAction(std::optional<core::Value> const& data, std::function<void(core::Value const&)> const& answer);

    std::weak_ptr<KDWebViewBridgeDelegate> m_delegate;
    std::shared_ptr<web::PageBridge> m_bridge;
};
