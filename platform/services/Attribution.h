#pragma once
// services::Attribution: the install-attribution client. Started once with an app token, an
// environment and a weak delegate; it records tracked event tokens (a purchase with its revenue and
// currency) and hands them to the analytics observers and its delivery (batches to the
// "AttributionCollector" with "app_token" and "environment", else "attribution.jsonl" in the data
// directory). Recorded event: { "event_token", "environment", and "revenue" and "currency" when set,
// "time" (Unix seconds) }.
//
// There is no attribution network on this system: the delegate hears nothing unless an attribution is
// injected (tests, the headless host). An injected record becomes attribution() at once and reaches the
// delegate on a later turn of the run loop, when the client has been started and the delegate is still
// there. Events tracked before start() are dropped with a debug line; a second start() only logs.
// Main thread only.

#include "core/RunLoop.h"
#include "services/AttributionDelegate.h"
#include "services/AttributionTypes.h"
#include "services/ClientOptions.h"
#include "services/EventDelivery.h"

#include <memory>
#include <optional>

namespace services {

class Attribution {
public:
    // The app's client in the current core::Context, made on first use from the settings and the data
    // directory.
    static Attribution& shared();

    explicit Attribution(ClientOptions options, core::RunLoop& loop = core::RunLoop::main());
    ~Attribution();

    void start(AttributionConfig config);
    bool isStarted() const { return m_config.has_value(); }
    std::optional<AttributionConfig> const& config() const { return m_config; }

    void trackEvent(AttributionEvent const& event);

    std::optional<AttributionRecord> const& attribution() const { return m_attribution; }
    void injectAttribution(AttributionRecord attribution);

    void flush();

private:
    ClientOptions m_options;
    core::RunLoop& m_loop;
    std::optional<AttributionConfig> m_config;
    std::optional<AttributionRecord> m_attribution;
    std::unique_ptr<EventDelivery> m_delivery;
    // Tells posted reports that the client is still there.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace services
