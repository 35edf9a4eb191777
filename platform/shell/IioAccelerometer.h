#pragma once
// shell::IioAccelerometer: a Linux Industrial I/O accelerometer read through sysfs. A device
// folder (/sys/bus/iio/devices/iio:deviceN) counts when it has in_accel_x_raw, in_accel_y_raw and
// in_accel_z_raw; a reading is raw * scale (in_accel_scale, or the per-axis in_accel_<axis>_scale,
// else 1) plus offset, in m/s^2, divided by standard gravity to give g. The axes are taken as the
// device reports them. Files that cannot be read or parsed give no reading. Main thread (polled from
// a run-loop timer by the window).

#include "ui/Accelerometer.h"

#include <filesystem>
#include <optional>

namespace shell {

class IioAccelerometer {
public:
    // The first accelerometer under `devicesFolder`; nothing when there is none.
    static std::optional<IioAccelerometer> find(std::filesystem::path const& devicesFolder = "/sys/bus/iio/devices");

    explicit IioAccelerometer(std::filesystem::path deviceFolder) : m_folder(std::move(deviceFolder)) {}

    std::filesystem::path const& folder() const { return m_folder; }
    // The present reading in g; nothing when the files cannot be read.
    std::optional<ui::Accelerometer::Reading> read() const;

private:
    std::optional<double> axis(char axis) const;

    std::filesystem::path m_folder;
};

} // namespace shell
