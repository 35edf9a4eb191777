#pragma once
// KDAnalytics: the one entry point for analytics events of the app and the kit. Each event goes first
// to usage analytics (KDMixpanel) and then, under a name and keys the cloud accepts, to the cloud's
// event log (the shared KDFirebase), with the caller's name and properties unchanged. Usage analytics
// that has not been started drops its copy; the cloud copy still goes out.
//
// It also starts the install-attribution client once the application has finished launching (the
// "AdjustConfig" property list: "AdjustToken", and "AdjustDebug" choosing the "sandbox" environment
// over "production") and, as that client's delegate, turns every attribution it hears of into usage-
// analytics super properties ("[Adjust]-Adgroup", "[Adjust]-Campaign", "[Adjust]-Creative",
// "[Adjust]-Network", each only when the attribution names it).
//
// One shared instance, made by load(), which the app's main() calls at its top, before the app loop
// runs, so that the did-finish-launching notification finds it; it lives as long as its core::Context
// and observes that notification for its whole life. Main thread only.

#include "core/NotificationCenter.h"
#include "core/Object.h"
#include "core/Value.h"
#include "services/AttributionDelegate.h"
#include "services/AttributionTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace core {
class Bundle;
}
namespace services {
class Attribution;
}

class KDAnalytics final : public core::Object, public services::AttributionDelegate {
public:
    // Makes the shared instance; call it before the application finishes launching.
    static void load();
    // The shared instance over the app's attribution client, made once per core::Context.
    static std::shared_ptr<KDAnalytics> const& sharedInstance();

    // Observes the did-finish-launching notification of `center` (any sender). `bundle` holds
    // "AdjustConfig" (null: the main bundle at the time of the notification).
    explicit KDAnalytics(services::Attribution& attribution, std::shared_ptr<core::Bundle> bundle = nullptr,
        core::NotificationCenter& center = core::NotificationCenter::defaultCenter());
    ~KDAnalytics() override;

    // Attribution events; nothing in the app tracks them yet.
    void trackAdjustEvent(std::string eventToken);
    void trackPurchaseEvent(std::string eventToken, double revenue, std::string currency);

    // Registers the attribution's fields as super properties (an empty set too).
    void adjustAttributionChanged(services::AttributionRecord const& attribution);
    // Configures and starts the attribution client.
    void applicationDidFinishLaunching(core::Notification const& notification);

    // Usage analytics first, then the cloud copy.
    void trackEvent(std::string_view event, core::Value::Dictionary const& properties);
    void trackEvent(std::string_view event);

    static constexpr std::string_view kConfigResourceName = "AdjustConfig";

private:
    // services::AttributionDelegate
    void attributionChanged(services::AttributionRecord const& attribution) override;

    services::Attribution& m_attribution;
    std::shared_ptr<core::Bundle> m_bundle;
    core::NotificationCenter& m_center;
};
