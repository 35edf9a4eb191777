/*
 * Implements the movable table item on top of the image view. Pictures come from the shared
 * catalogue: setType() and setMode() both go through setAssetIndex(), which clamps the design
 * index and hands the chosen picture to setImage(), where the eaten-cookie and locked plate-or-cup
 * rules apply. Touches and the pan recognizer installed by setDelegate() change the mode through
 * setMode(), which needs the delegate's consent, and snapBack() returns tray and serving-plate
 * items to their menuPosition. Most entry points hold a shared_ptr to the item (protector) while
 * delegate calls or re-parenting run.
 */
#include "table/Accessory.h"

#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/PlaceMat.h"

#include "catalogue/GameAssetManager.h"
#include "ui/BasicAnimation.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/PanGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr char kHighlightPicture[] = "markering_blommig_kopp.png";
constexpr char kPulseKey[] = "animateOpacity";

// The picture at `index` of a per-design catalogue list, or nothing outside the list.
std::shared_ptr<ui::Image const> designPicture(std::string const& keyPath, std::int64_t index)
{
    // The catalogue takes a 32-bit index, so a negative index or one above INT32_MAX gives no
    // picture rather than a wrapped one.
    if (index < 0 || index > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    return GameAssetManager::sharedAssetManager().imageForTypeAndMode(keyPath, std::int32_t(index));
}

// A missing picture measures 0 x 0, so frames built from it collapse instead of dereferencing
// null.
ui::Size sizeOf(std::shared_ptr<ui::Image const> const& image)
{
    return image ? image->size() : ui::Size {};
}

} // namespace

Accessory::Accessory(Token)
{
    setUserInteractionEnabled(true);
}

// Every later use of m_highlight dereferences it without a check, so this must have run first.
void Accessory::addChildViews()
{
    auto picture = ui::Image::named(kHighlightPicture);
    m_highlight = ui::ImageView::make(picture);
    m_highlight->setContentMode(ui::ContentMode::Center);
    m_highlight->setFrame({ 0, 0, sizeOf(picture).width, sizeOf(picture).height });
    m_highlight->setHidden(true);
    View::addSubview(m_highlight);
}

Accessory::~Accessory() = default;

// setAssetIndex() runs before the stage reset, so an eaten-up cookie still gets its crumbs from
// this call. Items that are neither cookie nor cup keep whatever stage counts they had.
void Accessory::setType(AccessoryType type)
{
    m_type = type;
    setAssetIndex(m_assetIndex);
    if (type == AccessoryTypeCookie) {
        m_animationStages = 5;
        m_currentAnimationStage = 0;
    } else if (type == AccessoryTypeCup) {
        m_animationStages = 2;
        m_currentAnimationStage = 0;
    }
    resizeToPicture();
}

void Accessory::setMode(AccessoryMode mode)
{
    if (mode == m_mode)
        return;
    // Holds the item alive while the delegate runs, since the delegate may re-parent it.
    auto protector = sharedAs<Accessory>();
    auto delegate = m_delegate.lock();
    if (!delegate || !delegate->accessoryShouldTransitionToMode(protector, mode))
        return;
    // An accepted change on a table cloth is turned back into menu mode, and its picture is not
    // reloaded.
    if (m_type == AccessoryTypeTableCloth) {
        m_mode = AccessoryModeMenu;
        return;
    }
    m_mode = mode;
    // Reloads the picture for the new mode. A side effect is that a cookie's bite counter and a
    // cup's stage go back to 0 on every accepted mode change.
    setType(m_type);
}

void Accessory::setAssetIndex(std::int64_t index)
{
    auto const pictures = GameAssetManager::sharedAssetManager().accessoryAssetsOfType(m_type, m_mode);
    // Compared as unsigned: a negative index is past every end.
    if (!pictures.empty())
        index = std::int64_t(std::min<std::uint64_t>(std::uint64_t(index), pictures.size() - 1));
    m_assetIndex = index;
    // With an empty list the current picture stays and the index is stored unclamped. Example with
    // 4 pictures: 7 becomes 3, and -1 (2^64-1 as unsigned) also becomes 3.
    if (!pictures.empty())
        setImage(pictures[std::size_t(index)]);
}

void Accessory::setImage(std::shared_ptr<ui::Image const> image)
{
    // The passed picture is ignored. Example: design 2 at stage 5 shows eating frame 2 * 6 + 5 =
    // 17.
    if (m_type == AccessoryTypeCookie && m_currentAnimationStage == m_animationStages) {
        // Eaten up: the crumbs, the last of the design's six eating frames. The frame stays.
        auto const frame = m_assetIndex * 6 + m_currentAnimationStage;
        ImageView::setImage(frame >= 0 && frame <= std::numeric_limits<std::int32_t>::max()
                ? GameAssetManager::sharedAssetManager().animationImageFromAccessory(AccessoryTypeCookie, std::int32_t(frame))
                : nullptr);
        return;
    }
    // A locked plate or cup keeps both its picture and its frame.
    if ((m_type == AccessoryTypePlate || m_type == AccessoryTypeCup) && !m_panningEnabled)
        return;
    // The centre is read before the picture changes so the new size is laid out around the same
    // point.
    auto const centre = center();
    ImageView::setImage(image);
    setFrame({ 0, 0, sizeOf(image).width, sizeOf(image).height });
    setCenter(centre);
}

void Accessory::setDelegate(std::weak_ptr<AccessoryDelegate> delegate)
{
    // After prepareCookieForDish() has removed every recognizer, a later call here would install a
    // fresh pan.
    if (gestureRecognizers().empty()) {
        auto pan = ui::PanGestureRecognizer::make();
        pan->setMinimumNumberOfTouches(1);
        pan->setMaximumNumberOfTouches(2);
        pan->setCancelsTouchesInView(true);
        pan->setDelegate(sharedAs<ui::GestureRecognizerDelegate>());
        // The action captures the item weakly so the recognizer the item owns does not keep it
        // alive.
        std::weak_ptr<Accessory> weakSelf = sharedAs<Accessory>();
        pan->addAction([weakSelf](ui::TouchGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock())
                self->pan(recognizer);
        });
        addGestureRecognizer(pan);
    }
    m_delegate = std::move(delegate);
}

void Accessory::moveToView(std::shared_ptr<ui::View> const& view)
{
    if (!view)
        return;
    auto const oldSuperview = superview();
    if (oldSuperview == view)
        return;
    auto protector = sharedAs<Accessory>();
    // The centre is converted while the old superview is still known, so the item stays in the
    // same place on screen.
    if (oldSuperview)
        setCenter(oldSuperview->convertPointToView(center(), view.get()));
    view->addSubview(protector);
    // The delegate may refuse, leaving the item in the tray in its old mode.
    if (std::dynamic_pointer_cast<AccessoryMenu>(view))
        setMode(AccessoryModeMenu);
}

void Accessory::updateWithGravity(ui::Point gravity, ui::Rect rect)
{
    // Other types get factor 0: they do not slide but are still clamped into rect. Example: a
    // plate at (100, 100) with gravity (1, 2) moves to (104, 92).
    double const factor = m_type == AccessoryTypePlate ? 4 : m_type == AccessoryTypeCup ? 2 : 0;
    double x = center().x + gravity.x * factor;
    double y = center().y - gravity.y * factor;
    x = std::max(std::min(x, rect.maxX()), rect.minX());
    y = std::max(std::min(y, rect.maxY()), rect.minY());
    setCenter({ x, y });
}

void Accessory::initializeHighlight()
{
    if (m_type != AccessoryTypeCookie)
        return;
    // A design outside the catalogue list gives a 0 x 0 highlight with no picture.
    auto picture = designPicture("cookies.highlights", m_assetIndex);
    m_highlight->setImage(picture);
    m_highlight->setFrame({ -28, -28, sizeOf(picture).width, sizeOf(picture).height });
}

void Accessory::setFrontAndLiquidForAsset()
{
    if (m_frontImageView)
        m_frontImageView->setImage(designPicture("cups.fronts", m_assetIndex));
    if (m_liquidImageView) {
        auto const liquidType = pictureLiquidType();
        // Other liquid types leave the liquid view's picture and frame as they were.
        if (liquidType == LiquidTypeTea || liquidType == LiquidTypeLemonade) {
            auto picture = designPicture(liquidType == LiquidTypeTea ? "cups.liquidTea" : "cups.liquidLemonade", m_assetIndex);
            m_liquidImageView->setImage(picture);
            m_liquidImageView->setFrame({ 0, 0, sizeOf(picture).width, sizeOf(picture).height });
        }
    }
    if (m_spill)
        m_spill->setImage(designPicture("cups.spill", m_assetIndex));
    auto picture = designPicture("cups.highlights", m_assetIndex);
    m_highlight->setImage(picture);
    m_highlight->setFrame({ -29, -29, sizeOf(picture).width, sizeOf(picture).height });
}

void Accessory::showHighlight()
{
    m_highlight->setHidden(false);
    // Fades from the current alpha to 0 in 500 ms and back, so each pulse lasts one second.
    ui::BasicAnimation fade("opacity");
    fade.setToValue(0.0);
    fade.setFromValue(m_highlight->alpha());
    fade.setDuration(500ms);
    fade.setAutoreverses(true);
    fade.setRepeatCount(ui::Animation::kRepeatForever);
    fade.setFillMode(ui::FillMode::Forwards);
    m_highlight->layer().addAnimation(fade, kPulseKey);
}

void Accessory::removeHighlight()
{
    // Removes every animation on the highlight's layer, not only the pulse.
    m_highlight->layer().removeAllAnimations();
    m_highlight->setHidden(true);
}

void Accessory::prepareCookieForDish()
{
    // Iterates over a copy, because each removal changes the view's own list.
    auto const recognizers = gestureRecognizers();
    for (auto const& recognizer : recognizers)
        removeGestureRecognizer(*recognizer);
}

int Accessory::menuPositionCompare(Accessory const& other) const
{
    auto const mine = m_menuPosition;
    auto const theirs = other.m_menuPosition;
    // Cookies sort by rows: smaller y first, then smaller x. Other types sort by larger y first.
    // Equal positions answer 1 both ways.
    if (m_type == AccessoryTypeCookie) {
        if (mine.y != theirs.y)
            return mine.y < theirs.y ? -1 : 1;
        if (mine.x != theirs.x)
            return mine.x < theirs.x ? -1 : 1;
        return 1;
    }
    if (mine.y != theirs.y)
        return mine.y > theirs.y ? -1 : 1;
    return 1;
}

ui::Rect Accessory::teaPotPourRect() const
{
    auto const origin = frame().origin;
    return { origin.x + 10, origin.y + 20, 2, 2 };
}

void Accessory::touchesBegan(ui::TouchSet const& touches, ui::Event const*)
{
    auto protector = sharedAs<Accessory>();
    m_tracking = true;

    // A bitten cookie, or one lying on the table, stays where it is.
    bool lifts = !isOnPlaceMat();
    if (lifts && m_type == AccessoryTypeCookie)
        lifts = m_currentAnimationStage == 0 && (isInTray() || isOnCookiePlate());
    if (lifts)
        setMode(AccessoryModeLifted);

    // The centred item is clamped into the parent's bounds, so a touch at the edge cannot push its
    // centre outside.
    if (m_mode == AccessoryModeLifted && m_panningEnabled && !touches.empty()) {
        if (auto parent = superview()) {
            parent->bringSubviewToFront(*this);
            auto location = touches.front()->locationInView(parent.get());
            auto const limits = parent->bounds();
            location.x = std::clamp(location.x, limits.minX(), limits.maxX());
            location.y = std::clamp(location.y, limits.minY(), limits.maxY());
            auto const size = sizeOf(image());
            setFrame({ location.x - size.width / 2, location.y - size.height / 2, size.width, size.height });
        }
    }

    if (auto delegate = m_delegate.lock())
        delegate->accessoryWasTouched(protector);
}

void Accessory::touchesEnded(ui::TouchSet const&, ui::Event const*)
{
    auto protector = sharedAs<Accessory>();
    // Runs before the delegate hears of the end, so the delegate already sees the snapped-back
    // mode.
    snapBack();
    if (auto delegate = m_delegate.lock())
        delegate->accessoryTouchEnded(protector);
    m_tracking = false;
}

void Accessory::touchesCancelled(ui::TouchSet const&, ui::Event const*)
{
    auto protector = sharedAs<Accessory>();
    snapBack();
    // The delegate is not told of a cancel that a pan took over.
    if (m_gestureActive)
        return; // the pan took the touch over; its end clears the tracking
    if (auto delegate = m_delegate.lock())
        delegate->accessoryTouchCancelled(protector);
    // Nothing else would end the tracking of a touch that no pan took over.
    m_tracking = false;
}

void Accessory::animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished)
{
    auto const* basic = dynamic_cast<ui::BasicAnimation const*>(animation.get());
    if (!finished || !basic || basic->keyPath() != "position")
        return;
    // Holds the item while removeFromSuperview() drops the superview's ownership.
    auto protector = sharedAs<Accessory>();
    removeFromSuperview();
    layer().removeAllAnimations();
}

void Accessory::setLayerViews(std::shared_ptr<ui::ImageView> spill, std::shared_ptr<ui::ImageView> liquid, std::shared_ptr<ui::ImageView> front)
{
    m_spill = std::move(spill);
    m_liquidImageView = std::move(liquid);
    m_frontImageView = std::move(front);
}

void Accessory::pan(ui::TouchGestureRecognizer& recognizer)
{
    auto protector = sharedAs<Accessory>();
    auto const state = recognizer.state();
    // Began and the end states update the flags even for a locked item, so its tracking still
    // ends.
    if (state == ui::GestureRecognizerState::Began) {
        m_gestureActive = true;
        if (auto delegate = m_delegate.lock())
            delegate->accessoryDidBecomeGestureControlled(protector);
    }
    if (state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled
        || state == ui::GestureRecognizerState::Failed) {
        m_tracking = false;
        m_gestureActive = false;
    }
    if (!m_panningEnabled)
        return;

    // A pot's mode never changes by panning. When the pan begins on a place mat, the item goes to
    // table mode.
    if (m_type != AccessoryTypePot) {
        bool const carried = (state == ui::GestureRecognizerState::Began && !isOnPlaceMat())
            || state == ui::GestureRecognizerState::Changed;
        if (carried)
            setMode(m_currentPlaceMat != PlaceMatDirectionNone ? AccessoryModeTable : AccessoryModeLifted);
        else
            setMode(AccessoryModeTable);
    }

    // Only a pan recognizer is passed on to the delegate.
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (auto delegate = m_delegate.lock(); delegate && pan)
        delegate->accessoryDidPan(protector, *pan);
}

void Accessory::snapBack()
{
    bool const inTray = isInTray();
    if (!inTray && !isOnCookiePlate())
        return;
    // The glide uses the current picture's size, centred on menuPosition, over 50 ms.
    if (m_mode == AccessoryModeLifted && m_panningEnabled) {
        auto const size = sizeOf(image());
        auto const home = ui::Rect { m_menuPosition.x - size.width / 2, m_menuPosition.y - size.height / 2, size.width, size.height };
        ui::View::animate(50ms, [&] { setFrame(home); });
    }
    // Only the tray asks for menu mode. A serving plate keeps the item's mode.
    if (inTray)
        setMode(AccessoryModeMenu);
}

void Accessory::resizeToPicture()
{
    // A missing picture shrinks the frame to a point at the centre.
    auto const size = sizeOf(image());
    auto const centre = center();
    setFrame({ centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height });
}

bool Accessory::isOnPlaceMat() const
{
    // Each of these three tests is false when the item has no superview.
    return std::dynamic_pointer_cast<PlaceMat>(superview()) != nullptr;
}

bool Accessory::isInTray() const
{
    return std::dynamic_pointer_cast<AccessoryMenu>(superview()) != nullptr;
}

bool Accessory::isOnCookiePlate() const
{
    return std::dynamic_pointer_cast<CookiePlate>(superview()) != nullptr;
}
