#include "KeluBrimble/KDConnectionMonitor.h"

#include "core/Context.h"

#include <gio/gio.h>

#include <thread>
#include <utility>

namespace {

void networkChanged(GNetworkMonitor* monitor, gboolean available, gpointer self)
{
    static_cast<KDConnectionMonitor*>(self)->update(available, g_network_monitor_get_network_metered(monitor));
}

} // namespace

KDConnectionMonitor& KDConnectionMonitor::shared()
{
    return core::Context::current().service<KDConnectionMonitor>([] { return std::make_shared<KDConnectionMonitor>(startSystemMonitor); });
}

KDConnectionMonitor::KDConnectionMonitor(Starter start)
    : m_start(std::move(start))
{
}

KDConnectionMonitor::~KDConnectionMonitor()
{
    if (m_systemThread.joinable())
        m_systemThread.join();
    if (m_systemMonitor && m_signalHandler)
        g_signal_handler_disconnect(m_systemMonitor, m_signalHandler);
}

void KDConnectionMonitor::start()
{
    if (!m_started.exchange(true) && m_start)
        m_start(*this);
}

std::string KDConnectionMonitor::connectionType()
{
    start();
    switch (m_known.load()) {
    case Known::None:
        return "none";
    case Known::Wifi:
        return "WIFI";
    case Known::Wwan:
        return "WWAN";
    case Known::Unknown:
        break;
    }
    return "unknown";
}

std::string KDConnectionMonitor::typeFor(bool networkAvailable, bool networkMetered)
{
    if (!networkAvailable)
        return "none";
    return networkMetered ? "WWAN" : "WIFI";
}

void KDConnectionMonitor::update(bool networkAvailable, bool networkMetered)
{
    m_known = !networkAvailable ? Known::None : networkMetered ? Known::Wwan : Known::Wifi;
}

void KDConnectionMonitor::startSystemMonitor(KDConnectionMonitor& self)
{
    self.m_systemThread = std::thread([self = &self] {
        // The default monitor is a process-wide GIO singleton; it attaches to the global default main
        // context (this thread pushes none), so its signal comes on the thread that runs that context.
        GNetworkMonitor* monitor = g_network_monitor_get_default();
        if (!monitor)
            return;
        self->m_systemMonitor = monitor;
        self->m_signalHandler = g_signal_connect(monitor, "network-changed", G_CALLBACK(networkChanged), self);
        self->update(g_network_monitor_get_network_available(monitor), g_network_monitor_get_network_metered(monitor));
    });
}
