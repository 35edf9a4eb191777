/*
 * Clones the children on copy and in setAnimations(), then plays them against the group's local
 * time.
 */
#include "ui/AnimationGroup.h"

#include <cmath>

namespace ui {

AnimationGroup::AnimationGroup(AnimationGroup const& other)
    : Animation(other)
{
    for (auto const& child : other.m_animations)
        m_animations.push_back(child->clone());
}

void AnimationGroup::setAnimations(std::vector<std::shared_ptr<Animation>> const& animations)
{
    m_animations.clear();
    for (auto const& child : animations) {
        if (child)
            m_animations.push_back(child->clone());
    }
}

void AnimationGroup::applyProgress(LayerState& state, double progress, core::Duration simple) const
{
    // Local time is the eased progress times the group's simple duration: 0.5 of 2 s is 1 s, so a
    // child beginning at 0.4 s runs at 0.6 s. Children without a duration inherit the 2 s.
    auto local = core::Duration(std::llround(progress * double(simple.count())));
    for (auto const& child : m_animations)
        child->applyAt(state, local - child->beginTime(), simple);
}

} // namespace ui
