/*
 * Finds an Industrial I/O accelerometer folder among a devices folder's entries and reads one
 * reading from its sysfs files. find() tries folders named iio:device… in sorted order and takes
 * the first with raw files for x, y and z. read() reads each axis as raw, offset and scale
 * numbers, with the shared scale and offset files as fallbacks, and converts m/s² to g.
 */
#include "shell/IioAccelerometer.h"

#include "core/FileReading.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace shell {

namespace {

// Metres per second squared in one g.
constexpr double kStandardGravity = 9.80665;

std::optional<double> readNumber(std::filesystem::path const& file)
{
    auto read = core::readWholeFile(file, 4096);
    if (!read)
        return std::nullopt;
    // Only the first line is kept (npos keeps all of it), then trailing blanks are stripped.
    std::string text = read->substr(0, read->find('\n'));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.pop_back();
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "12abc" or a leading space gives no number.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<IioAccelerometer> IioAccelerometer::find(std::filesystem::path const& devicesFolder)
{
    std::error_code error;
    std::vector<std::filesystem::path> candidates;
    // The error-code overload makes a missing folder yield no entries instead of throwing.
    for (auto const& entry : std::filesystem::directory_iterator(devicesFolder, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("iio:device", 0) == 0)
            candidates.push_back(entry.path());
    }
    // Sorted by name, so iio:device0 comes before iio:device1, though iio:device10 comes before
    // iio:device2.
    std::sort(candidates.begin(), candidates.end());
    for (auto const& folder : candidates) {
        bool complete = true;
        for (char const* axis : { "x", "y", "z" })
            complete = complete && std::filesystem::exists(folder / (std::string("in_accel_") + axis + "_raw"), error);
        if (complete)
            return IioAccelerometer(folder);
    }
    return std::nullopt;
}

std::optional<double> IioAccelerometer::axis(char axis) const
{
    std::string prefix = std::string("in_accel_") + axis;
    auto raw = readNumber(m_folder / (prefix + "_raw"));
    if (!raw)
        return std::nullopt;
    auto scale = readNumber(m_folder / (prefix + "_scale"));
    if (!scale)
        scale = readNumber(m_folder / "in_accel_scale");
    auto offset = readNumber(m_folder / (prefix + "_offset"));
    if (!offset)
        offset = readNumber(m_folder / "in_accel_offset");
    // Missing offset counts as 0 and missing scale as 1. With raw 512 and scale 0.019154, 9.8068
    // m/s² / 9.80665 gives about 1.0 g.
    return (*raw + offset.value_or(0)) * scale.value_or(1) / kStandardGravity;
}

std::optional<ui::Accelerometer::Reading> IioAccelerometer::read() const
{
    auto x = axis('x');
    auto y = axis('y');
    auto z = axis('z');
    // One unreadable axis gives no reading at all.
    if (!x || !y || !z)
        return std::nullopt;
    return ui::Accelerometer::Reading { *x, *y, *z };
}

} // namespace shell
