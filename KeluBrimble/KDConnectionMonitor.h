#pragma once
// KDConnectionMonitor: the kind of internet connection, as the system's network monitor
// (services::NetworkMonitor) sees it: "WIFI" when the internet is reachable over an unmetered link,
// "WWAN" over a metered (mobile) one, "none" without a route or when the route reaches no further
// than a captive portal or a limited network, "unknown" until the monitor has given its first reading
// or when there is no monitor.
//
// Asking never blocks: the first call starts the monitor (in the background; bringing it up may wait
// on the system bus) and answers the last known value; later changes update the kept value.
// Thread-safe; one per core::Context. Destroying a monitor waits for its start-up and stops it.

#include "services/NetworkMonitor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class KDConnectionMonitor {
public:
    // The monitor of the current core::Context, fed by the system's network monitor.
    static KDConnectionMonitor& shared();

    // A monitor whose first connectionType() call runs `start` (which feeds it through update()).
    using Starter = std::function<void(KDConnectionMonitor&)>;
    explicit KDConnectionMonitor(Starter start);
    ~KDConnectionMonitor();
    KDConnectionMonitor(KDConnectionMonitor const&) = delete;
    KDConnectionMonitor& operator=(KDConnectionMonitor const&) = delete;

    // Starts watching now, so that the first answers are already known (the first connectionType()
    // call starts it otherwise). Calling it again does nothing.
    void start();
    // The last known connection type; starts the monitor on the first call.
    std::string connectionType();

    // The connection type for a monitor reading.
    static std::string typeFor(services::NetworkReading const& reading);

    // Records a reading (the monitor's first reading and its changes come here).
    void update(services::NetworkReading const& reading);

private:
    static void startSystemMonitor(KDConnectionMonitor& monitor);

    Starter m_start;
    enum class Known : int { Unknown, None, Wifi, Wwan };
    std::atomic<Known> m_known { Known::Unknown };
    std::atomic<bool> m_started { false };
    std::unique_ptr<services::NetworkMonitor> m_system;
};
