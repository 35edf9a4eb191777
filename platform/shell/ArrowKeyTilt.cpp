/*
 * Turns held arrow keys into tilt readings, with z filling the reading up to one g.
 */
#include "shell/ArrowKeyTilt.h"

#include <cmath>

namespace shell {

bool ArrowKeyTilt::setPressed(Arrow arrow, bool pressed)
{
    bool& held = m_held[int(arrow)];
    if (held == pressed)
        return false;
    held = pressed;
    return true;
}

void ArrowKeyTilt::releaseAll()
{
    for (bool& held : m_held)
        held = false;
}

ui::Accelerometer::Reading ArrowKeyTilt::reading() const
{
    double x = (m_held[int(Arrow::Right)] ? m_tilt : 0) - (m_held[int(Arrow::Left)] ? m_tilt : 0);
    double y = (m_held[int(Arrow::Up)] ? m_tilt : 0) - (m_held[int(Arrow::Down)] ? m_tilt : 0);
    return tiltReading(x, y);
}

ui::Accelerometer::Reading tiltReading(double x, double y)
{
    // For example, x = y = 0.5 gives rest 0.5 and z of about -0.71; past one g, rest is negative
    // and z is 0.
    double rest = 1 - x * x - y * y;
    return { x, y, rest > 0 ? -std::sqrt(rest) : 0.0 };
}

} // namespace shell
