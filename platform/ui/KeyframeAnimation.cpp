/*
 * Maps an animation's progress to one value from a keyframe list and writes it into a layer state
 * under the key path. effectiveKeyTimes() gives each value a time in 0..1. valueAt() finds the
 * segment that holds the progress, eases it with that segment's timing function and interpolates
 * between the segment's two values. applyProgress() writes the result only when there is one.
 */
#include "ui/KeyframeAnimation.h"

#include <algorithm>

namespace ui {

std::vector<double> KeyframeAnimation::effectiveKeyTimes() const
{
    std::size_t n = m_values.size();
    std::vector<double> times(n, 0);
    if (n < 2)
        return times;
    // Paced mode times each value by its cumulative distance over the total, so distances 1 and 3
    // give times 0, 0.25, 1; a total of 0 falls through to even spacing.
    if (m_mode == CalculationMode::Paced) {
        std::vector<double> lengths(n, 0);
        double total = 0;
        for (std::size_t i = 1; i < n; ++i) {
            total += distance(m_values[i - 1], m_values[i]);
            lengths[i] = total;
        }
        if (total > 0) {
            for (std::size_t i = 0; i < n; ++i)
                times[i] = lengths[i] / total;
            return times;
        }
    } else if (m_keyTimes.size() == n) {
        // Outside paced mode, key times are used only when there is exactly one per value; any
        // other count falls back to even spacing.
        return m_keyTimes;
    }
    // Even spacing: three values give times 0, 0.5 and 1.
    for (std::size_t i = 0; i < n; ++i)
        times[i] = double(i) / double(n - 1);
    return times;
}

AnimationValue KeyframeAnimation::valueAt(double p) const
{
    std::size_t n = m_values.size();
    if (n == 0)
        return {};
    if (n == 1)
        return m_values[0];
    auto times = effectiveKeyTimes();
    if (p <= times.front())
        return m_values.front();
    if (p >= times.back())
        return m_values.back();
    // The segment [times[i], times[i + 1]) holding p.
    std::size_t i = std::size_t(std::upper_bound(times.begin(), times.end(), p) - times.begin()) - 1;
    // upper_bound finds the first time above p, so i is the last time at or below p; the clamp
    // keeps i + 1 a valid index.
    i = std::min(i, n - 2);
    if (m_mode == CalculationMode::Discrete)
        return m_values[i];
    double span = times[i + 1] - times[i];
    // A zero-length segment, made by two equal key times, jumps straight to its end value.
    double local = span > 0 ? (p - times[i]) / span : 1;
    // Segments without their own timing function stay linear.
    if (i < m_segmentTiming.size())
        local = m_segmentTiming[i].value(local);
    return interpolate(m_values[i], m_values[i + 1], local);
}

void KeyframeAnimation::applyProgress(LayerState& state, double progress, core::Duration) const
{
    auto value = valueAt(progress);
    if (hasValue(value))
        writeKeyPath(state, m_keyPath, value);
}

} // namespace ui
