/*
 * Turns the from/to/by settings into a pair of end values and blends between them at the given
 * progress. applyProgress feeds each evaluation the state's current value as the underlying value.
 */
#include "ui/BasicAnimation.h"

namespace ui {

AnimationValue BasicAnimation::valueAt(double p, AnimationValue const& underlying) const
{
    bool from = hasValue(m_from), to = hasValue(m_to), by = hasValue(m_by);
    AnimationValue a, b;
    // The pairs are tried in this order, so from=0 and by=10 give 0..10, which is 5 at p=0.5. With
    // only to=1 over an underlying 0.2, the blend runs 0.2..1.
    if (from && to) {
        a = m_from;
        b = m_to;
    } else if (from && by) {
        a = m_from;
        b = addValues(m_from, m_by);
    } else if (by && to) {
        a = subtractValues(m_to, m_by);
        b = m_to;
    } else if (from) {
        a = m_from;
        b = underlying;
    } else if (to) {
        a = underlying;
        b = m_to;
    } else if (by) {
        a = underlying;
        b = addValues(underlying, m_by);
    } else {
        return underlying;
    }
    return interpolate(a, b, p);
}

void BasicAnimation::applyProgress(LayerState& state, double progress, core::Duration) const
{
    // The value is read and written on the same state. A result that writeKeyPath refuses leaves
    // the state unchanged.
    writeKeyPath(state, m_keyPath, valueAt(progress, readKeyPath(state, m_keyPath)));
}

} // namespace ui
