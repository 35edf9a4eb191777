#include "ui/Animator.h"

#include "core/Context.h"

#include "ui/Layer.h"
#include "ui/RenderGeneration.h"

#include "core/RunLoop.h"

#include <algorithm>

namespace ui {

Animator& Animator::shared()
{
    return core::Context::current().service<Animator>([] {
        core::RunLoop::main(); // made first: it outlives the animator's frame registration
        return std::shared_ptr<Animator>(new Animator);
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
