#include "KeluBrimble/KDConnectionMonitor.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(KDConnectionMonitor, ReadingsNameTheConnection)
{
    EXPECT_EQ(KDConnectionMonitor::typeFor(true, false), "WIFI");
    EXPECT_EQ(KDConnectionMonitor::typeFor(true, true), "WWAN");
    EXPECT_EQ(KDConnectionMonitor::typeFor(false, false), "none");
    EXPECT_EQ(KDConnectionMonitor::typeFor(false, true), "none");
}

TEST(KDConnectionMonitor, StartsOnceAndAnswersTheLastReading)
{
    int starts = 0;
    KDConnectionMonitor monitor([&](KDConnectionMonitor&) { ++starts; });
    monitor.start();
    EXPECT_EQ(monitor.connectionType(), "unknown");
    monitor.update(true, false);
    EXPECT_EQ(monitor.connectionType(), "WIFI");
    monitor.update(true, true);
    EXPECT_EQ(monitor.connectionType(), "WWAN");
    monitor.update(false, false);
    EXPECT_EQ(monitor.connectionType(), "none");
    EXPECT_EQ(starts, 1);
}

TEST(KDConnectionMonitor, TheSystemMonitorAnswersAtOnceThenWhatTheSystemSays)
{
    auto started = std::chrono::steady_clock::now();
    std::string type = KDConnectionMonitor::shared().connectionType();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_TRUE(type == "unknown" || type == "none" || type == "WIFI" || type == "WWAN") << type;

    // Once its first reading is in, the answer is the system monitor's own.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (KDConnectionMonitor::shared().connectionType() == "unknown" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    GNetworkMonitor* system = g_network_monitor_get_default();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(KDConnectionMonitor::shared().connectionType(),
        KDConnectionMonitor::typeFor(g_network_monitor_get_network_available(system), g_network_monitor_get_network_metered(system)));
}
