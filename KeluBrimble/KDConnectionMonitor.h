#pragma once
// KDConnectionMonitor: the kind of internet connection, as the system's network monitor (GIO) sees it:
// "WIFI" when a route to the internet exists over an unmetered link, "WWAN" over a metered (mobile)
// one, "none" without a route, "unknown" until the monitor has given its first reading or when there
// is no monitor.
//
// Asking never blocks: the first call starts the monitor on a background thread (bringing it up may
// wait on the system bus) and answers the last known value; later changes arrive through the monitor's
// signal on the default main context and update the kept value. Thread-safe; one per core::Context.
// Destroying a monitor waits for its start-up thread and disconnects it from the system's monitor.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class KDConnectionMonitor {
public:
    // The monitor of the current core::Context, fed by GIO's default network monitor.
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
    static std::string typeFor(bool networkAvailable, bool networkMetered);

    // Records a reading (the monitor's signal and its first reading come here).
    void update(bool networkAvailable, bool networkMetered);

private:
    static void startSystemMonitor(KDConnectionMonitor& monitor);

    Starter m_start;
    enum class Known : int { Unknown, None, Wifi, Wwan };
    std::atomic<Known> m_known { Known::Unknown };
    std::atomic<bool> m_started { false };
    // The system monitor's start-up thread and its signal connection (GNetworkMonitor*, handler id).
    std::thread m_systemThread;
    void* m_systemMonitor = nullptr;
    unsigned long m_signalHandler = 0;
};
