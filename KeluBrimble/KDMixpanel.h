#pragma once
// KDMixpanel: the kit's only door to the usage-analytics client (services::UsageAnalytics). Class
// operations only. It is started once with the project token; from then on it forwards events, event
// timers, the user identity and super properties to the client. Before the start every one of those is
// refused with the debug line "Mixpanel is not initialized." (getDistinctID() answers ""). The started
// flag is set once per core::Context and never cleared (except by setServices(), for tests).
//
// Starting also asks the platform's search-ads service (KDSearchAdsClient) where the install came from:
// up to three further tries, 5.0 s apart on the run loop's clock, after answers that say "not yet". The
// first details an install receives are sent once, through KDAnalytics, as "iOS Search Ad Info
// Received"; the defaults key "mixpanel_ios_search_sent_count" remembers that it went out. The search-ads
// answer may come on any thread; every outcome is moved to the main queue before it acts.
//
// Debug lines go through KDDebug::log(); the search-ads lines ("ADClient Not Available", "iOS 10
// ADClient call does not exist", "Failed to get attribution dictionary for search ads" and the version
// banner) always reach the system log. Main thread only.

#include "core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {
class Bundle;
class RunLoop;
class UserDefaults;
}
namespace services {
class UsageAnalytics;
}

class KDMixpanel {
public:
    using SuccessBlock = std::function<void(core::Value::Dictionary const& details)>;
    using FailureBlock = std::function<void()>;

    static constexpr std::string_view kSearchAdsEventName = "iOS Search Ad Info Received";
    static constexpr std::string_view kSearchAdsSentCountKey = "mixpanel_ios_search_sent_count";
    static constexpr double kSearchAdsTimeBetweenRetries = 5.0;
    static constexpr std::int64_t kSearchAdsNumberOfRetries = 3;

    KDMixpanel() = delete;

    // The start: the client with `token`, then the search-ads request. A second start only logs.
    static void initializeMixpanelWithToken(std::string token);
    // The started flag; when false, also the debug line "Mixpanel is not initialized.".
    static bool isInitialized();

    static void trackEvent(std::string_view event, core::Value::Dictionary const& properties);
    static void trackEvent(std::string_view event);
    // The next event of this name carries the time elapsed since now.
    static void timeEvent(std::string_view event);
    // The client's user identity; "" while not started.
    static std::string getDistinctID();
    static void setDistinctID(std::string distinctId);
    // A dictionary is registered (earlier keys stay); any other value is refused with a debug line.
    static void registerSuperProperties(core::Value const& properties);

    // One search-ads request. Details: `successBlock`. "Not yet" (code 0): `timeBetweenRetries` seconds
    // later another request with one retry fewer, or `failureBlock` when none is left. "Not allowed"
    // (code 1): `failureBlock`. Any other code, or no service: neither block runs.
    static void requestSearchAdAttributionDetailsWithTimeBetweenRetries(double timeBetweenRetries, std::int64_t numberOfRetries,
        SuccessBlock successBlock, FailureBlock failureBlock);

    // --- What it works with (tests and the headless host) ---
    struct Services {
        services::UsageAnalytics* usageAnalytics = nullptr; // not owned; null: UsageAnalytics::shared()
        core::RunLoop* loop = nullptr;                       // not owned; null: RunLoop::main()
        core::UserDefaults* defaults = nullptr;              // not owned; null: UserDefaults::standard()
        std::shared_ptr<core::Bundle> bundle;                // null: Bundle::main()
    };
    // Replaces what the wrapper works with and clears the started flag.
    static void setServices(Services services);

private:
    // The start's two blocks.
    static void searchAdsDetailsReceived(core::Value::Dictionary const& details);
    static void searchAdsFailed();
};
