#pragma once
// services::UsageAnalytics: the usage-analytics client. Started once with a project token; then it
// records events with the super properties, the user identity, the time and - for an event that was
// being timed - its duration, and hands each one to the analytics observers and to its delivery
// (batches to the "UsageAnalyticsCollector", else "usage-analytics.jsonl" in the data directory).
//
// Recorded event: { "event": name, "properties": { super properties, then the event's own properties
// over them, then "distinct_id", "time" (Unix seconds, from the run loop's wall clock) and, for a timed
// event, "duration" (seconds since timeEvent) } }. Batches carry the project token as "token"; the
// local log and the observers never see it.
//
// The distinct id is kept per install in "usage-analytics.state.json" of the data directory: a random
// id made at the first start, or the one last set; it survives restarts. Super properties live as long
// as the client; a later registration keeps the earlier keys and replaces the ones it names again.
//
// Before start() nothing is recorded (a debug line says so); a second start() only logs. Main thread
// only.

#include "core/RunLoop.h"
#include "core/Value.h"
#include "services/ClientOptions.h"
#include "services/EventDelivery.h"
#include "services/StateFile.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class UsageAnalytics {
public:
    // The app's client in the current core::Context, made on first use from the settings and the data
    // directory.
    static UsageAnalytics& shared();

    explicit UsageAnalytics(ClientOptions options, core::RunLoop& loop = core::RunLoop::main());

    void start(std::string projectToken);
    bool isStarted() const { return m_delivery != nullptr; }

    void track(std::string_view event, core::Value::Dictionary const& properties = {});
    // The next track() of `event` carries "duration"; timing it again restarts the timer.
    void timeEvent(std::string_view event);

    // "" until the first start on this install, unless one was set.
    std::string const& distinctId() const { return m_distinctId; }
    void setDistinctId(std::string distinctId);

    void registerSuperProperties(core::Value::Dictionary const& properties);
    core::Value::Dictionary const& superProperties() const { return m_superProperties; }

    // Sends waiting events now (with a collector).
    void flush();
    // Nothing before start.
    EventDelivery* delivery() { return m_delivery.get(); }

private:
    void saveState();

    ClientOptions m_options;
    core::RunLoop& m_loop;
    StateFile m_state;
    std::string m_distinctId;
    core::Value::Dictionary m_superProperties;
    std::map<std::string, core::TimePoint, std::less<>> m_timedEvents;
    std::unique_ptr<EventDelivery> m_delivery;
};

} // namespace services
