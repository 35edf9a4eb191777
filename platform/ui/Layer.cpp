/*
 * Keeps a layer's model state and the list of animations running on it, and derives the
 * presentation by applying each animation to a copy of the model. Setters change the model only
 * when the value differs, then mark a visual change. install() clones and timestamps an animation,
 * attaches completions and hands the layer to the animator, whose calls to step() report starts
 * and ends as time passes. reportStop() acts at most once per record, whether the record ends, is
 * replaced, is removed or outlives its layer.
 */
#include "ui/Layer.h"

#include "ui/AnimationCompletion.h"
#include "ui/Animator.h"
#include "ui/RenderGeneration.h"
#include "ui/Transaction.h"

#include "core/RunLoop.h"

namespace ui {

Layer::~Layer()
{
    // Each animation still installed is told it did not finish; the posted delegate task captures
    // the delegate and the animation, not the layer.
    for (auto& running : m_animations)
        reportStop(running, false);
}

void Layer::changed()
{
    noteVisualChange();
}

void Layer::setPosition(Point position)
{
    if (m_model.position == position)
        return;
    m_model.position = position;
    changed();
}

void Layer::setBounds(Rect bounds)
{
    if (m_model.bounds == bounds)
        return;
    m_model.bounds = bounds;
    changed();
}

void Layer::setTransform(AffineTransform const& transform)
{
    if (m_model.transform == transform)
        return;
    m_model.transform = transform;
    changed();
}

void Layer::setOpacity(double opacity)
{
    if (m_model.opacity == opacity)
        return;
    m_model.opacity = opacity;
    changed();
}

void Layer::setBackgroundColor(Color color)
{
    if (m_model.backgroundColor == color)
        return;
    m_model.backgroundColor = std::move(color);
    changed();
}

void Layer::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    changed();
}

void Layer::setMasksToBounds(bool masks)
{
    if (m_masksToBounds == masks)
        return;
    m_masksToBounds = masks;
    changed();
}

void Layer::setCornerRadius(double radius)
{
    if (m_cornerRadius == radius)
        return;
    m_cornerRadius = radius;
    changed();
}

LayerState Layer::presentation() const
{
    return presentationAt(core::RunLoop::main().now());
}

LayerState Layer::presentationAt(core::TimePoint when) const
{
    LayerState state = m_model;
    // Animations apply in adding order, so a later one on the same property writes over an earlier
    // one; each gets the time elapsed since its own start.
    for (auto const& running : m_animations)
        running.animation->applyAt(state, when - running.start);
    return state;
}

AnimationValue Layer::presentationValue(std::string_view keyPath) const
{
    return readKeyPath(presentation(), keyPath);
}

void Layer::addAnimation(Animation const& animation, std::string key)
{
    install(animation, std::move(key), nullptr);
}

void Layer::addAnimation(Animation const& animation, std::string key, std::shared_ptr<AnimationCompletion> const& block, Badge<View>)
{
    install(animation, std::move(key), block);
}

void Layer::install(Animation const& animation, std::string key, std::shared_ptr<AnimationCompletion> const& block)
{
    Running running;
    running.key = std::move(key);
    // The clone is what gets installed, and it is also the object animationForKey() hands out and
    // the delegate is told about.
    std::shared_ptr<Animation const> copy = animation.clone();
    running.animation = copy;
    auto now = core::RunLoop::main().now();
    // A zero begin time means start now; any other begin time is taken as an absolute time point.
    running.start = animation.beginTime() == core::Duration::zero() ? now : core::TimePoint(animation.beginTime());
    // Endless animations end at TimePoint::max(), so step() never reports them finished.
    running.end = animation.isEndless() ? core::TimePoint::max() : running.start + animation.activeDuration();
    running.delegate = animation.delegate();
    // Every open transaction's completion is attached, and each is told of the addition before any
    // replaced animation's stop is reported.
    running.completions = Transaction::openCompletions(Badge<Layer> {});
    if (block)
        running.completions.push_back(block);
    for (auto const& completion : running.completions)
        completion->animationAdded();

    std::optional<Running> replaced;
    // An empty key never matches, so unkeyed animations accumulate and are never replaced.
    if (!running.key.empty()) {
        for (auto it = m_animations.begin(); it != m_animations.end(); ++it) {
            if (it->key == running.key) {
                replaced = std::move(*it);
                m_animations.erase(it);
                break;
            }
        }
    }
    m_animations.push_back(std::move(running));
    // The replaced one hears of it only now that its successor is in place. A view animation block
    // that changes one property twice replaces its own animation: that does not make it unfinished.
    if (replaced) {
        bool sameBlock = false;
        // The block's own completion is taken out of the replaced record so reportStop() does not
        // tell it finished = false; it is told finished = true instead.
        if (block)
            sameBlock = std::erase(replaced->completions, block) > 0;
        reportStop(*replaced, false);
        if (sameBlock)
            block->animationStopped(true);
    }
    changed();
    // Hands the layer to the animator, which calls step() on it.
    Animator::shared().track(sharedAs<Layer>(), Badge<Layer> {});
}

std::shared_ptr<Animation const> Layer::animationForKey(std::string_view key) const
{
    if (key.empty())
        return nullptr;
    for (auto const& running : m_animations) {
        if (running.key == key)
            return running.animation;
    }
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (auto const& running : m_animations) {
        if (!running.key.empty())
            keys.push_back(running.key);
    }
    return keys;
}

void Layer::removeAnimationForKey(std::string_view key)
{
    if (key.empty())
        return;
    for (auto it = m_animations.begin(); it != m_animations.end(); ++it) {
        if (it->key == key) {
            Running removed = std::move(*it);
            m_animations.erase(it);
            reportStop(removed, false);
            changed();
            return;
        }
    }
}

void Layer::removeAllAnimations()
{
    if (m_animations.empty())
        return;
    // The removed records are reported only after the layer's list is already empty.
    auto removed = std::move(m_animations);
    m_animations.clear();
    for (auto& running : removed)
        reportStop(running, false);
    changed();
}

void Layer::dropAnimations(Badge<Animator>)
{
    auto dropped = std::move(m_animations);
    m_animations.clear();
    // `dropped` goes here, and with it the completions and the objects they keep.
}

void Layer::reportStop(Running& running, bool finished)
{
    // stopReported keeps this to one report, so a finished record kept on the layer is not
    // reported again when it is later removed or destroyed.
    if (running.stopReported)
        return;
    running.stopReported = true;
    // The delegate is told through a task posted to the main run loop, with the animation and the
    // finished flag captured by value.
    if (auto delegate = std::move(running.delegate)) {
        core::RunLoop::main().post([delegate, animation = running.animation, finished] {
            delegate->animationDidStop(animation, finished);
        });
    }
    running.delegate = nullptr;
    // Completions are moved out before they are called, so the record holds none of them during
    // the calls.
    auto completions = std::move(running.completions);
    running.completions.clear();
    for (auto const& completion : completions)
        completion->animationStopped(finished);
}

bool Layer::step(core::TimePoint now, Badge<Animator>)
{
    bool removedAny = false;
    bool awaiting = false;
    for (auto it = m_animations.begin(); it != m_animations.end();) {
        auto& running = *it;
        // The start report is posted once, on the first step at or after the start time.
        if (!running.startReported && now >= running.start) {
            running.startReported = true;
            if (running.delegate) {
                core::RunLoop::main().post([delegate = running.delegate, animation = running.animation] {
                    delegate->animationDidStart(animation);
                });
            }
        }
        if (!running.stopReported && now >= running.end) {
            reportStop(running, true);
            // Records that are not removed on completion stay installed, with stopReported set.
            if (running.animation->isRemovedOnCompletion()) {
                it = m_animations.erase(it);
                removedAny = true;
                continue;
            }
        }
        // True while any record still awaits its stop report; finished records kept on the layer
        // do not count.
        awaiting = awaiting || !running.stopReported;
        ++it;
    }
    if (removedAny)
        changed();
    return awaiting;
}

} // namespace ui
