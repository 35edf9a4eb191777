#pragma once
// services::CloudAnalytics: the cloud platform's event log. Each event - { "name", "params" (only when
// given), "time" (Unix seconds) } - goes to the analytics observers and to its delivery (batches to the
// "CloudAnalyticsCollector" with "app_id", else "cloud-analytics.jsonl" in the data directory). Names
// and parameters are recorded as given; making them acceptable is the caller's business. Main thread.

#include "core/RunLoop.h"
#include "core/Value.h"
#include "services/EventDelivery.h"

#include <optional>
#include <string_view>

namespace services {

class CloudAnalytics {
public:
    CloudAnalytics(DeliveryOptions delivery, core::RunLoop& loop = core::RunLoop::main());

    void logEvent(std::string_view name, std::optional<core::Value::Dictionary> const& parameters = std::nullopt);
    void setAppId(std::string const& appId);
    EventDelivery& delivery() { return m_delivery; }

private:
    core::RunLoop& m_loop;
    EventDelivery m_delivery;
};

} // namespace services
