/*
 * Turns GIO's default network monitor into readings. A start-up thread fetches the monitor,
 * connects two signals that both call read(), and takes the first reading. read() queries
 * availability, metering and connectivity and passes them to the handler. The destructor joins
 * that thread before disconnecting, so it never overlaps the signals being connected.
 */
#include "services/NetworkMonitor.h"

#include <gio/gio.h>

namespace services {

namespace {

// A value outside the four known kinds falls back to Local, the narrowest reach.
NetworkConnectivity connectivityOf(GNetworkConnectivity connectivity)
{
    switch (connectivity) {
    case G_NETWORK_CONNECTIVITY_LOCAL: return NetworkConnectivity::Local;
    case G_NETWORK_CONNECTIVITY_LIMITED: return NetworkConnectivity::Limited;
    case G_NETWORK_CONNECTIVITY_PORTAL: return NetworkConnectivity::Portal;
    case G_NETWORK_CONNECTIVITY_FULL: return NetworkConnectivity::Full;
    }
    return NetworkConnectivity::Local;
}

} // namespace

NetworkMonitor::NetworkMonitor(Handler handler)
    : m_handler(std::move(handler))
{
    // Fetching the default monitor may block, so it runs off the constructing thread.
    // m_systemMonitor and m_handlers are written on that thread, and the destructor reads them
    // only after the join.
    m_startThread = std::thread([this] {
        // The default monitor attaches to the global default main context (this thread pushes none),
        // so its signals come on the thread that runs that context.
        GNetworkMonitor* monitor = g_network_monitor_get_default();
        // Without a monitor no signal is connected and the handler never receives a reading.
        if (!monitor)
            return;
        m_systemMonitor = monitor;
        // Both connections pass this as user data, which is why the destructor disconnects them
        // before the object goes away.
        m_handlers[0] = g_signal_connect(monitor, "network-changed",
            G_CALLBACK(+[](GNetworkMonitor*, gboolean, gpointer self) { static_cast<NetworkMonitor*>(self)->read(); }), this);
        m_handlers[1] = g_signal_connect(monitor, "notify::connectivity",
            G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) { static_cast<NetworkMonitor*>(self)->read(); }), this);
        read();
    });
}

NetworkMonitor::~NetworkMonitor()
{
    if (m_startThread.joinable())
        m_startThread.join();
    // A zero id marks a connection that was never made, for example when no monitor was found.
    for (unsigned long handler : m_handlers) {
        if (m_systemMonitor && handler)
            g_signal_handler_disconnect(m_systemMonitor, handler);
    }
}

void NetworkMonitor::read()
{
    auto* monitor = static_cast<GNetworkMonitor*>(m_systemMonitor);
    NetworkReading reading;
    reading.available = g_network_monitor_get_network_available(monitor);
    reading.metered = g_network_monitor_get_network_metered(monitor);
    reading.connectivity = connectivityOf(g_network_monitor_get_connectivity(monitor));
    if (m_handler)
        m_handler(reading);
}

} // namespace services
