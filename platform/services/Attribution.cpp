/*
 * Implements the attribution client. start builds the delivery and stores the configuration that
 * isStarted tests, so it must come before trackEvent. trackEvent builds an event's properties,
 * shows them to the observers and hands them to the delivery. injectAttribution stores the record
 * at once and posts its report to the delegate.
 */
#include "services/Attribution.h"

#include "core/Context.h"

#include "core/Log.h"
#include "services/AnalyticsEvent.h"
#include "services/Settings.h"

namespace services {

char const* environmentName(AttributionEnvironment environment)
{
    return environment == AttributionEnvironment::Sandbox ? "sandbox" : "production";
}

std::optional<AttributionEnvironment> environmentFromName(std::string_view name)
{
    if (name == "sandbox")
        return AttributionEnvironment::Sandbox;
    if (name == "production")
        return AttributionEnvironment::Production;
    return std::nullopt;
}

Attribution& Attribution::shared()
{
    return core::Context::current().service<Attribution>(
        [] { return std::make_shared<Attribution>(ClientOptions::fromSettings(Settings::shared(), "AttributionCollector")); });
}

Attribution::Attribution(ClientOptions options, core::RunLoop& loop)
    : m_options(std::move(options))
    , m_loop(loop)
{
}

Attribution::~Attribution() = default;

void Attribution::start(AttributionConfig config)
{
    // A second start keeps the first configuration and delivery.
    if (isStarted()) {
        core::Log::debug("Attribution: already started");
        return;
    }
    DeliveryOptions delivery;
    delivery.collector = m_options.collector;
    delivery.logFile = m_options.dataDirectory / "attribution.jsonl";
    delivery.flushInterval = m_options.flushInterval;
    delivery.batchSize = m_options.batchSize;
    m_delivery = std::make_unique<EventDelivery>(std::move(delivery), m_loop);
    m_delivery->setEnvelope({ { "app_token", core::Value(config.appToken()) },
        { "environment", core::Value(environmentName(config.environment())) } });
    // The configuration is stored last, so isStarted turns true only once m_delivery exists.
    m_config = std::move(config);
}

void Attribution::trackEvent(AttributionEvent const& event)
{
    if (!isStarted()) {
        core::Log::debug("Attribution: not started; event dropped");
        return;
    }
    core::Value::Dictionary properties {
        { "event_token", core::Value(event.eventToken()) },
        { "environment", core::Value(environmentName(m_config->environment())) },
    };
    // Without revenue, neither "revenue" nor "currency" is recorded.
    if (event.revenue()) {
        properties["revenue"] = *event.revenue();
        properties["currency"] = event.currency();
    }
    // Adds the reference date's Unix offset to the wall clock's reference-date seconds: 10 seconds
    // past the reference becomes kReferenceDateUnixSeconds + 10.
    properties["time"] = m_loop.wallNow().secondsSinceReference + core::kReferenceDateUnixSeconds;
    // Observers get a copy before the properties are moved into the delivery.
    AnalyticsObservers::notify(AnalyticsEvent { "attribution", event.eventToken(), properties });
    m_delivery->deliver(std::move(properties));
}

void Attribution::injectAttribution(AttributionRecord attribution)
{
    m_attribution = attribution;
    // The weak pointer expires with the client, so a report posted before its destruction never
    // touches it. m_config is tested when the report runs, so a record injected before start
    // reaches the delegate only if start has run by then.
    m_loop.post([this, alive = std::weak_ptr<bool>(m_alive), attribution = std::move(attribution)] {
        if (alive.expired() || !m_config)
            return;
        if (auto delegate = m_config->delegate().lock())
            delegate->attributionChanged(attribution);
    });
}

void Attribution::flush()
{
    if (m_delivery)
        m_delivery->flush();
}

} // namespace services
