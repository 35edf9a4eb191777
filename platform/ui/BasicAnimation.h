#pragma once
// ui::BasicAnimation: moves one key path (see AnimationValue.h) between two values. The values come
// from from/to/by as the toolkit reads them: from+to, from and from+by, to-by and to, from and the
// underlying value, the underlying value and to, the underlying value and underlying+by. "Underlying"
// is what the property shows without this animation (the model value with the animations added
// before this one applied), read at each evaluation.

#include "ui/Animation.h"

#include <string>

namespace ui {

class BasicAnimation : public Animation {
public:
    explicit BasicAnimation(std::string keyPath) : m_keyPath(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> make(std::string keyPath) { return std::make_shared<BasicAnimation>(std::move(keyPath)); }
    std::shared_ptr<Animation> clone() const override { return std::make_shared<BasicAnimation>(*this); }

    std::string const& keyPath() const { return m_keyPath; }
    AnimationValue const& fromValue() const { return m_from; }
    AnimationValue const& toValue() const { return m_to; }
    AnimationValue const& byValue() const { return m_by; }
    void setFromValue(AnimationValue value) { m_from = std::move(value); }
    void setToValue(AnimationValue value) { m_to = std::move(value); }
    void setByValue(AnimationValue value) { m_by = std::move(value); }

    // The value at eased progress p over `underlying`.
    AnimationValue valueAt(double progress, AnimationValue const& underlying) const;
    // The value it ends on (progress 1) over `underlying`.
    AnimationValue endValue(AnimationValue const& underlying) const { return valueAt(1, underlying); }

protected:
    void applyProgress(LayerState& state, double progress, core::Duration simple) const override;

private:
    std::string m_keyPath;
    AnimationValue m_from;
    AnimationValue m_to;
    AnimationValue m_by;
};

} // namespace ui
