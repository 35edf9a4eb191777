/*
 * Evaluates animation timing. simpleDuration() resolves a zero duration, and spans() counts how
 * many times the timing function plays. progressAt() maps a time after the begin to an eased
 * progress, holding the first or last value or returning nothing outside the active time, and
 * applyAt() passes that progress to the subclass's applyProgress().
 */
#include "ui/Animation.h"

#include "core/RunLoop.h"

#include <cmath>

namespace ui {

core::Duration mediaTime()
{
    return core::RunLoop::main().now().time_since_epoch();
}

core::Duration Animation::simpleDuration(core::Duration inherited) const
{
    if (m_duration > core::Duration::zero())
        return m_duration;
    // A duration of 0 with an inherited duration of 0 resolves to the 0.25 s default.
    return inherited > core::Duration::zero() ? inherited : kDefaultDuration;
}

namespace {

double spans(double repeatCount, bool autoreverses)
{
    // A repeat count of 0 plays once, and autoreversing doubles the count: repeat 2.5 with
    // autoreverse is 5 spans. kRepeatForever stays infinite.
    double repeats = repeatCount > 0 ? repeatCount : 1;
    return repeats * (autoreverses ? 2 : 1);
}

} // namespace

bool Animation::isEndless() const
{
    return !std::isfinite(spans(m_repeatCount, m_autoreverses));
}

core::Duration Animation::activeDuration(core::Duration inherited) const
{
    double n = spans(m_repeatCount, m_autoreverses);
    if (!std::isfinite(n))
        return core::Duration::max();
    // For example, 0.25 s × 4 spans = 1 s.
    return core::Duration(std::llround(double(simpleDuration(inherited).count()) * n));
}

std::optional<double> Animation::progressAt(core::Duration t, core::Duration inherited) const
{
    bool fillsBackwards = m_fillMode == FillMode::Backwards || m_fillMode == FillMode::Both;
    bool fillsForwards = m_fillMode == FillMode::Forwards || m_fillMode == FillMode::Both;
    if (t < core::Duration::zero()) {
        if (!fillsBackwards)
            return std::nullopt;
        return m_timing.value(0);
    }
    core::Duration simple = simpleDuration(inherited);
    double n = spans(m_repeatCount, m_autoreverses);
    double s;
    // At exactly the active duration the animation has ended, so without a forward fill it shows
    // nothing.
    if (std::isfinite(n) && t >= activeDuration(inherited)) {
        if (!fillsForwards)
            return std::nullopt;
        s = n;
    } else {
        s = double(t.count()) / double(simple.count());
    }
    double index = std::floor(s);
    double pos = s - index;
    // Take 1 s, repeat 2, autoreverse, so n = 4. At t ≥ 4 s, s = 4 becomes span 3 at position 1,
    // which is reversed and shows value(0); without this step index 4 would show the start of a
    // fifth span.
    if (pos == 0 && s > 0 && std::isfinite(n) && s >= n) {
        // The very end of the last span shows that span's end.
        index -= 1;
        pos = 1;
    }
    // Odd spans play backwards: in that example t = 1.5 s is span 1 at position 0.5, which
    // reversed gives value(0.5).
    bool reversed = m_autoreverses && std::fmod(index, 2) == 1;
    return m_timing.value(reversed ? 1 - pos : pos);
}

void Animation::applyAt(LayerState& state, core::Duration t, core::Duration inherited) const
{
    if (auto progress = progressAt(t, inherited))
        applyProgress(state, *progress, simpleDuration(inherited));
}

} // namespace ui
