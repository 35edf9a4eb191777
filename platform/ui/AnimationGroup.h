#pragma once
// ui::AnimationGroup: runs several animations on one layer on a shared timeline. The group's timing
// (duration, repeat, autoreverse, timing function) makes the group's local time; each child then runs
// at that local time minus its own begin time, with its own timing and fill mode. A child with no
// duration lasts as long as the group. Later children win over earlier ones on the same property.

#include "ui/Animation.h"

#include <vector>

namespace ui {

class AnimationGroup : public Animation {
public:
    AnimationGroup() = default;
    AnimationGroup(AnimationGroup const& other);
    static std::shared_ptr<AnimationGroup> make() { return std::make_shared<AnimationGroup>(); }
    std::shared_ptr<Animation> clone() const override { return std::make_shared<AnimationGroup>(*this); }

    // Copies of the children are kept, as with Layer::addAnimation().
    std::vector<std::shared_ptr<Animation const>> const& animations() const { return m_animations; }
    void setAnimations(std::vector<std::shared_ptr<Animation>> const& animations);

protected:
    void applyProgress(LayerState& state, double progress, core::Duration simple) const override;

private:
    std::vector<std::shared_ptr<Animation const>> m_animations;
};

} // namespace ui
