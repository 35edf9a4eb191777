/*
 * Checks that the first reading a network monitor reports agrees with the GIO default network
 * monitor on availability, metering and connectivity level.
 */
#include "services/NetworkMonitor.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

TEST(NetworkMonitor, TheFirstReadingIsTheSystemMonitors)
{
    // The reading is written from the monitor callback and polled from this thread, so both sides
    // take this mutex.
    std::mutex lock;
    std::optional<services::NetworkReading> first;
    {
        services::NetworkMonitor monitor([&](services::NetworkReading const& reading) {
            std::lock_guard guard(lock);
            // Only the first reading is kept; later ones are ignored.
            if (!first)
                first = reading;
        });
        // Polls every 5 ms for up to 10 real seconds; the assertions run only after the monitor's
        // block has ended.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto read = [&] {
            std::lock_guard guard(lock);
            return first.has_value();
        };
        while (!read() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(first);
    GNetworkMonitor* system = g_network_monitor_get_default();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(first->available, bool(g_network_monitor_get_network_available(system)));
    EXPECT_EQ(first->metered, bool(g_network_monitor_get_network_metered(system)));
    auto const connectivity = g_network_monitor_get_connectivity(system);
    // Each level must match in both directions; a system level outside these three only requires
    // the reading to be none of Full, Portal and Limited.
    EXPECT_EQ(first->connectivity == services::NetworkConnectivity::Full, connectivity == G_NETWORK_CONNECTIVITY_FULL);
    EXPECT_EQ(first->connectivity == services::NetworkConnectivity::Portal, connectivity == G_NETWORK_CONNECTIVITY_PORTAL);
    EXPECT_EQ(first->connectivity == services::NetworkConnectivity::Limited, connectivity == G_NETWORK_CONNECTIVITY_LIMITED);
}
