/*
 * Records cloud events. Each event is stamped in Unix seconds, shown to the analytics observers,
 * then handed to the delivery, whose envelope carries the app id once configure() has set it.
 */
#include "services/CloudAnalytics.h"

#include "services/AnalyticsEvent.h"

namespace services {

CloudAnalytics::CloudAnalytics(DeliveryOptions delivery, core::RunLoop& loop)
    : m_loop(loop)
    , m_delivery(std::move(delivery), loop)
{
}

void CloudAnalytics::setAppId(std::string const& appId)
{
    m_delivery.setEnvelope({ { "app_id", core::Value(appId) } });
}

void CloudAnalytics::logEvent(std::string_view name, std::optional<core::Value::Dictionary> const& parameters)
{
    // wallNow counts seconds from the reference date. Adding kReferenceDateUnixSeconds turns that
    // count into Unix seconds.
    double time = m_loop.wallNow().secondsSinceReference + core::kReferenceDateUnixSeconds;
    // Observers get an empty dictionary when no parameters were given, while the stored record
    // omits "params" in that case.
    AnalyticsObservers::notify(AnalyticsEvent { "cloud", std::string(name), parameters.value_or(core::Value::Dictionary {}) });
    core::Value::Dictionary record { { "name", core::Value(std::string(name)) }, { "time", core::Value(time) } };
    if (parameters)
        record["params"] = core::Value(*parameters);
    m_delivery.deliver(std::move(record));
}

} // namespace services
