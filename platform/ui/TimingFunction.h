#pragma once
// ui::TimingFunction: how an animation's progress follows time, a cubic Bézier from (0, 0) to (1, 1)
// with two control points, as the toolkit's named curves are defined. value(t) answers the curve's y
// for x = t, t in 0..1.

namespace ui {

class TimingFunction {
public:
    enum class Name { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

    TimingFunction() = default; // linear
    TimingFunction(double x1, double y1, double x2, double y2) : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2) {}
    static TimingFunction named(Name name);
    static TimingFunction linear() { return {}; }
    static TimingFunction easeIn() { return named(Name::EaseIn); }
    static TimingFunction easeOut() { return named(Name::EaseOut); }
    static TimingFunction easeInEaseOut() { return named(Name::EaseInEaseOut); }

    double value(double t) const;
    bool isLinear() const { return m_x1 == 0 && m_y1 == 0 && m_x2 == 1 && m_y2 == 1; }
    bool operator==(TimingFunction const&) const = default;

private:
    double m_x1 = 0, m_y1 = 0, m_x2 = 1, m_y2 = 1;
};

} // namespace ui
