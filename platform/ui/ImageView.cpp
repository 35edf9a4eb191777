/*
 * Holds an image view's pictures and works out which one is on screen. Each setter calls
 * noteVisualChange() only when something differs. displayedImage() chooses the picture for a given
 * time, and both sizeThatFits() and fillRenderNode() go through it. Animation state is only a flag
 * and a start time. startAnimating() hands the view to Animator::shared(), and each render works
 * out the frame from the run loop's clock instead of stepping it forward.
 */
#include "ui/ImageView.h"

#include "ui/Image.h"
#include "ui/RenderGeneration.h"
#include "ui/RenderTree.h"

#include "core/RunLoop.h"

namespace ui {

ImageView::ImageView(std::shared_ptr<Image const> image)
    : View(image ? Rect { {}, image->size() } : Rect {})
    , m_image(std::move(image))
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(std::shared_ptr<Image const> image)
{
    if (m_image == image)
        return;
    m_image = std::move(image);
    noteVisualChange();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image const> image)
{
    if (m_highlightedImage == image)
        return;
    m_highlightedImage = std::move(image);
    noteVisualChange();
}

void ImageView::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    noteVisualChange();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image const>> images)
{
    m_animationImages = std::move(images);
    noteVisualChange();
}

core::Duration ImageView::cycleDuration() const
{
    if (m_animationDuration > core::Duration::zero())
        return m_animationDuration;
    // With no duration set, each picture gets 1/30 s: 6 pictures give 6 * 1'000'000'000 / 30 =
    // 200'000'000 ticks, a 0.2 s cycle. An empty list gives zero, which displayedImage() guards
    // against.
    return core::Duration(std::int64_t(m_animationImages.size()) * 1'000'000'000 / 30);
}

void ImageView::startAnimating()
{
    // A finite animation that has played all its cycles keeps m_animating set, but isAnimating()
    // is then false, so it starts again here from a new start time.
    if (isAnimating() || m_animationImages.empty())
        return;
    m_animating = true;
    m_animationStart = core::RunLoop::main().now();
    Animator::shared().track(sharedAs<AnimatedContent>());
}

void ImageView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    // Without this, nothing marks the view changed, and the last frame stays on screen instead of
    // the still picture.
    noteVisualChange();
}

bool ImageView::isAnimating() const
{
    if (!m_animating || m_animationImages.empty())
        return false;
    // A repeat count of zero or below plays without end.
    if (m_repeatCount <= 0)
        return true;
    return core::RunLoop::main().now() - m_animationStart < cycleDuration() * m_repeatCount;
}

std::shared_ptr<Image const> ImageView::displayedImage(core::TimePoint now) const
{
    if (m_animating && !m_animationImages.empty()) {
        auto elapsed = now - m_animationStart;
        auto cycle = cycleDuration();
        // A finite run ends after m_repeatCount full cycles, and the still picture then shows. An
        // elapsed time below zero (now before the start) also falls through to it.
        bool running = m_repeatCount <= 0 || elapsed < cycle * m_repeatCount;
        if (running && cycle > core::Duration::zero() && elapsed >= core::Duration::zero()) {
            auto count = std::int64_t(m_animationImages.size());
            auto within = elapsed % cycle;
            // With a 0.2 s cycle of 6 frames, an elapsed 0.25 s leaves 0.05 s within the cycle,
            // and 0.05 * 6 / 0.2 = 1.5 gives frame 1. The min keeps rounding at the cycle's end
            // inside the list.
            auto index = std::min<std::int64_t>(within.count() * count / cycle.count(), count - 1);
            return m_animationImages[std::size_t(index)];
        }
    }
    // Highlighting only counts when a highlighted picture is set; otherwise the plain picture
    // shows.
    if (m_highlighted && m_highlightedImage)
        return m_highlightedImage;
    return m_image;
}

Size ImageView::sizeThatFits(Size) const
{
    auto image = displayedImage(core::RunLoop::main().now());
    return image ? image->size() : Size {};
}

void ImageView::fillRenderNode(RenderNode& node, RenderContext const& context) const
{
    node.image = displayedImage(context.now);
    node.contentMode = contentMode();
}

} // namespace ui
