#pragma once
// services::NetworkMonitor: the system's network monitor (GIO's default one) as readings: whether a
// route to the internet exists, whether it is metered, and how far it reaches. A captive portal or a
// limited network has a route but no internet.
//
// Making one brings the system monitor up on a background thread (that may wait on the system bus)
// and hands its first reading to the handler from that thread; every later change comes from the
// thread that runs the default GLib main context (the main thread in the app). Destroying it waits for
// the start-up thread and stops the readings.

#include <functional>
#include <thread>

namespace services {

enum class NetworkConnectivity { Local, Limited, Portal, Full };

struct NetworkReading {
    bool available = false;
    bool metered = false;
    NetworkConnectivity connectivity = NetworkConnectivity::Local;
};

class NetworkMonitor {
public:
    using Handler = std::function<void(NetworkReading const&)>;

    explicit NetworkMonitor(Handler handler);
    ~NetworkMonitor();
    NetworkMonitor(NetworkMonitor const&) = delete;
    NetworkMonitor& operator=(NetworkMonitor const&) = delete;

private:
    void read();

    Handler m_handler;
    std::thread m_startThread;
    void* m_systemMonitor = nullptr; // GNetworkMonitor*, a process-wide GIO singleton
    unsigned long m_handlers[2] = {}; // its "network-changed" and "notify::connectivity" connections
};

} // namespace services
