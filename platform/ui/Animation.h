#pragma once
// ui::Animation: the base of layer animations (BasicAnimation, KeyframeAnimation, AnimationGroup).
// An animation is a small value: timing (duration, begin time, repeat, autoreverse, fill mode, timing
// function) plus what it moves; it is pure in time. Layer::addAnimation() installs a copy, so changing
// an animation after adding it changes nothing on screen; the installed copy is what animationForKey()
// answers and what the delegate is told about.
//
// Timing: time t runs from the animation's begin. One simple duration plays the timing function from
// 0 to 1 (and back from 1 to 0 when autoreversing); repeatCount simple durations (or pairs) make the
// active duration (kRepeatForever: endless). Before the begin and after the end the animation shows
// nothing unless its fill mode holds the first or the last value. A duration of 0 means 0.25 s for an
// animation added to a layer and the group's duration for a child of a group.
//
// The delegate is held weakly by the animation; while the animation runs on a layer the layer keeps
// the delegate alive until it has been told animationDidStop. Both calls come later on the main run
// loop, never from inside a frame step or from inside the call that added or removed the animation.

#include "ui/AnimationValue.h"
#include "ui/TimingFunction.h"

#include "core/Clock.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class Animation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(std::shared_ptr<Animation const> const& animation) { (void)animation; }
    // finished: the animation ran to its end; false when it was removed or replaced first.
    virtual void animationDidStop(std::shared_ptr<Animation const> const& animation, bool finished)
    {
        (void)animation;
        (void)finished;
    }
};

enum class FillMode { Removed, Forwards, Backwards, Both };

class Animation {
public:
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();
    static constexpr core::Duration kDefaultDuration = core::Duration(250'000'000);

    virtual ~Animation() = default;
    virtual std::shared_ptr<Animation> clone() const = 0;

    core::Duration duration() const { return m_duration; }
    void setDuration(core::Duration duration) { m_duration = duration; }
    // For an animation added to a layer: the media time (ui::mediaTime()) it begins at, 0 meaning the
    // moment it is added. For a child of a group: its offset into the group.
    core::Duration beginTime() const { return m_beginTime; }
    void setBeginTime(core::Duration beginTime) { m_beginTime = beginTime; }
    // 0 plays once.
    double repeatCount() const { return m_repeatCount; }
    void setRepeatCount(double count) { m_repeatCount = count; }
    bool autoreverses() const { return m_autoreverses; }
    void setAutoreverses(bool autoreverses) { m_autoreverses = autoreverses; }
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode) { m_fillMode = mode; }
    TimingFunction const& timingFunction() const { return m_timing; }
    void setTimingFunction(TimingFunction timing) { m_timing = timing; }
    // Whether the layer drops the animation when it has run to its end (true by default).
    bool isRemovedOnCompletion() const { return m_removedOnCompletion; }
    void setRemovedOnCompletion(bool removed) { m_removedOnCompletion = removed; }
    std::shared_ptr<AnimationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::shared_ptr<AnimationDelegate> const& delegate) { m_delegate = delegate; }

    // --- Evaluation (pure in time) ---

    // The simple duration, 0 read as `inherited` (or the default when that is 0 too).
    core::Duration simpleDuration(core::Duration inherited = {}) const;
    bool isEndless() const;
    // Begin to end; only meaningful when not endless.
    core::Duration activeDuration(core::Duration inherited = {}) const;
    // The eased progress (0..1) shown at time t after the begin; nothing when the animation shows
    // nothing at t (outside its active time and not filled).
    std::optional<double> progressAt(core::Duration t, core::Duration inherited = {}) const;
    // Changes `state` as this animation shows it at time t after its begin.
    void applyAt(LayerState& state, core::Duration t, core::Duration inherited = {}) const;

protected:
    Animation() = default;
    Animation(Animation const&) = default;
    Animation& operator=(Animation const&) = default;
    // Writes the value at the eased progress over what `state` holds.
    virtual void applyProgress(LayerState& state, double progress, core::Duration simple) const = 0;

private:
    core::Duration m_duration {};
    core::Duration m_beginTime {};
    double m_repeatCount = 0;
    bool m_autoreverses = false;
    FillMode m_fillMode = FillMode::Removed;
    TimingFunction m_timing;
    bool m_removedOnCompletion = true;
    std::weak_ptr<AnimationDelegate> m_delegate;
};

// The clock animations run on: the main run loop's monotonic time since its clock's start.
core::Duration mediaTime();

} // namespace ui
