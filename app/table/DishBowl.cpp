/*
 * Builds the washing-up bowl's layered view, slides it in and out as an animation of its own
 * layer's transform, sinks washed pieces and sends up bubbles. make() builds the layers, starts
 * the endless foam wobble and puts the bowl out of sight at once. setHidden() records the target
 * in m_hidden and m_slid, tells the delegate will-…, then either sets the transform directly or
 * adds a delayed slide under kSlideKey. animationDidStop() handles two cases: the slide still
 * under that key lands and reports did-…, and any other animation is matched to a bubble by its
 * keys, which removes that bubble.
 */
#include "table/DishBowl.h"

#include "table/Accessory.h"

#include "catalogue/QMSoundManager.h"

#include "core/RandomSource.h"
#include "core/RunLoop.h"
#include "ui/AnimationGroup.h"
#include "ui/BasicAnimation.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/Transaction.h"

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// The slide's key is also its animated key path; animationDidStop checks the key path before
// applying the slide's end.
constexpr char kSlideKey[] = "transform";
constexpr char kWobbleKey[] = "wobble";
// Key and key path of a washed piece's sink, added to the piece's layer.
constexpr char kSinkKey[] = "position";
constexpr char const* kBubbleKeys[] = { "bubble1", "bubble2" };
// Compared with <=, so a burst exactly 0.6 s after the last one is skipped.
constexpr core::Duration kBurstSpacing = 600ms;
// With a bowl 300 points high, the hidden transform moves it 350 points down.
constexpr double kHiddenDrop = 50;
constexpr double kBubbleRise = 200;
constexpr double kSinkBelowBottom = 80;

// Each layer starts as big as the bowl and stretches with it.
std::shared_ptr<ui::ImageView> makeLayer(char const* picture, ui::Rect bounds)
{
    auto layer = ui::ImageView::make(ui::Image::named(picture));
    layer->setFrame(bounds);
    layer->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return layer;
}

// A rising bubble's flight: 200 points up while fading out, in 0.7 to 1.1 s (one draw).
ui::AnimationGroup bubbleFlight(std::shared_ptr<ui::AnimationDelegate> const& delegate)
{
    auto rise = ui::BasicAnimation::make("transform");
    rise->setToValue(ui::AffineTransform::makeTranslation(0, -kBubbleRise));
    auto fade = ui::BasicAnimation::make("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    ui::AnimationGroup flight;
    flight.setAnimations({ rise, fade });
    // next() % 5 is 0 to 4, giving 700 to 1100 ms in 100 ms steps; each call draws once.
    flight.setDuration(700ms + 100ms * int(core::RandomSource::shared().next() % 5));
    flight.setTimingFunction(ui::TimingFunction::easeOut());
    // Forwards fill and no removal keep the bubble faded at the top and leave the animation on the
    // layer under its key, where animationDidStop looks it up.
    flight.setFillMode(ui::FillMode::Forwards);
    flight.setRemovedOnCompletion(false);
    flight.setDelegate(delegate);
    return flight;
}

} // namespace

DishBowl::DishBowl(Token) : ImageView(ui::Image::named("diskbalja_botten.png"))
{
    // The bowl takes touches only through pointInside below.
    setUserInteractionEnabled(true);
}

std::shared_ptr<DishBowl> DishBowl::make(ui::Rect frame)
{
    auto bowl = std::make_shared<DishBowl>(Token {});
    bowl->setFrame(frame);
    // Layers come first because startWobble() animates the two foams; setHidden() comes last. It
    // always runs the first time because m_slid is still false, and no delegate is set yet to hear
    // it.
    bowl->addLayers();
    bowl->startWobble();
    bowl->setHidden(true, false);
    return bowl;
}

void DishBowl::addLayers()
{
    auto const b = bounds();
    m_foamBack = makeLayer("diskbalja_skum_bakom.png", b);
    m_bubblesBack = makeLayer("diskbalja_bubblor_bakom.png", b);
    m_foamFront = makeLayer("diskbalja_skum_fram.png", b);
    m_bubblesFront = makeLayer("diskbalja_bubblor_fram.png", b);
    // The front wall's picture is taller and wider than the bowl's: with the suds at its foot it hangs
    // below the bottom edge and out at both sides, so that a washed piece sinking there stays hidden
    // behind it. It stretches with the bowl all the same.
    m_rim = makeLayer("diskbalja_kant.png", b);
    // Example: a bottom picture of 400x300 and bounds of 200x150 give sx = sy = 0.5. A rim picture
    // of 440x340 then gives side = 10, so the frame is 10 points left of the bowl, 220 wide and
    // 170 high. It overhangs 10 points on each side and 20 below. When either picture is missing
    // or the bottom has no size, the rim keeps the bowl's bounds, which also avoids a division by
    // zero.
    auto const bottomPicture = image();
    if (auto const& rimPicture = m_rim->image(); rimPicture && bottomPicture && bottomPicture->size().width > 0 && bottomPicture->size().height > 0) {
        double const sx = b.width() / bottomPicture->size().width, sy = b.height() / bottomPicture->size().height;
        auto const size = rimPicture->size();
        double const side = (size.width - bottomPicture->size().width) / 2 * sx;
        m_rim->setFrame({ b.origin.x - side, b.origin.y, size.width * sx, size.height * sy });
        m_rim->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin | ui::FlexibleHeight | ui::FlexibleBottomMargin);
    }
    // Added back to front, so each later layer draws over the earlier ones; the bubble pictures
    // are children of their foam and move with its wobble.
    ui::ImageView::addSubview(m_foamBack);
    m_foamBack->addSubview(m_bubblesBack);
    ui::ImageView::addSubview(m_foamFront);
    m_foamFront->addSubview(m_bubblesFront);
    ui::ImageView::addSubview(m_rim);
}

void DishBowl::startWobble()
{
    // The back foam squeezes across, then down, and back again.
    auto across = ui::BasicAnimation::make("transform");
    // The group autoreverses, so one 3 s pass plays forward and then backward.
    across->setToValue(ui::AffineTransform::makeScale(0.9, 1.0));
    across->setDuration(1s);
    across->setFillMode(ui::FillMode::Forwards);
    auto down = ui::BasicAnimation::make("transform");
    down->setToValue(ui::AffineTransform::makeScale(1.0, 0.9));
    down->setBeginTime(1s);
    down->setDuration(2s);
    ui::AnimationGroup backWobble;
    backWobble.setAnimations({ across, down });
    backWobble.setDuration(3s);
    backWobble.setRepeatCount(ui::Animation::kRepeatForever);
    backWobble.setAutoreverses(true);
    backWobble.setTimingFunction(ui::TimingFunction::easeInEaseOut());
    // The wobbles use their own key on the foam layers, so the slide (on the bowl's layer) never
    // replaces them.
    m_foamBack->layer().addAnimation(backWobble, kWobbleKey);

    // The front foam bobs down and squeezes.
    ui::BasicAnimation frontWobble("transform");
    // Moves the front foam 10 points down and squeezes it to 90% height, 2 s each way.
    frontWobble.setToValue(ui::AffineTransform::makeTranslation(0, 10).concat(ui::AffineTransform::makeScale(1.0, 0.9)));
    frontWobble.setDuration(2s);
    frontWobble.setRepeatCount(ui::Animation::kRepeatForever);
    frontWobble.setAutoreverses(true);
    frontWobble.setTimingFunction(ui::TimingFunction::easeInEaseOut());
    m_foamFront->layer().addAnimation(frontWobble, kWobbleKey);
}

void DishBowl::addSubview(std::shared_ptr<ui::View> const& view)
{
    bool const ownLayer = view == m_foamBack || view == m_foamFront || view == m_rim;
    // Own layers and null go straight to the base. So does any view while the front foam is not
    // yet the bowl's child, as during addLayers(). Such a view is then simply placed on top.
    if (ownLayer || !view || !m_foamFront || m_foamFront->superview().get() != this) {
        ui::ImageView::addSubview(view);
        return;
    }
    // Here a view lands above the back foam and every earlier piece, but under the front foam and
    // rim.
    placeSubviewBelow(view, *m_foamFront);
}

// --- The slide ---

void DishBowl::setHidden(bool hidden, bool animated)
{
    // Asked again for where it already goes (waiting, sliding or there): nothing changes, so a
    // second request neither restarts the slide nor tells the delegate twice.
    if (m_slid && hidden == m_hidden)
        return;
    m_slid = true;
    // Keeps the bowl alive while delegate callbacks run, even if they let go of it.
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
        // A slide still waiting or running would otherwise land later and undo this one.
        layer().removeAnimationForKey(kSlideKey);
        // A zero duration makes the transform change take effect without an implicit animation.
        ui::Transaction::begin();
        ui::Transaction::setAnimationDuration(core::Duration::zero());
        layer().setTransform(target);
        ui::Transaction::commit();
        // Without animation, did-… follows will-… at once.
        tellDelegateDidSlide();
        return;
    }
    ui::BasicAnimation slide(kSlideKey);
    // It holds where it is now (even half-way through the slide it replaces) during the wait.
    slide.setFromValue(layer().presentationValue(kSlideKey));
    slide.setToValue(target);
    // Absolute begin time: now plus the 2 s delay. FillMode Both holds the start value during the
    // wait and the end value until animationDidStop sets the transform.
    slide.setBeginTime(ui::mediaTime() + slideDelay());
    slide.setDuration(slideDuration());
    slide.setTimingFunction(ui::TimingFunction::easeInEaseOut());
    slide.setDelegate(sharedAs<ui::AnimationDelegate>());
    slide.setRemovedOnCompletion(false);
    slide.setFillMode(ui::FillMode::Both);
    // Using the same key replaces any earlier slide.
    layer().addAnimation(slide, kSlideKey);
}

void DishBowl::animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished)
{
    auto protector = sharedAs<DishBowl>();
    if (!animation)
        return;
    // A replaced slide also ends up here; it matches no bubble and is ignored, so it reports
    // nothing.
    if (layer().animationForKey(kSlideKey) != animation) {
        // A rising bubble's flight has ended (or was taken away): the bubble goes.
        auto const bubble = std::find_if(m_bubbleViews.begin(), m_bubbleViews.end(), [&](auto const& view) {
            return std::any_of(std::begin(kBubbleKeys), std::end(kBubbleKeys),
                [&](char const* key) { return view->layer().animationForKey(key) == animation; });
        });
        if (bubble == m_bubbleViews.end())
            return;
        auto const gone = *bubble;
        m_bubbleViews.erase(bubble);
        gone->removeFromSuperview();
        return;
    }
    auto const* slide = dynamic_cast<ui::BasicAnimation const*>(animation.get());
    // An interrupted stop of the current slide reports nothing.
    if (!finished || !slide || slide->keyPath() != kSlideKey)
        return;
    // The model transform is set before the animation is removed, so the bowl does not jump back
    // to its old place.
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
    // Reports the latest target, which is the direction of the slide that just ended.
    if (m_hidden)
        delegate->dishBowlDidDisappear(protector);
    else
        delegate->dishBowlDidAppear(protector);
}

ui::AffineTransform DishBowl::transformForHidden(bool hidden) const
{
    return hidden ? ui::AffineTransform::makeTranslation(0, bounds().height() + kHiddenDrop) : ui::AffineTransform::identity();
}

bool DishBowl::pointInside(ui::Point, ui::Event const*) const
{
    // The point is not looked at, so any point counts, even outside the frame. m_hidden turns true
    // as soon as a slide out is asked for, so a leaving bowl takes no touches.
    return !m_hidden;
}

// --- Washing ---

void DishBowl::washAccessory(std::shared_ptr<Accessory> const& piece)
{
    // A null piece gets no splash.
    if (!piece)
        return;
    auto protector = sharedAs<DishBowl>();
    QMSoundManager::sharedSoundManager().playRandomSoundEffectForCategory("dish.splash");
    piece->moveToView(protector);
    // The piece can no longer be dragged out while it sinks.
    piece->setPanningEnabled(false);
    auto const b = bounds();
    ui::BasicAnimation sink(kSinkKey);
    // In bowl coordinates: for bounds of 0,0 and 200x150 the target is (100, 230).
    sink.setToValue(ui::Point { b.midX(), b.maxY() + kSinkBelowBottom });
    sink.setDuration(sinkDuration());
    sink.setTimingFunction(ui::TimingFunction::easeOut());
    sink.setFillMode(ui::FillMode::Forwards);
    sink.setRemovedOnCompletion(false);
    // The piece is its own delegate, so what happens at the end of the sink is up to the piece;
    // the bowl is not told.
    sink.setDelegate(piece);
    piece->layer().addAnimation(sink, kSinkKey);
}

void DishBowl::animateBubbles()
{
    auto const now = core::RunLoop::main().now();
    // The first call always goes, since no time is stored yet. Only bursts that go update the
    // time, so skipped calls do not push the window on.
    if (m_previousAnimationTime && now - *m_previousAnimationTime <= kBurstSpacing)
        return;
    auto protector = sharedAs<DishBowl>();
    auto const delegate = sharedAs<ui::AnimationDelegate>();
    auto const flight = bubbleFlight(delegate);
    auto first = makeBubble("bubblor1.png", true);
    auto second = makeBubble("bubblor2.png", false);
    // Recorded before the flights start, so animationDidStop can find both bubbles.
    m_bubbleViews.push_back(first);
    m_bubbleViews.push_back(second);
    first->layer().addAnimation(flight, kBubbleKeys[0]);
    // The second bubble draws its own duration, so the two may rise at different speeds.
    second->layer().addAnimation(bubbleFlight(delegate), kBubbleKeys[1]);
    m_previousAnimationTime = now;
}

std::shared_ptr<ui::ImageView> DishBowl::makeBubble(char const* picture, bool leftOfCentre)
{
    auto image = ui::Image::named(picture);
    // A missing picture gives a bubble of zero size.
    auto const size = image ? image->size() : ui::Size {};
    auto bubble = ui::ImageView::make(image);
    auto const b = bounds();
    // The first bubble's right edge and the second's left edge meet at the middle, and both sit on
    // the bottom edge. Example: bounds 200x150 and a bubble of 40x30 give x 60–100 or 100–140,
    // with the top at 120.
    bubble->setFrame({ leftOfCentre ? b.midX() - size.width : b.midX(), b.maxY() - size.height, size.width, size.height });
    // Goes through the override, so the bubble rises behind the front foam.
    addSubview(bubble);
    return bubble;
}
