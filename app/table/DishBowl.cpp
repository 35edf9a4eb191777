#include "table/DishBowl.h"

#include "core/RandomSource.h"
#include "core/RunLoop.h"
#include "ui/BasicAnimation.h"
#include "ui/Image.h"
#include "ui/Layer.h"

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr char kSlideKey[] = "transform";
constexpr core::Duration kBurstSpacing = 600ms;

} // namespace

DishBowl::DishBowl(std::shared_ptr<ui::Image const> image) : ImageView(std::move(image))
{
    setUserInteractionEnabled(true);
}

std::shared_ptr<DishBowl> DishBowl::make()
{
    auto bowl = std::make_shared<DishBowl>(ui::Image::named("diskbalja_botten.png"));
    bowl->setHidden(true, false);
    return bowl;
}

void DishBowl::setHidden(bool hidden, bool animated)
{
    auto protector = sharedAs<DishBowl>();
    m_hidden = hidden;
    if (auto delegate = m_delegate.lock()) {
        if (hidden)
            delegate->dishBowlWillDisappear(protector);
        else
            delegate->dishBowlWillAppear(protector);
    }
    auto const target = transformForHidden(hidden);
    if (!animated) {
        layer().removeAnimationForKey(kSlideKey);
        layer().setTransform(target);
        tellDelegateDidSlide();
        return;
    }
    ui::BasicAnimation slide(kSlideKey);
    slide.setFromValue(layer().presentationValue(kSlideKey));
    slide.setToValue(target);
    slide.setBeginTime(ui::mediaTime() + slideDelay());
    slide.setDuration(slideDuration());
    slide.setTimingFunction(ui::TimingFunction::easeInEaseOut());
    slide.setDelegate(sharedAs<ui::AnimationDelegate>());
    slide.setRemovedOnCompletion(false);
    slide.setFillMode(ui::FillMode::Both);
    layer().addAnimation(slide, kSlideKey);
}

void DishBowl::animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished)
{
    auto const* slide = dynamic_cast<ui::BasicAnimation const*>(animation.get());
    if (!finished || !slide || slide->keyPath() != kSlideKey || layer().animationForKey(kSlideKey) != animation)
        return;
    auto protector = sharedAs<DishBowl>();
    if (auto const* end = std::get_if<ui::AffineTransform>(&slide->toValue()))
        layer().setTransform(*end);
    layer().removeAnimationForKey(kSlideKey);
    tellDelegateDidSlide();
}

void DishBowl::tellDelegateDidSlide()
{
    auto protector = sharedAs<DishBowl>();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (m_hidden)
        delegate->dishBowlDidDisappear(protector);
    else
        delegate->dishBowlDidAppear(protector);
}

ui::AffineTransform DishBowl::transformForHidden(bool hidden) const
{
    return hidden ? ui::AffineTransform::makeTranslation(0, bounds().height() + 50) : ui::AffineTransform::identity();
}

bool DishBowl::pointInside(ui::Point, ui::Event const*) const
{
    return !m_hidden;
}

void DishBowl::animateBubbles()
{
    auto const now = core::RunLoop::main().now();
    if (m_previousAnimationTime && now - *m_previousAnimationTime <= kBurstSpacing)
        return;
    m_previousAnimationTime = now;
    auto protector = sharedAs<DishBowl>();
    for (auto [picture, left] : { std::pair { "bubblor1.png", true }, std::pair { "bubblor2.png", false } }) {
        auto bubble = makeBubble(picture, left);
        m_bubbleViews.push_back(bubble);
        auto const length = 700ms + 100ms * int(core::RandomSource::shared().next() % 5);
        std::weak_ptr<DishBowl> weakBowl = protector;
        std::weak_ptr<ui::ImageView> weakBubble = bubble;
        ui::View::animate(length, {}, ui::AnimationOptionCurveEaseOut, [&] {
            bubble->setCenter({ bubble->center().x, bubble->center().y - 200 });
            bubble->setAlpha(0);
        }, [weakBowl, weakBubble](bool) {
            auto bowl = weakBowl.lock();
            auto gone = weakBubble.lock();
            if (!bowl || !gone)
                return;
            gone->removeFromSuperview();
            std::erase(bowl->m_bubbleViews, gone);
        });
    }
}

std::shared_ptr<ui::ImageView> DishBowl::makeBubble(char const* picture, bool leftOfCentre)
{
    auto image = ui::Image::named(picture);
    auto const size = image ? image->size() : ui::Size { 24, 24 };
    auto bubble = ui::ImageView::make(image);
    auto const b = bounds();
    bubble->setFrame({ leftOfCentre ? b.midX() - size.width : b.midX(), b.maxY() - size.height, size.width, size.height });
    addSubview(bubble);
    return bubble;
}
