#pragma once
// ui::Layer: the animatable state of one view - position (the view's centre in its superview), bounds,
// transform (about the centre), opacity, background colour, hidden, masks-to-bounds - and the layer
// animations running on it. Each View owns exactly one Layer (views own their layers by shared_ptr;
// the layer does not know its view). Main thread only.
//
// Model values change at once when set. The presentation is what is on screen at the main run loop's
// now: the model with every animation applied in the order they were added.
//
// Animations are added by key; a new animation under a key replaces the old one, which is then told
// animationDidStop(finished = false) - posted after the new one is installed, and with the very object
// that animationForKey() answered for it. An animation that runs to its end is told finished = true
// on the first frame at or after its end; it is then dropped unless it is not removed on completion,
// in which case it stays (and holds its value when its fill mode says so) until removed, without a
// second report. A layer destroyed with running animations reports them as not finished.

#include "ui/Animation.h"
#include "ui/AnimationValue.h"
#include "ui/Badge.h"

#include "core/Clock.h"
#include "core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class AnimationCompletion;
class Animator;
class View;

class Layer : public core::Object {
public:
    Layer() = default;
    ~Layer() override;

    // --- Model values ---
    LayerState const& model() const { return m_model; }
    Point position() const { return m_model.position; }
    void setPosition(Point position);
    Rect bounds() const { return m_model.bounds; }
    void setBounds(Rect bounds);
    AffineTransform transform() const { return m_model.transform; }
    void setTransform(AffineTransform const& transform);
    double opacity() const { return m_model.opacity; }
    void setOpacity(double opacity);
    Color const& backgroundColor() const { return m_model.backgroundColor; }
    void setBackgroundColor(Color color);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    // Rounds the corners of the background fill (points; 0 square). Not animatable.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // --- Presentation ---
    LayerState presentation() const;
    LayerState presentationAt(core::TimePoint when) const;
    // One property of the presentation ("position", "transform.rotation.z", ...).
    AnimationValue presentationValue(std::string_view keyPath) const;

    // --- Animations ---
    // Installs a copy of `animation` under `key` (an empty key never replaces anything and cannot be
    // looked up). Also joins every open Transaction.
    void addAnimation(Animation const& animation, std::string key);
    std::shared_ptr<Animation const> animationForKey(std::string_view key) const;
    // Keys of the installed animations, in the order they were added.
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(std::string_view key);
    void removeAllAnimations();
    bool hasAnimations() const { return !m_animations.empty(); }

    // A view animation block's animation: like addAnimation, and the block's completion counts it.
    void addAnimation(Animation const& animation, std::string key, std::shared_ptr<AnimationCompletion> const& block, Badge<View>);
    // Reports starts and ends due at `now`; answers whether any animation still awaits a report.
    bool step(core::TimePoint now, Badge<Animator>);
    // Lets go of every animation without a report: for the animator's close, when nothing may run.
    void dropAnimations(Badge<Animator>);

private:
    struct Running {
        std::string key;
        std::shared_ptr<Animation const> animation;
        core::TimePoint start;
        core::TimePoint end; // max() when endless
        std::shared_ptr<AnimationDelegate> delegate; // kept alive until the stop report
        std::vector<std::shared_ptr<AnimationCompletion>> completions;
        bool startReported = false;
        bool stopReported = false;
    };

    void install(Animation const& animation, std::string key, std::shared_ptr<AnimationCompletion> const& block);
    // Posts the stop report (once) and releases what the record kept alive.
    static void reportStop(Running& running, bool finished);
    void changed();

    LayerState m_model;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    double m_cornerRadius = 0;
    std::vector<Running> m_animations; // in adding order
};

} // namespace ui
