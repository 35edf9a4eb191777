#include "ui/Animator.h"

#include "core/Context.h"

#include "ui/Layer.h"
#include "ui/RenderGeneration.h"

#include "core/RunLoop.h"

#include <algorithm>

namespace ui {

Animator& Animator::shared()
{
    auto& context = core::Context::current();
    return context.service<Animator>([&context] {
        core::RunLoop::main(); // made first: it outlives the animator's frame registration
        auto animator = std::shared_ptr<Animator>(new Animator);
        // Animations still running when the context closes never finish. A completion keeps its
        // block's objects alive, often the very view whose layer holds the animation; dropping
        // them unreported (nothing may run during the close) lets those objects go.
        context.onClose([weak = std::weak_ptr<Animator>(animator)] {
            if (auto self = weak.lock())
                self->dropAll();
        });
        return animator;
    });
}

void Animator::track(std::shared_ptr<Layer> const& layer, Badge<Layer>)
{
    for (auto const& known : m_layers) {
        if (known.lock() == layer) {
            ensureFrameCallback();
            return;
        }
    }
    m_layers.push_back(layer);
    ensureFrameCallback();
}

void Animator::track(std::shared_ptr<AnimatedContent> const& content)
{
    if (!content)
        return;
    noteVisualChange();
    for (auto const& known : m_contents) {
        if (known.lock() == content) {
            ensureFrameCallback();
            return;
        }
    }
    m_contents.push_back(content);
    ensureFrameCallback();
}

void Animator::dropAll()
{
    m_frame.cancel();
    auto layers = std::move(m_layers);
    m_layers.clear();
    m_contents.clear();
    for (auto const& weak : layers) {
        if (auto layer = weak.lock())
            layer->dropAnimations(Badge<Animator> {});
    }
}

void Animator::ensureFrameCallback()
{
    if (!m_frame.isScheduled())
        m_frame = core::RunLoop::main().onFrame([this] { step(); });
}

void Animator::step()
{
    auto now = core::RunLoop::main().now();
    std::erase_if(m_layers, [now](std::weak_ptr<Layer> const& weak) {
        auto layer = weak.lock();
        return !layer || !layer->step(now, Badge<Animator> {});
    });
    std::erase_if(m_contents, [](std::weak_ptr<AnimatedContent> const& weak) {
        auto content = weak.lock();
        if (content && content->isAnimating())
            return false;
        noteVisualChange(); // it has stopped: its still look shows again
        return true;
    });
    if (m_layers.empty() && m_contents.empty())
        m_frame.cancel();
}

} // namespace ui
