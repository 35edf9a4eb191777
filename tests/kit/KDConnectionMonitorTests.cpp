/*
 * Tests how the connection monitor turns a network reading (available, metered, connectivity) into
 * a type name, how one monitor keeps only its last reading, and how the shared system monitor
 * answers at once before it has measured anything and then settles on a real type.
 */
#include "KeluBrimble/KDConnectionMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using services::NetworkConnectivity;
using services::NetworkReading;

// Only an available route with Full connectivity names a connection: WIFI when not metered, WWAN
// when metered; every other combination gives "none".
TEST(KDConnectionMonitor, ReadingsNameTheConnection)
{
    struct Case {
        NetworkReading reading;
        char const* type;
    } const cases[] = {
        { { true, false, NetworkConnectivity::Full }, "WIFI" },
        { { true, true, NetworkConnectivity::Full }, "WWAN" },
        { { false, false, NetworkConnectivity::Local }, "none" },
        { { false, true, NetworkConnectivity::Local }, "none" },
        // A route that ends at a captive portal or a limited network reaches no internet.
        { { true, false, NetworkConnectivity::Portal }, "none" },
        { { true, false, NetworkConnectivity::Limited }, "none" },
        { { true, true, NetworkConnectivity::Limited }, "none" },
        { { true, false, NetworkConnectivity::Local }, "none" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(KDConnectionMonitor::typeFor(c.reading), c.type) << c.reading.available << c.reading.metered << int(c.reading.connectivity);
}

TEST(KDConnectionMonitor, StartsOnceAndAnswersTheLastReading)
{
    int starts = 0;
    // The callback counts how often the monitor starts; updates after start() must not run it
    // again.
    KDConnectionMonitor monitor([&](KDConnectionMonitor&) { ++starts; });
    monitor.start();
    // Before any update arrives the answer is "unknown".
    EXPECT_EQ(monitor.connectionType(), "unknown");
    monitor.update({ true, false, NetworkConnectivity::Full });
    EXPECT_EQ(monitor.connectionType(), "WIFI");
    monitor.update({ true, true, NetworkConnectivity::Full });
    EXPECT_EQ(monitor.connectionType(), "WWAN");
    monitor.update({ true, false, NetworkConnectivity::Portal });
    EXPECT_EQ(monitor.connectionType(), "none");
    monitor.update({ false, false, NetworkConnectivity::Local });
    EXPECT_EQ(monitor.connectionType(), "none");
    EXPECT_EQ(starts, 1);
}

TEST(KDConnectionMonitor, TheSystemMonitorAnswersAtOnceThenGivesAReading)
{
    auto started = std::chrono::steady_clock::now();
    std::string type = KDConnectionMonitor::shared().connectionType();
    // The first call must not block on measuring; 200 ms bounds it, so the first reading arrives
    // later.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_TRUE(type == "unknown" || type == "none" || type == "WIFI" || type == "WWAN") << type;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for up to 10 s for the first reading, after which "unknown" is no longer
    // accepted.
    while (KDConnectionMonitor::shared().connectionType() == "unknown" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    type = KDConnectionMonitor::shared().connectionType();
    EXPECT_TRUE(type == "none" || type == "WIFI" || type == "WWAN") << type;
}
