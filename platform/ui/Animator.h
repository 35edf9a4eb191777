#pragma once
// ui::Animator: steps the whole animation system from one frame callback of the main run loop. It
// knows the layers whose animations still await a start or stop report and the content that animates
// by itself (image views playing frames); each frame it lets them report (reports are posted, never called during the step) and
// forgets what has ended. It registers its single frame callback while anything is tracked and drops
// it when nothing is. Presentation values themselves are computed on demand, so the step stays small.

#include "ui/Badge.h"

#include "core/ScheduledCall.h"

#include <memory>
#include <vector>

namespace ui {

class Layer;

// Content that changes with time by itself (an image view playing frames, a spinning indicator).
class AnimatedContent {
public:
    virtual ~AnimatedContent() = default;
    // While true the render tree is rebuilt every frame; once false the content is forgotten.
    virtual bool isAnimating() const = 0;
};

class Animator {
public:
    // The animator of the current core::Context.
    static Animator& shared();

    void track(std::shared_ptr<Layer> const& layer, Badge<Layer>);
    // Keeps frames coming while the content animates; call again when it starts anew.
    void track(std::shared_ptr<AnimatedContent> const& content);

    // Whether anything on screen changes from frame to frame (the render tree is rebuilt while so).
    bool isAnimating() const { return !m_layers.empty() || !m_contents.empty(); }
    std::size_t trackedLayerCount() const { return m_layers.size(); }

    // One frame's work; called by the frame callback.
    void step();

private:
    Animator() = default;
    // At the context's close: every running animation let go of, unreported.
    void dropAll();
    void ensureFrameCallback();

    std::vector<std::weak_ptr<Layer>> m_layers;
    std::vector<std::weak_ptr<AnimatedContent>> m_contents;
    core::ScheduledCall m_frame;
};

} // namespace ui
