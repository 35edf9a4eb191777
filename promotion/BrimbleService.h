#pragma once
// BrimbleService: the app's process-wide cross-promotion service, the one object through which the
// play app reaches the promotion side of the kit. Creating it registers the service's defaults, brings
// up usage analytics (the super properties, the "App Closed" timer, the user identity, "App Started"
// with the launch count), starts the connection monitor and listens for the kit's host-bridge
// notifications "OnPromoTap" and "InvokeOnWebViewDidDisappear". loadAsync() then asks the maker's
// cross-promotion API for the app list ("applist") and the current promotion ("titleTile"); the menu
// asks for the promotion tile, which shows only while a show is pending, is fetched again when older
// than 120 s and is hidden on play.
//
// Settings (services::Settings): "CrossPromotionAPI", the API's base address (https, or http on a
// loopback host; its path ends in "/api/"), and "UsageAnalyticsToken", the usage-analytics project
// token. Without the address no request goes out; without the token analytics stay off. Neither is
// ever logged.
//
// Answers: members count only as non-empty texts; the picture and page addresses only as https (http
// on a loopback host) addresses. A "titleTile" answer that is not a JSON object is a failed request.
// Failed requests end their chain: no retry, no tile; they leave lines in the kit's debug log
// (KDDebug). Answers always come later on the main loop, never inside the call that asked.
//
// One instance per core::Context, made on first use, living as long as the context. Observers, the
// HTTP callbacks and the scheduled shows hold it weakly. Main thread only.

#include "core/NotificationCenter.h"
#include "core/Object.h"
#include "core/ScheduledCall.h"
#include "core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class HttpClient;
}
namespace services {
struct AttributionRecord;
}

enum BrimbleServiceState : std::int64_t {
    BrimbleServiceStateIdle = 0,
    BrimbleServiceStateLoadingAppList = 1,
    BrimbleServiceStateLoadingPromo = 2,
    BrimbleServiceStateShowPending = 3,
    BrimbleServiceStateHidden = 4,
};

class BrimbleService final : public core::Object {
    struct Token {
        explicit Token() = default;
    };

public:
    using Completion = std::function<void()>;

    static constexpr char const* kApiAddressSetting = "CrossPromotionAPI";
    static constexpr char const* kTokenSetting = "UsageAnalyticsToken";
    // The service's user-defaults keys.
    static constexpr char const* kSoundEnabledKey = "sound_enabled";
    static constexpr char const* kCrossPromotionEnabledKey = "cross_promotion_enabled";
    static constexpr char const* kForParentsEnabledKey = "for_parents_enabled";
    static constexpr char const* kNumberOfLaunchesKey = "number_of_launches";
    static constexpr char const* kAppVersionKey = "app_version";
    // A promotion older than this (either way) is fetched again before it shows.
    static constexpr double kPromoLifetimeSeconds = 120.0;

    // The service, made (and set up) on first use.
    static std::shared_ptr<BrimbleService> const& sharedInstance();
    explicit BrimbleService(Token);
    ~BrimbleService() override;

    // --- What the app calls ---
    // The launch-time load of the maker's app list and promotion; never shows the tile itself.
    void loadAsync();
    // Shows the promotion tile after `delay` seconds, fetching the promotion again first when it is old.
    void reloadPromoContentShowPromoTileAfterDelay(float delay);
    // Cancels every pending show and hides the tile.
    void hidePromoTileAnimated(bool animated);
    // Opens `url` in the kit's web page screen, presented modally or added inline.
    void openURL(std::string const& url, bool modally);

    // --- State ---
    BrimbleServiceState state() const { return m_state; }
    bool newVersionInstalled() const { return m_newVersionInstalled; }
    bool GUIisShowing() const { return m_GUIisShowing; }
    std::optional<std::string> const& appList() const { return m_appList; }
    std::optional<std::string> const& image_url() const { return m_image_url; }
    std::optional<std::string> const& page_url() const { return m_page_url; }
    std::optional<std::string> const& campaign_id() const { return m_campaign_id; }
    std::optional<std::string> const& campaign_name() const { return m_campaign_name; }
    std::optional<std::string> const& promo_id() const { return m_promo_id; }
    std::optional<std::vector<std::string>> const& installedApps() const { return m_installedApps; }
    std::optional<core::Date> const& timeOfLastFetch() const { return m_timeOfLastFetch; }
    // The client of the cross-promotion API; null without its address.
    net::HttpClient* networkManager() const { return m_networkManager.get(); }
    // The address of the last openURL() call (empty before the first).
    std::string const& lastOpenedURL() const { return m_lastOpenedURL; }

    // Whether the promotion was fetched more than 120 s away from now (never fetched: no).
    bool isExpired() const;
    // "image_url", "page_url", "campaign_id", "campaign_name", "promo_id", up to the first absent one.
    core::Value::Dictionary promoDict() const;
    // The 20 usage-analytics super properties, and "Installed Apps" once the app list arrived.
    core::Value::Dictionary mixpanelSuperProperties() const;
    // The "titleTile" request body: a description of the device and the app.
    core::Value deviceInfoDict() const;

    // --- The requests ---
    // "applist"; on success the app-list text is replaced, then `completion` runs.
    void loadConfigDataAsync(Completion completion = {});
    // "titleTile"; on success the promotion is stored and shown if a show is pending, then `completion`.
    void loadPromoDataAsync(Completion completion = {});
    // Stores the five promotion fields from a "titleTile" answer (a missing or unusable member clears
    // its field).
    void setPromoVariablesWithDict(core::Value const& answer);
    // Rebuilds installedApps() from the app-list text.
    void setInstalledAppsArray();

    // --- For hosts that run a game engine (nothing in this app calls them) ---
    void addObserverForPauseCocos2d(std::function<void()> block);
    void addObserverForResumeCocos2d(std::function<void()> block);
    void removeBrimbleObservers();
    // The attribution client's callback: the details become usage-analytics super properties.
    void adjustAttributionChanged(services::AttributionRecord const& attribution);

private:
    void init();
    void registUserDefaults();
    void initNetworkManager();
    void initMixpanel();
    void trackNumberOfLaunches();
    void registerMixpanelSuperProperties();
    void addNofticationObservers();
    void clearPromoData();
    void showPromoTile();
    void showPromoTileAfterDelay(float delay);

    bool m_newVersionInstalled = false;
    bool m_GUIisShowing = false;
    std::optional<std::string> m_appList;
    std::optional<std::string> m_image_url;
    std::optional<std::string> m_page_url;
    std::optional<std::string> m_campaign_id;
    std::optional<std::string> m_campaign_name;
    std::optional<std::string> m_promo_id;
    std::optional<std::vector<std::string>> m_installedApps;
    std::unique_ptr<net::HttpClient> m_networkManager;
    std::optional<core::Date> m_timeOfLastFetch;
    core::NotificationCenter::Token m_pauseCocos2dObserver;
    core::NotificationCenter::Token m_resumeCocos2dObserver;
    core::NotificationCenter::Token m_onPromoTapObserver;
    core::NotificationCenter::Token m_invokeOnPromoWebViewDidDisappearObserver;
    BrimbleServiceState m_state = BrimbleServiceStateIdle;
    std::vector<core::ScheduledCall> m_pendingShows;
    // Counts hidePromoTileAnimated() calls: an answer asked for before the last hide shows nothing.
    std::uint64_t m_hides = 0;
    std::string m_lastOpenedURL;
};
