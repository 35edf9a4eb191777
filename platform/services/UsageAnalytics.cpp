/*
 * Implements the usage-analytics client: the constructor loads the stored distinct id, and start()
 * builds the delivery with the token envelope; until then every call but flush() only logs. A
 * tracked event merges the super properties, its own properties and the fixed fields, and goes to
 * the observers and then to the delivery.
 */
#include "services/UsageAnalytics.h"

#include "core/Context.h"

#include "core/Log.h"
#include "services/AnalyticsEvent.h"
#include "services/RandomId.h"
#include "services/Settings.h"

namespace services {

namespace {

double unixSeconds(core::Date date)
{
    // Run-loop dates count from a reference date; adding the fixed offset gives Unix seconds.
    return date.secondsSinceReference + core::kReferenceDateUnixSeconds;
}

} // namespace

UsageAnalytics& UsageAnalytics::shared()
{
    return core::Context::current().service<UsageAnalytics>(
        [] { return std::make_shared<UsageAnalytics>(ClientOptions::fromSettings(Settings::shared(), "UsageAnalyticsCollector")); });
}

UsageAnalytics::UsageAnalytics(ClientOptions options, core::RunLoop& loop)
    : m_options(std::move(options))
    , m_loop(loop)
    , m_state(m_options.dataDirectory / "usage-analytics.state.json")
{
    auto state = m_state.read();
    // A stored id that is not text is ignored, which leaves "" until start() makes one.
    if (auto found = state.find("distinct_id"); found != state.end() && found->second.isText())
        m_distinctId = *found->second.text();
}

void UsageAnalytics::start(std::string projectToken)
{
    if (isStarted()) {
        core::Log::debug("Usage analytics: already started");
        return;
    }
    DeliveryOptions delivery;
    delivery.collector = m_options.collector;
    delivery.logFile = m_options.dataDirectory / "usage-analytics.jsonl";
    delivery.flushInterval = m_options.flushInterval;
    delivery.batchSize = m_options.batchSize;
    m_delivery = std::make_unique<EventDelivery>(std::move(delivery), m_loop);
    m_delivery->setEnvelope({ { "token", core::Value(std::move(projectToken)) } });
    // Only when no id was loaded or set does start() make one with randomId(16), writing it at
    // once so it survives restarts.
    if (m_distinctId.empty()) {
        m_distinctId = randomId(16);
        saveState();
    }
}

void UsageAnalytics::track(std::string_view event, core::Value::Dictionary const& properties)
{
    if (!isStarted()) {
        core::Log::debug("Usage analytics: not started; event dropped");
        return;
    }
    core::Value::Dictionary merged = m_superProperties;
    for (auto const& [key, value] : properties)
        merged[key] = value;
    // These fields are set after the merge, so an event property named "distinct_id" or "time" is
    // overwritten.
    merged["distinct_id"] = m_distinctId;
    merged["time"] = unixSeconds(m_loop.wallNow());
    if (auto timed = m_timedEvents.find(event); timed != m_timedEvents.end()) {
        // The duration uses now(), not the wall clock behind "time"; the timer is then removed, so
        // only the next track of this event carries it.
        merged["duration"] = core::toSeconds(m_loop.now() - timed->second);
        m_timedEvents.erase(timed);
    }

    // The observers get the event before merged is moved into the delivery record.
    AnalyticsObservers::notify(AnalyticsEvent { "usage", std::string(event), merged });
    m_delivery->deliver({ { "event", core::Value(std::string(event)) }, { "properties", core::Value(std::move(merged)) } });
}

void UsageAnalytics::timeEvent(std::string_view event)
{
    if (!isStarted()) {
        core::Log::debug("Usage analytics: not started; timer not started");
        return;
    }
    m_timedEvents.insert_or_assign(std::string(event), m_loop.now());
}

void UsageAnalytics::setDistinctId(std::string distinctId)
{
    if (!isStarted()) {
        core::Log::debug("Usage analytics: not started; identity not changed");
        return;
    }
    m_distinctId = std::move(distinctId);
    saveState();
}

void UsageAnalytics::registerSuperProperties(core::Value::Dictionary const& properties)
{
    if (!isStarted()) {
        core::Log::debug("Usage analytics: not started; super properties not registered");
        return;
    }
    for (auto const& [key, value] : properties)
        m_superProperties[key] = value;
}

void UsageAnalytics::flush()
{
    if (m_delivery)
        m_delivery->flush();
}

void UsageAnalytics::saveState()
{
    // The file is rewritten with this key alone; a failed write is logged by StateFile, and the id
    // still stays in memory.
    m_state.write({ { "distinct_id", core::Value(m_distinctId) } });
}

} // namespace services
