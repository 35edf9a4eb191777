/*
 * Evaluates cubic Bézier timing curves. named() answers the control points of each preset. value()
 * solves the curve's x for the parameter s by Newton iteration, falls back to bisection when
 * needed, and answers y at the s it found.
 */
#include "ui/TimingFunction.h"

#include <cmath>

namespace ui {

TimingFunction TimingFunction::named(Name name)
{
    switch (name) {
    case Name::Linear:
        return {};
    case Name::EaseIn:
        return { 0.42, 0, 1, 1 };
    case Name::EaseOut:
        return { 0, 0, 0.58, 1 };
    case Name::EaseInEaseOut:
        return { 0.42, 0, 0.58, 1 };
    case Name::Default:
        return { 0.25, 0.1, 0.25, 1 };
    }
    // Reached only for an enum value outside the listed cases; it falls back to linear.
    return {};
}

double TimingFunction::value(double t) const
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    // With control points (0, 0) and (1, 1), x(s) and y(s) are the same polynomial, so y equals t
    // without solving.
    if (isLinear())
        return t;
    // x(s) and y(s) of the cubic with P0 = (0, 0), P3 = (1, 1).
    auto bez = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto dbez = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // Newton's method from s = t, falling back to bisection (x(s) is monotonic for x1, x2 in 0..1).
    double s = t;
    // Example: the ease-in-ease-out curve at t = 0.5 gives x(0.5) = 0.1575 + 0.2175 + 0.125 = 0.5
    // on the first pass, so y(0.5) = 0.5 is answered at once.
    for (int i = 0; i < 8; ++i) {
        double x = bez(m_x1, m_x2, s) - t;
        if (std::fabs(x) < 1e-7)
            return bez(m_y1, m_y2, s);
        double dx = dbez(m_x1, m_x2, s);
        if (std::fabs(dx) < 1e-6)
            break;
        s -= x / dx;
        if (s < 0 || s > 1)
            break;
    }
    // Bisection keeps x(lo) < t <= x(hi), and 60 halvings shrink the interval far below the 1e-9
    // tolerance. Its first probe is s = t rather than the midpoint.
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        double x = bez(m_x1, m_x2, s);
        if (std::fabs(x - t) < 1e-9)
            break;
        if (x < t)
            lo = s;
        else
            hi = s;
        s = (lo + hi) / 2;
    }
    return bez(m_y1, m_y2, s);
}

} // namespace ui
