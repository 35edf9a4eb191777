/*
 * Keeps the last known connection type in an atomic, so callers on any thread read it without
 * waiting. The starter runs once and builds the system monitor, whose readings pass through
 * update() and typeFor() into that atomic.
 */
#include "KeluBrimble/KDConnectionMonitor.h"

#include "core/Context.h"

#include <utility>

KDConnectionMonitor& KDConnectionMonitor::shared()
{
    return core::Context::current().service<KDConnectionMonitor>([] { return std::make_shared<KDConnectionMonitor>(startSystemMonitor); });
}

KDConnectionMonitor::KDConnectionMonitor(Starter start)
    : m_start(std::move(start))
{
}

KDConnectionMonitor::~KDConnectionMonitor() = default;

void KDConnectionMonitor::start()
{
    // exchange lets only the first of any concurrent calls run the starter. A null starter leaves
    // the state Unknown for good.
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

std::string KDConnectionMonitor::typeFor(services::NetworkReading const& reading)
{
    // A route that ends at a captive portal or a limited network is no internet connection.
    if (!reading.available || reading.connectivity != services::NetworkConnectivity::Full)
        return "none";
    return reading.metered ? "WWAN" : "WIFI";
}

void KDConnectionMonitor::update(services::NetworkReading const& reading)
{
    std::string const type = typeFor(reading);
    // Example: an available, fully connected, metered reading gives "WWAN", which is stored as
    // Known::Wwan.
    m_known = type == "none" ? Known::None : type == "WWAN" ? Known::Wwan : Known::Wifi;
}

void KDConnectionMonitor::startSystemMonitor(KDConnectionMonitor& self)
{
    // The callback holds a raw pointer to this monitor; the NetworkMonitor is owned by m_system
    // and is destroyed with it.
    self.m_system = std::make_unique<services::NetworkMonitor>([self = &self](services::NetworkReading const& reading) { self->update(reading); });
}
