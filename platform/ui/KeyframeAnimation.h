#pragma once
// ui::KeyframeAnimation: moves one key path through a list of values. keyTimes (0..1, one per value,
// ascending) say when each value is reached; without them the values are spaced evenly, or - in paced
// mode - by the distance between them. timingFunctions (one per segment) ease each segment; the
// animation's own timing function eases the whole run first. Discrete mode jumps from value to value.

#include "ui/Animation.h"

#include <string>
#include <vector>

namespace ui {

class KeyframeAnimation : public Animation {
public:
    enum class CalculationMode { Linear, Discrete, Paced };

    explicit KeyframeAnimation(std::string keyPath) : m_keyPath(std::move(keyPath)) {}
    static std::shared_ptr<KeyframeAnimation> make(std::string keyPath) { return std::make_shared<KeyframeAnimation>(std::move(keyPath)); }
    std::shared_ptr<Animation> clone() const override { return std::make_shared<KeyframeAnimation>(*this); }

    std::string const& keyPath() const { return m_keyPath; }
    std::vector<AnimationValue> const& values() const { return m_values; }
    void setValues(std::vector<AnimationValue> values) { m_values = std::move(values); }
    std::vector<double> const& keyTimes() const { return m_keyTimes; }
    void setKeyTimes(std::vector<double> times) { m_keyTimes = std::move(times); }
    std::vector<TimingFunction> const& timingFunctions() const { return m_segmentTiming; }
    void setTimingFunctions(std::vector<TimingFunction> functions) { m_segmentTiming = std::move(functions); }
    CalculationMode calculationMode() const { return m_mode; }
    void setCalculationMode(CalculationMode mode) { m_mode = mode; }

    // The value at progress p (after the animation's own timing); nothing without values.
    AnimationValue valueAt(double progress) const;

protected:
    void applyProgress(LayerState& state, double progress, core::Duration simple) const override;

private:
    // The time (0..1) of every value, as the mode and the key times give them.
    std::vector<double> effectiveKeyTimes() const;

    std::string m_keyPath;
    std::vector<AnimationValue> m_values;
    std::vector<double> m_keyTimes;
    std::vector<TimingFunction> m_segmentTiming;
    CalculationMode m_mode = CalculationMode::Linear;
};

} // namespace ui
