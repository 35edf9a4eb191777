/*
 * Forwards to the usage-analytics client through class operations, with per-context state: the
 * services to use (each null one falls back to its shared default) and the started flag. The start
 * turns the client on, then sends a search-ads request whose two blocks are
 * searchAdsDetailsReceived() and searchAdsFailed(). Each answer is posted to the run loop. A "not
 * yet" answer arms a one-shot timer whose handler makes the same request with one retry fewer. The
 * received details become one event with the app's id and name, sent through KDAnalytics only
 * while a defaults counter is still 0.
 */
#include "KeluBrimble/KDMixpanel.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDSearchAdsClient.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "services/UsageAnalytics.h"

#include <source_location>

namespace {

// What the wrapper works with and whether it was started: one per core::Context, so that a new context
// (a test, the headless host) starts with a wrapper that has not been started.
struct MixpanelState {
    KDMixpanel::Services services;
    bool started = false;
};

MixpanelState& state()
{
    return core::Context::current().service<MixpanelState>();
}

services::UsageAnalytics& client()
{
    // Each accessor reads the state again, so services replaced by setServices() take effect on
    // the next call.
    return state().services.usageAnalytics ? *state().services.usageAnalytics : services::UsageAnalytics::shared();
}

core::RunLoop& loop()
{
    return state().services.loop ? *state().services.loop : core::RunLoop::main();
}

core::UserDefaults& defaults()
{
    return state().services.defaults ? *state().services.defaults : core::UserDefaults::standard();
}

std::shared_ptr<core::Bundle> bundle()
{
    // The main bundle may also be null; searchAdsDetailsReceived() checks for it.
    return state().services.bundle ? state().services.bundle : core::Bundle::main();
}

// The one-shot timer target that repeats a search-ads request. It lives until its timer has fired.
class KDMixPanelTimerHandler {
public:
    // The values of the next request: numberOfRetries is already one fewer than the request that
    // armed the timer.
    double timeBetweenRetries = 0;
    std::int64_t numberOfRetries = 0;
    KDMixpanel::SuccessBlock successBlock;
    KDMixpanel::FailureBlock failureBlock;

    // Sends the next request, then drops its own copies of the blocks, so a fired handler holds no
    // callbacks.
    void retryTimer()
    {
        KDMixpanel::requestSearchAdAttributionDetailsWithTimeBetweenRetries(timeBetweenRetries, numberOfRetries, successBlock, failureBlock);
        successBlock = nullptr;
        failureBlock = nullptr;
    }
};

// A value as its text, without the quotes a description puts around texts.
std::string plainDescription(core::Value const& value)
{
    return value.isText() ? *value.text() : value.description();
}

void writeVersionBanner(std::source_location where)
{
    // A banner of ten lines of 41 asterisks above and below the message.
    std::string const stars(41, '*');
    for (int i = 0; i < 10; ++i)
        core::Log::system(stars);
    core::Log::system("IMPORTANT:");
    core::Log::system("APPLE CHANGED THE VERSION INFO DICTIONARY FOR SEARCH ADS");
    core::Log::system("PLEASE TAKE A LOOK AT THIS CODE AND UPDATE IT");
    // `where` comes from the caller, so the file and line printed are the caller's.
    core::Log::system("file:" + std::string(where.file_name()) + " line:" + std::to_string(where.line()));
    for (int i = 0; i < 10; ++i)
        core::Log::system(stars);
}

} // namespace

void KDMixpanel::initializeMixpanelWithToken(std::string token)
{
    // A second start keeps the first token; the new one is ignored.
    if (state().started) {
        KDDebug::log("Mixpanel is already initialized");
        return;
    }
    // The flag is set only after the client has started, so operations that check it run against a
    // started client.
    client().start(std::move(token));
    state().started = true;
    requestSearchAdAttributionDetailsWithTimeBetweenRetries(kSearchAdsTimeBetweenRetries, kSearchAdsNumberOfRetries,
        &KDMixpanel::searchAdsDetailsReceived, &KDMixpanel::searchAdsFailed);
}

bool KDMixpanel::isInitialized()
{
    if (!state().started)
        KDDebug::log("Mixpanel is not initialized.");
    return state().started;
}

void KDMixpanel::trackEvent(std::string_view event, core::Value::Dictionary const& properties)
{
    // Each forwarding operation is gated by isInitialized(), which also logs the refusal.
    if (!isInitialized())
        return;
    KDDebug::log("Mixpanel - Track Event - Event='" + std::string(event) + "' Properties='" + core::Value(properties).description() + "'");
    client().track(event, properties);
}

void KDMixpanel::trackEvent(std::string_view event)
{
    if (!isInitialized())
        return;
    KDDebug::log("Mixpanel - Track Event - Event='" + std::string(event) + "'");
    client().track(event);
}

void KDMixpanel::timeEvent(std::string_view event)
{
    if (!isInitialized())
        return;
    KDDebug::log("Start event timer for " + std::string(event));
    client().timeEvent(event);
}

std::string KDMixpanel::getDistinctID()
{
    if (!isInitialized())
        return {};
    return client().distinctId();
}

void KDMixpanel::setDistinctID(std::string distinctId)
{
    if (!isInitialized())
        return;
    client().setDistinctId(std::move(distinctId));
}

void KDMixpanel::registerSuperProperties(core::Value const& properties)
{
    if (!isInitialized())
        return;
    // Only a dictionary is registered; any other value is refused.
    if (!properties.isDictionary()) {
        KDDebug::log("Super properties are not in the valid json format");
        return;
    }
    client().registerSuperProperties(*properties.dictionary());
}

void KDMixpanel::requestSearchAdAttributionDetailsWithTimeBetweenRetries(double timeBetweenRetries, std::int64_t numberOfRetries,
    SuccessBlock successBlock, FailureBlock failureBlock)
{
    // Without a shared search-ads client, neither block runs and no retry is armed.
    auto searchAds = KDSearchAdsClient::shared();
    if (!searchAds) {
        core::Log::system("ADClient Not Available");
        return;
    }
    if (!searchAds->offersAttributionDetails()) {
        core::Log::system("iOS 10 ADClient call does not exist");
        return;
    }
    // The loop is resolved now and captured by reference, so it must outlive the request and every
    // retry.
    core::RunLoop& mainLoop = loop();
    searchAds->requestAttributionDetails([&mainLoop, timeBetweenRetries, numberOfRetries, successBlock = std::move(successBlock),
                                             failureBlock = std::move(failureBlock)](KDSearchAdsClient::Answer answer) {
        // Any thread: everything below acts on the main queue.
        mainLoop.post([&mainLoop, timeBetweenRetries, numberOfRetries, successBlock, failureBlock, answer = std::move(answer)] {
            // No error code means success; an answer without details passes an empty dictionary.
            if (!answer.errorCode) {
                if (successBlock)
                    successBlock(answer.details.value_or(core::Value::Dictionary {}));
                return;
            }
            switch (*answer.errorCode) {
            case 0:
                // Worked run with 3 retries: each "not yet" arms a timer with 2, then 1, then 0.
                // The fourth "not yet" in all finds 0 and posts the failure.
                if (numberOfRetries <= 0) {
                    // The failure is posted once more, so it runs on a later turn of the loop.
                    mainLoop.post([failureBlock] {
                        if (failureBlock)
                            failureBlock();
                    });
                } else {
                    auto handler = std::make_shared<KDMixPanelTimerHandler>();
                    handler->timeBetweenRetries = timeBetweenRetries;
                    handler->numberOfRetries = numberOfRetries - 1;
                    handler->successBlock = successBlock;
                    handler->failureBlock = failureBlock;
                    // The timer task's copy of `handler` is what keeps it alive until it fires.
                    mainLoop.after(core::seconds(timeBetweenRetries), [handler] { handler->retryTimer(); }).detach();
                }
                return;
            case 1:
                if (failureBlock)
                    failureBlock();
                return;
            default:
                // Neither "not yet" nor "not allowed": the request ends here.
                return;
            }
        });
    });
}

void KDMixpanel::setServices(Services services)
{
    state().services = std::move(services);
    // Clearing the flag lets the next start run in full against the new services.
    state().started = false;
}

void KDMixpanel::searchAdsDetailsReceived(core::Value::Dictionary const& details)
{
    static constexpr std::string_view kVersionKey = "Attribution Dictionary Version";
    core::Value::Dictionary properties;
    // The "Version3.1" entry is preferred; any other layout also writes the banner.
    auto current = details.find("Version3.1");
    if (current != details.end() && current->second.isDictionary()) {
        properties = *current->second.dictionary();
        properties[std::string(kVersionKey)] = "3.1";
    } else {
        writeVersionBanner(std::source_location::current());
        // Otherwise the first entry in the dictionary's order is used, and its key names the
        // version.
        auto first = details.begin();
        if (first != details.end() && first->second.isDictionary()) {
            properties = *first->second.dictionary();
            properties[std::string(kVersionKey)] = first->first;
        } else {
            // Also for empty details: the event still says which app it is about.
            properties[std::string(kVersionKey)] = "Unknown";
            // Values are written as plain text, without description quotes.
            for (auto const& [key, value] : details)
                properties[key] = plainDescription(value);
        }
    }

    core::Value info;
    // Without a bundle, `info` stays an empty value, so find() finds neither key.
    if (auto appBundle = bundle())
        info = appBundle->infoDictionary();
    if (auto const* appId = info.find("CFBundleIdentifier"))
        properties["App Id"] = *appId;
    if (auto const* appName = info.find("CFBundleName"))
        properties["App Name"] = *appName;

    core::UserDefaults& store = defaults();
    std::int64_t sentCount = store.integerForKey(kSearchAdsSentCountKey);
    // Any count other than 0 means the event was sent before by this defaults store, so it is
    // never sent twice.
    if (sentCount != 0)
        return;
    // Sent through KDAnalytics, not through the client directly.
    KDAnalytics::sharedInstance()->trackEvent(kSearchAdsEventName, properties);
    store.setInteger(kSearchAdsSentCountKey, sentCount + 1);
    // Written out at once, so the count persists even if the process ends soon after.
    store.synchronize();
}

void KDMixpanel::searchAdsFailed()
{
    // A failure only logs; no event is sent and no retry is made.
    core::Log::system("Failed to get attribution dictionary for search ads");
}
