/*
 * Routes the app's analytics events to KDMixpanel and then KDFirebase, and drives the
 * install-attribution client. load() makes the per-context instance, and its constructor
 * subscribes to the did-finish-launching notification. That handler reads the config, starts the
 * client and registers this object as the client's weak delegate. attributionChanged() then hands
 * each record to adjustAttributionChanged(), which turns the record's present fields into
 * usage-analytics super properties. The destructor unsubscribes, so the observer's raw pointer
 * never outlives the object.
 */
#include "KeluBrimble/KDAnalytics.h"

#include "KeluBrimble/KDFirebase.h"
#include "KeluBrimble/KDMixpanel.h"
#include "KeluBrimble/KDNotificationNames.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "core/NotificationCenter.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "services/Attribution.h"

void KDAnalytics::load()
{
    // Only the side effect matters here: the instance must exist before the launch notification is
    // posted, or that notification would go unobserved.
    sharedInstance();
}

std::shared_ptr<KDAnalytics> const& KDAnalytics::sharedInstance()
{
    // The factory runs once per context; every later call returns the same pointer.
    return core::Context::current().shared<KDAnalytics>([] {
        core::NotificationCenter::defaultCenter(); // made first: the instance observes it until it goes
        return std::make_shared<KDAnalytics>(services::Attribution::shared());
    });
}

KDAnalytics::KDAnalytics(services::Attribution& attribution, std::shared_ptr<core::Bundle> bundle, core::NotificationCenter& center)
    : m_attribution(attribution)
    , m_bundle(std::move(bundle))
    , m_center(center)
{
    // Removed in the destructor, so the raw `this` never outlives the object.
    m_center.addObserver(this, std::string(kApplicationDidFinishLaunchingNotification), nullptr,
        [this](core::Notification const& notification) { applicationDidFinishLaunching(notification); });
}

KDAnalytics::~KDAnalytics()
{
    m_center.removeObserver(this);
}

void KDAnalytics::trackAdjustEvent(std::string eventToken)
{
    m_attribution.trackEvent(services::AttributionEvent(std::move(eventToken)));
}

void KDAnalytics::trackPurchaseEvent(std::string eventToken, double revenue, std::string currency)
{
    // The revenue and currency go on the event itself, so a single trackEvent call carries the
    // token, the amount and the currency together.
    services::AttributionEvent event(std::move(eventToken));
    event.setRevenue(revenue, std::move(currency));
    m_attribution.trackEvent(event);
}

void KDAnalytics::adjustAttributionChanged(services::AttributionRecord const& attribution)
{
    core::Value::Dictionary properties;
    // Absent fields are left out instead of being written as empty text, so a record with no
    // fields registers an empty dictionary.
    auto add = [&](char const* key, std::optional<std::string> const& field) {
        if (field)
            properties[key] = *field;
    };
    add("[Adjust]-Adgroup", attribution.adGroup);
    add("[Adjust]-Campaign", attribution.campaign);
    add("[Adjust]-Creative", attribution.creative);
    add("[Adjust]-Network", attribution.network);
    KDMixpanel::registerSuperProperties(core::Value(std::move(properties)));
}

void KDAnalytics::applicationDidFinishLaunching(core::Notification const&)
{
    core::Log::system("KDAnalytics -> applicationDidFinishLaunching");

    core::Value config;
    // An injected bundle wins. Otherwise the main bundle is looked up now, at notification time,
    // not at construction.
    auto bundle = m_bundle ? m_bundle : core::Bundle::main();
    if (bundle) {
        // A missing file is silent and leaves config null, so the lookups below find nothing and
        // the client starts in production with an empty token.
        if (auto file = bundle->pathForResource(kConfigResourceName, "plist")) {
            if (auto read = core::PropertyList::readFile(*file); read && read->isDictionary())
                config = std::move(*read);
            else
                core::Log::system("KDAnalytics: AdjustConfig.plist is not a dictionary; starting attribution without it");
        }
    }
    std::string appToken;
    // A token that is not text is ignored, just like a missing one.
    if (auto const* token = config.find("AdjustToken"); token && token->isText())
        appToken = *token->text();
    bool debug = false;
    if (auto const* flag = config.find("AdjustDebug"))
        debug = flag->boolValue(false);

    services::AttributionConfig attributionConfig(std::move(appToken),
        debug ? services::AttributionEnvironment::Sandbox : services::AttributionEnvironment::Production);
    // The delegate is weak, so the attribution client never keeps this object alive.
    attributionConfig.setDelegate(std::weak_ptr<services::AttributionDelegate>(sharedAs<KDAnalytics>()));
    m_attribution.start(std::move(attributionConfig));
}

void KDAnalytics::trackEvent(std::string_view event, core::Value::Dictionary const& properties)
{
    KDMixpanel::trackEvent(event, properties);
    KDFirebase::sharedInstance()->trackEvent(event, properties);
}

void KDAnalytics::trackEvent(std::string_view event)
{
    KDMixpanel::trackEvent(event);
    KDFirebase::sharedInstance()->trackEvent(event);
}

void KDAnalytics::attributionChanged(services::AttributionRecord const& attribution)
{
    // Keeps this object alive for the whole call, even if its last other owner lets go of it
    // meanwhile.
    auto protector = shared_from_this();
    adjustAttributionChanged(attribution);
}
