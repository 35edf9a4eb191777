/*
 * Runs one cross-promotion service per context. It tracks launches and usage analytics, fetches an
 * app list and then a promotion from the configured server, and shows or hides the promotion tile.
 * init sets up defaults, the network client and analytics, then the notification observers.
 * loadAsync chains the "applist" request, the installed-app parsing, a new set of super properties
 * and the "titleTile" request. m_state, m_hides and m_pendingShows decide whether a delayed or
 * fetched show may still happen. A hide raises m_hides and clears pending shows, which stops any
 * show an older fetch had in view. Tapping the tile opens the page address, and a web view's
 * disappearance starts a reload.
 */
#include "promotion/BrimbleService.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDConnectionMonitor.h"
#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDDeviceInfo.h"
#include "KeluBrimble/KDMixpanel.h"
#include "KeluBrimble/KDPromoTileViewController.h"
#include "KeluBrimble/KDUtils.h"
#include "KeluBrimble/KeluBrimble.h"

#include "net/HttpClient.h"
#include "services/AttributionTypes.h"
#include "services/ServiceAddress.h"
#include "services/Settings.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr char const* kWebViewDidDisappearNotification = "InvokeOnWebViewDidDisappear";
constexpr char const* kWebViewWillAppearNotification = "InvokeOnWebViewWillAppear";
constexpr char const* kImpressionEvent = "X-Promo - Impression Icon on Home Screen";
constexpr char const* kClickEvent = "X-Promo - Clicks Home Screen Icon";
constexpr char const* kAppStartedEvent = "App Started";
constexpr char const* kAppClosedEvent = "App Closed";
// The version this request format belongs to (the super properties carry the kit's own version).
constexpr char const* kRequestSdkVersion = "2.3.0";
constexpr char const* kPlatform = "iOS";
constexpr char const* kCompanyName = "Kelu Dulo";

// A missing value is sent as an empty string rather than omitted.
core::Value text(std::optional<std::string> const& value)
{
    return core::Value(value.value_or(""));
}

// A member counts only as a non-empty text.
std::optional<std::string> presentText(core::Value const& object, char const* key)
{
    // A missing key, a non-text value and "" all give nothing.
    core::Value const* member = object.find(key);
    if (!member || !member->isText() || member->text()->empty())
        return std::nullopt;
    return *member->text();
}

// A picture or page address counts only as an https address (http on this machine).
std::optional<std::string> usableAddress(core::Value const& object, char const* key)
{
    auto address = presentText(object, key);
    // A non-empty address that fails the service-address check is logged and treated as missing.
    if (address && !services::isAllowedServiceAddress(*address)) {
        KDDebug::log(std::string("titleTile answer: ") + key + " is not an https address and is ignored");
        return std::nullopt;
    }
    return address;
}

void logFailure(char const* operation, net::HttpResponse const& response, net::HttpError const& error)
{
    KDDebug::log(std::string(operation) + " error: " + error.text);
    KDDebug::log(std::string(operation) + " error responsString: " + response.text);
}

} // namespace

std::shared_ptr<BrimbleService> const& BrimbleService::sharedInstance()
{
    // Made on first use within the current context; init runs once, before the instance is handed
    // out.
    return core::Context::current().shared<BrimbleService>([] {
        auto service = std::make_shared<BrimbleService>(Token {});
        service->init();
        return service;
    });
}

BrimbleService::BrimbleService(Token) { }

BrimbleService::~BrimbleService() = default;

void BrimbleService::init()
{
    m_state = BrimbleServiceStateIdle;
    // The connection type goes into every request and super property: starting the monitor first
    // gives the first ones the best chance of a reading.
    KDConnectionMonitor::shared().start();
    registUserDefaults();
    // Makes sure the kit's singleton exists before the network client and analytics are set up.
    KeluBrimble::sharedInstance();
    initNetworkManager();
    initMixpanel();
    addNofticationObservers();
}

void BrimbleService::registUserDefaults()
{
    auto& defaults = core::UserDefaults::standard();
    defaults.registerDefaults({
        { kSoundEnabledKey, true },
        { kCrossPromotionEnabledKey, true },
        { kForParentsEnabledKey, true },
        { kNumberOfLaunchesKey, 0 },
    });
    // The flag is set when either version is missing or they differ. For example, stored "1.2" and
    // bundle "1.3" sets it and stores "1.3". A missing bundle version removes the stored one.
    m_newVersionInstalled = false;
    std::optional<std::string> bundleVersion;
    if (auto bundle = core::Bundle::main()) {
        if (auto const* version = bundle->infoDictionary().find("CFBundleShortVersionString"); version && version->isText())
            bundleVersion = *version->text();
    }
    auto stored = defaults.stringForKey(kAppVersionKey);
    if (!bundleVersion || !stored || *bundleVersion != *stored) {
        m_newVersionInstalled = true;
        if (bundleVersion)
            defaults.setString(kAppVersionKey, *bundleVersion);
        else
            defaults.removeObjectForKey(kAppVersionKey);
    }
}

void BrimbleService::initNetworkManager()
{
    auto address = services::Settings::shared().text(kApiAddressSetting);
    // With no usable address m_networkManager stays null, and both request methods then log and
    // return without calling their completion.
    if (!address || !services::isAllowedServiceAddress(*address)) {
        core::Log::system(std::string("The setting ") + kApiAddressSetting
            + " is missing or not an https address; no promotion is fetched");
        return;
    }
    // The requests name paths relative to the base, which keeps its trailing "/": "applist" under
    // ".../api/" is ".../api/applist". The client sends every body as JSON with its content type.
    m_networkManager = std::make_unique<net::HttpClient>(*address);
}

void BrimbleService::initMixpanel()
{
    // Without a token the later analytics calls still run and log nothing, as the message says.
    if (auto token = services::Settings::shared().text(kTokenSetting))
        KDMixpanel::initializeMixpanelWithToken(*token);
    else
        core::Log::system(std::string("The setting ") + kTokenSetting + " is missing; usage analytics stay off");
    registerMixpanelSuperProperties();
    KDMixpanel::timeEvent(kAppClosedEvent);
    KDMixpanel::setDistinctID(KDDeviceInfo::vendorId().value_or(""));
    trackNumberOfLaunches();
}

void BrimbleService::trackNumberOfLaunches()
{
    // Counted as a signed 32-bit value, wrapping; on the stored value as it is now, so that another
    // instance of the app that counted meanwhile is counted too.
    auto const count = core::UserDefaults::standard().updateObject(kNumberOfLaunchesKey, [](std::optional<core::Value> const& previous) {
        // The count is taken through uint32 so the addition wraps without signed overflow. For
        // example, 2147483647 + 1 becomes -2147483648, and a stored -1 becomes 0.
        auto const last = std::uint32_t(previous ? previous->integerValue(0) : 0);
        return core::Value(std::int64_t(std::int32_t(last + 1u)));
    }).integerValue(0);
    KDMixpanel::trackEvent(kAppStartedEvent, { { "count", core::Value(std::int64_t(count)) } });
}

void BrimbleService::registerMixpanelSuperProperties()
{
    KDMixpanel::registerSuperProperties(core::Value(mixpanelSuperProperties()));
}

core::Value::Dictionary BrimbleService::mixpanelSuperProperties() const
{
    core::Value::Dictionary properties {
        { "App Name", text(KDDeviceInfo::appName()) },
        { "App Id", text(KDDeviceInfo::bundleId()) },
        { "Url Scheme", KDDeviceInfo::urlScheme() },
        { "Internet Connection Type", KDDeviceInfo::kd_internetConnectionType() },
        { "Language Code", text(KDDeviceInfo::languageCode()) },
        { "Locale", KDDeviceInfo::kd_locale() },
        { "Platform", kPlatform },
        { "Device Country Code", text(KDDeviceInfo::countryCode()) },
        { "Accelerometer", KDDeviceInfo::kd_accelerometerAvailible() },
        { "Gyroscope", KDDeviceInfo::kd_gyroAvailible() },
        { "Location Service", KDDeviceInfo::kd_locationServicesEnabled() },
        { "Vibration", KDDeviceInfo::kd_deviceCanVibrate() },
        { "Has Camera", KDDeviceInfo::hasCamera() ? "True" : "False" },
        { "Screen Orientation", KDDeviceInfo::kd_screenOrientation() },
        { "Screen Height px", core::Value::makeNumber(KDDeviceInfo::kd_screenHeight()) },
        { "Screen Width px", core::Value::makeNumber(KDDeviceInfo::kd_screenWidth()) },
        { "Timezone", KDDeviceInfo::timeZone() },
        { "Bundle Version", KDDeviceInfo::bundleVersion() },
        { "Bundle Version Code", KDDeviceInfo::bundleVersionCode() },
        { "X-Promo SDK Version", KDDeviceInfo::kd_KeluBrimbleLibraryVersionString() },
    };
    // Added only after setInstalledAppsArray has parsed an app list, which is why loadAsync
    // registers the super properties again.
    if (m_installedApps) {
        core::Value names = core::Value::makeArray();
        for (auto const& name : *m_installedApps)
            names.append(core::Value(name));
        properties["Installed Apps"] = std::move(names);
    }
    return properties;
}

void BrimbleService::addNofticationObservers()
{
    auto& center = core::NotificationCenter::defaultCenter();
    std::weak_ptr<BrimbleService> weak = weakAs<BrimbleService>();
    // A tap counts a click, then opens the page address as a non-modal page if one is held.
    m_onPromoTapObserver = center.observe(KDPromoTileViewController::kCallback, nullptr, [weak](core::Notification const&) {
        auto self = weak.lock();
        if (!self)
            return;
        KDMixpanel::trackEvent(kClickEvent);
        if (self->m_page_url)
            self->openURL(*self->m_page_url, false);
    });
    // Delay 0: a fresh fetch if the promotion expired, otherwise an immediate show when no tile is
    // up.
    m_invokeOnPromoWebViewDidDisappearObserver = center.observe(kWebViewDidDisappearNotification, nullptr, [weak](core::Notification const&) {
        if (auto self = weak.lock())
            self->reloadPromoContentShowPromoTileAfterDelay(0);
    });
}

// --- What the app calls ---

void BrimbleService::loadAsync()
{
    // The promotion request only starts once the app list has been answered, because its body
    // carries m_appList.
    m_state = BrimbleServiceStateLoadingAppList;
    std::weak_ptr<BrimbleService> weak = weakAs<BrimbleService>();
    loadConfigDataAsync([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->setInstalledAppsArray();
        self->registerMixpanelSuperProperties();
        self->loadPromoDataAsync();
    });
}

bool BrimbleService::isExpired() const
{
    // Never expired before the first successful fetch.
    if (!m_timeOfLastFetch)
        return false;
    // The absolute value means a clock set backwards by more than the lifetime also counts as
    // expired.
    double const age = core::RunLoop::main().wallNow().secondsSinceReference - m_timeOfLastFetch->secondsSinceReference;
    return std::fabs(age) > kPromoLifetimeSeconds;
}

void BrimbleService::reloadPromoContentShowPromoTileAfterDelay(float delay)
{
    // With cross promotion off, nothing is fetched or shown.
    if (!core::UserDefaults::standard().boolForKey(kCrossPromotionEnabledKey))
        return;
    if (isExpired()) {
        clearPromoData();
        KDDebug::log("Promocontent will update");
        hidePromoTileAnimated(false);
        // A later hide (play pressed while the answers are on their way) ends the show this fetch is
        // for; the fetch itself still completes.
        std::weak_ptr<BrimbleService> weak = weakAs<BrimbleService>();
        // The hide count at this moment; the final show runs only if no hide has happened since,
        // even though both requests complete.
        auto const hides = m_hides;
        loadConfigDataAsync([weak, delay, hides] {
            if (auto self = weak.lock()) {
                self->loadPromoDataAsync([weak, delay, hides] {
                    auto self = weak.lock();
                    if (self && self->m_hides == hides)
                        self->showPromoTileAfterDelay(delay);
                });
            }
        });
        return;
    }
    // If the promotion has not expired, the held data is shown again unless the tile is already
    // up.
    if (!m_GUIisShowing)
        showPromoTileAfterDelay(delay);
}

void BrimbleService::showPromoTileAfterDelay(float delay)
{
    m_state = BrimbleServiceStateShowPending;
    // Finished calls are pruned first so the list does not grow with each show.
    std::erase_if(m_pendingShows, [](core::ScheduledCall const& call) { return !call.isScheduled(); });
    std::weak_ptr<BrimbleService> weak = weakAs<BrimbleService>();
    m_pendingShows.push_back(core::RunLoop::main().after(core::seconds(double(delay)), [weak] {
        if (auto self = weak.lock())
            self->showPromoTile();
    }));
}

void BrimbleService::showPromoTile()
{
    // Shows only after a delayed show set ShowPending and both addresses are present. A hide in
    // between changes the state and stops it.
    if (m_state != BrimbleServiceStateShowPending || !m_image_url || !m_page_url
        || !core::UserDefaults::standard().boolForKey(kCrossPromotionEnabledKey))
        return;
    m_GUIisShowing = true;
    KDMixpanel::trackEvent(kImpressionEvent, promoDict());
    KeluBrimble::sharedInstance()->showPromoTileWithURL(*m_image_url);
}

void BrimbleService::hidePromoTileAnimated(bool animated)
{
    m_state = BrimbleServiceStateHidden;
    // Each hide invalidates the snapshots taken by reloadPromoContentShowPromoTileAfterDelay.
    ++m_hides;
    m_pendingShows.clear();
    if (m_GUIisShowing) {
        m_GUIisShowing = false;
        KeluBrimble::sharedInstance()->hidePromoTileAnimated(animated);
    }
}

void BrimbleService::openURL(std::string const& url, bool modally)
{
    m_lastOpenedURL = url;
    KeluBrimble::sharedInstance()->openURL(url, modally);
}

void BrimbleService::clearPromoData()
{
    // Together with hidePromoTileAnimated, this makes showPromoTile refuse until a new answer sets
    // both addresses.
    m_image_url.reset();
    m_page_url.reset();
    m_campaign_id.reset();
    m_campaign_name.reset();
    m_promo_id.reset();
}

core::Value::Dictionary BrimbleService::promoDict() const
{
    core::Value::Dictionary properties;
    for (auto const& [key, field] : { std::pair { "image_url", &m_image_url }, std::pair { "page_url", &m_page_url },
             std::pair { "campaign_id", &m_campaign_id }, std::pair { "campaign_name", &m_campaign_name },
             std::pair { "promo_id", &m_promo_id } }) {
        // Stops at the first unset field, in the listed order. With page_url missing, only
        // image_url is sent, even if campaign_id is set.
        if (!*field)
            break;
        properties[key] = **field;
    }
    return properties;
}

// --- The requests ---

void BrimbleService::loadConfigDataAsync(Completion completion)
{
    if (!m_networkManager) {
        KDDebug::log("loadConfigDataAsync error: no cross-promotion address is set");
        return;
    }
    std::weak_ptr<BrimbleService> weak = weakAs<BrimbleService>();
    m_networkManager->post(
        "applist", core::Value::makeDictionary({ { "platform", kPlatform } }),
        [weak, completion = std::move(completion)](net::HttpResponse const& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // Built from the raw text: an answer that is JSON but not a list becomes the fixed entry.
            self->m_appList = KDDeviceInfo::kd_getInstalledAppsWithUrlSchemesJSON(response.text);
            // Copied so the completion can run even though the lambda's own copy is const.
            if (auto run = completion)
                run();
        },
        [](net::HttpResponse const& response, net::HttpError const& error) { logFailure("loadConfigDataAsync", response, error); });
}

void BrimbleService::loadPromoDataAsync(Completion completion)
{
    auto body = deviceInfoDict();
    if (!m_networkManager) {
        KDDebug::log("loadPromoDataAsync error: no cross-promotion address is set");
        return;
    }
    std::weak_ptr<BrimbleService> weak = weakAs<BrimbleService>();
    m_networkManager->post(
        "titleTile", body,
        [weak, completion = std::move(completion)](net::HttpResponse const& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // A non-object answer leaves the held promotion and fetch time unchanged.
            if (!response.json.isDictionary()) {
                logFailure("loadPromoDataAsync", response, { net::HttpError::Kind::NotJson, 0, "the answer is not a JSON object" });
                return;
            }
            self->setPromoVariablesWithDict(response.json);
            // Expiry is measured from this successful answer.
            self->m_timeOfLastFetch = core::RunLoop::main().wallNow();
            // Shows now only if a delayed show has set ShowPending meanwhile; otherwise the state
            // is LoadingPromo and the completion's delayed show does it.
            self->showPromoTile();
            if (auto run = completion)
                run();
        },
        [](net::HttpResponse const& response, net::HttpError const& error) { logFailure("loadPromoDataAsync", response, error); });
    // Answers never arrive inside post(), so this comes before any of them.
    m_state = BrimbleServiceStateLoadingPromo;
}

core::Value BrimbleService::deviceInfoDict() const
{
    // Each value is used twice, for the plain and the adjusted size.
    auto const height = core::Value::makeNumber(KDDeviceInfo::kd_screenHeight());
    auto const width = core::Value::makeNumber(KDDeviceInfo::kd_screenWidth());
    core::Value body = core::Value::makeDictionary({
        { "total_memory", -1 },
        { "bundle_id", text(KDDeviceInfo::bundleId()) },
        { "bundle_version", KDDeviceInfo::bundleVersion() },
        { "bundle_version_code", KDDeviceInfo::bundleVersionCode() },
        { "kelubrimble_sdk_version", kRequestSdkVersion },
        { "apps", text(m_appList) },
        { "internet_connection_type", KDDeviceInfo::kd_internetConnectionType() },
        { "language", text(KDDeviceInfo::languageCode()) },
        { "locale", KDDeviceInfo::kd_locale() },
        { "operating_system", KDDeviceInfo::operatingSystem() },
        { "operating_system_version", KDDeviceInfo::operatingSystemVersion() },
        { "platform", kPlatform },
        { "platform_features", KDDeviceInfo::kd_platformFeatures() },
        { "region", text(KDDeviceInfo::countryCode()) },
        { "screen_density", core::Value() },
        { "screen_orientation", KDDeviceInfo::kd_screenOrientation() },
        { "screen_height", height },
        { "screen_width", width },
        { "screen_adjusted_height", height },
        { "screen_adjusted_width", width },
        { "time_zone", KDDeviceInfo::timeZone() },
        { "url_scheme", KDDeviceInfo::urlScheme() },
        { "vendor_id", text(KDDeviceInfo::vendorId()) },
        { "company_name", kCompanyName },
    });
    // The body is serialised only when debug output is on.
    if (KDDebug::isEnabled())
        KDDebug::log(KDUtils::kd_serializeMessageJSON(body).value_or(""));
    return body;
}

void BrimbleService::setPromoVariablesWithDict(core::Value const& answer)
{
    // Each field is replaced, so a key the answer lacks clears the earlier value.
    m_image_url = usableAddress(answer, "image_url");
    m_page_url = usableAddress(answer, "page_url");
    m_campaign_id = presentText(answer, "campaign_id");
    m_campaign_name = presentText(answer, "campaign_name");
    m_promo_id = presentText(answer, "promo_id");
    if (!m_image_url || !m_page_url)
        KDDebug::log("titleTile answer has no usable picture or page address; no promotion tile shows");
}

void BrimbleService::setInstalledAppsArray()
{
    // Without an app list the earlier installed-apps list, if any, is kept. With one, the list is
    // rebuilt from entries whose "installed" is true and whose name is non-empty.
    if (m_appList) {
        m_installedApps.emplace();
        if (auto list = KDUtils::kd_deserializeMessageJSON(*m_appList); list && list->isArray()) {
            for (auto const& app : *list->array()) {
                auto const* installed = app.find("installed");
                auto name = presentText(app, "name");
                if (installed && installed->isBool() && installed->boolValue() && name)
                    m_installedApps->push_back(*name);
            }
        }
    }
    // Names are joined with ", ", for example "Installed apps (A, B)".
    std::string names;
    for (auto const& name : m_installedApps.value_or(std::vector<std::string> {}))
        names += (names.empty() ? "" : ", ") + name;
    KDDebug::log("Installed apps (" + names + ")");
}

// --- For hosts that run a game engine ---

void BrimbleService::addObserverForPauseCocos2d(std::function<void()> block)
{
    // Runs the block when the will-appear notification is posted; a new call replaces the stored
    // observer.
    m_pauseCocos2dObserver = core::NotificationCenter::defaultCenter().observe(kWebViewWillAppearNotification, nullptr,
        [block = std::move(block)](core::Notification const&) {
            if (auto run = block)
                run();
        });
}

void BrimbleService::addObserverForResumeCocos2d(std::function<void()> block)
{
    // The same for the did-disappear notification, which also triggers the promotion reload
    // observed in init.
    m_resumeCocos2dObserver = core::NotificationCenter::defaultCenter().observe(kWebViewDidDisappearNotification, nullptr,
        [block = std::move(block)](core::Notification const&) {
            if (auto run = block)
                run();
        });
}

void BrimbleService::removeBrimbleObservers()
{
    // Only the two game-engine observers go; the tap and reload observers stay.
    m_pauseCocos2dObserver.reset();
    m_resumeCocos2dObserver.reset();
}

void BrimbleService::adjustAttributionChanged(services::AttributionRecord const& attribution)
{
    // The same properties the analytics fan-out registers for an attribution.
    KDAnalytics::sharedInstance()->adjustAttributionChanged(attribution);
}
