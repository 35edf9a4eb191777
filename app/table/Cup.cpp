/*
 * Draws a cup item in layers: the base picture, a spill beside it, the liquid, a front picture,
 * and two one-shot frame animations for steam and a puff above. setContentLevel scales and places
 * the liquid by design and fill, and setMode and setAssetIndex reapply it whenever visibility or
 * design changes. setAnimation switches between upright and tipped over: tipping shows and places
 * the spill, empties the cup and plays sounds, and five tissue swipes fade the spill and stand the
 * cup up again. pointInside enlarges the touch area of a tipped cup and restricts that of cups
 * lying in the tray.
 */
#include "table/Cup.h"

#include "core/ContextFlag.h"

#include "table/AccessoryMenu.h"
#include "table/PlaceMat.h"
#include "table/SpeachBubble.h"

#include "catalogue/DeviceScale.h"
#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"
#include "ui/Image.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

using namespace std::chrono_literals;

namespace {

// Set by the first cup made in the context.
core::ContextFlag<struct FirstCupMadeTag> g_firstCupMade;

constexpr int kDesignCount = 4;

// Indices outside the int32 range give no picture rather than a truncated index.
std::shared_ptr<ui::Image const> designPicture(std::string const& keyPath, std::int64_t index)
{
    if (index < 0 || index > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    return GameAssetManager::sharedAssetManager().imageForTypeAndMode(keyPath, std::int32_t(index));
}

// The frames that exist, in order; a missing picture is left out.
std::vector<std::shared_ptr<ui::Image const>> loadFrames(std::vector<std::string> const& names)
{
    std::vector<std::shared_ptr<ui::Image const>> frames;
    for (auto const& name : names)
        if (auto frame = ui::Image::named(name))
            frames.push_back(std::move(frame));
    return frames;
}

// An animation view above the cup at (x, y) with its first picture's size, played once.
std::shared_ptr<ui::ImageView> makeAnimationView(std::vector<std::string> const& names, core::Duration duration, double x, double y)
{
    // The view takes its size from the first frame, so the name list must not be empty; both lists
    // used here begin at frame 0.
    auto view = ui::ImageView::make(ui::Image::named(names.front()));
    view->setAnimationImages(loadFrames(names));
    view->setImageAnimationDuration(duration);
    view->setImageAnimationRepeatCount(1);
    auto const size = view->frame().size;
    view->setFrame({ x, y, size.width, size.height });
    return view;
}

// Where the spill lies beside a tipped-over cup of each design: tea, then lemonade.
struct SpillOffset {
    double dx;
    double dy;
};
// Rows are designs 0 to 3 and are scaled by the picture factor in tipOver: design 1 with lemonade
// lies 78 points left of and 83 below the cup on a tablet.
constexpr SpillOffset kSpillOffsets[kDesignCount][2] = {
    { { -83, 86 }, { -88, 90 } },
    { { -70, 83 }, { -78, 83 } },
    { { -88, 86 }, { -88, 86 } },
    { { -75, 80 }, { -88, 80 } },
};

} // namespace

void Cup::addChildViews()
{
    Accessory::addChildViews();
    auto spill = ui::ImageView::make();
    spill->setFrame(bounds());
    spill->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    spill->setContentMode(ui::ContentMode::Center);
    spill->setUserInteractionEnabled(true);
    spill->setImage(ui::Image::named("kopp_kaffespill.png"));
    spill->setHidden(true);
    auto liquid = ui::ImageView::make(ui::Image::named("kopp_innehall.png"));
    liquid->setContentMode(ui::ContentMode::Center);
    auto front = ui::ImageView::make(ui::Image::named("kopp_framsida.png"));
    front->setFrame(bounds());
    front->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Added in this order, the front is drawn over the liquid and the liquid over the spill.
    View::addSubview(spill);
    View::addSubview(liquid);
    View::addSubview(front);
    setLayerViews(std::move(spill), std::move(liquid), std::move(front));

    // Steam and puff are added after the three layers so they draw above them, offset up and to
    // the left of the cup's origin.
    m_smoke = makeAnimationView(steamFrameNames(), 3000ms, -50, -100);
    View::addSubview(m_smoke);
    m_puff = makeAnimationView(puffFrameNames(), 3500ms, -50, -130);
    View::addSubview(m_puff);

    // The cup starts full; while the design is not yet 0 to 3 the level is only stored, and
    // setAssetIndex applies it later.
    setContentLevel(1.0);

    if (!g_firstCupMade) {
        // Plays both animations once, unseen, so that their frames are ready at the first pour.
        g_firstCupMade = true;
        m_puff->setAlpha(0);
        m_smoke->setAlpha(0);
        m_puff->startAnimating();
        m_smoke->startAnimating();
    }
}

std::vector<std::string> Cup::steamFrameNames()
{
    std::vector<std::string> names;
    // One-digit and two-digit numbers are both padded to three digits.
    for (int i = 0; i <= 8; ++i)
        names.push_back("Animation_rok_ny_00" + std::to_string(i) + ".png");
    for (int i = 10; i <= 69; ++i)
        names.push_back("Animation_rok_ny_0" + std::to_string(i) + ".png");
    return names;
}

std::vector<std::string> Cup::puffFrameNames()
{
    std::vector<std::string> names;
    // One-digit and two-digit numbers are both padded to four digits.
    for (int i = 0; i <= 8; ++i)
        names.push_back("Animation_puff000" + std::to_string(i) + ".png");
    for (int i = 10; i <= 90; ++i)
        names.push_back("Animation_puff00" + std::to_string(i) + ".png");
    return names;
}

bool Cup::firstCupMade()
{
    return g_firstCupMade;
}

void Cup::setLiquidType(LiquidType type)
{
    // An unchanged type returns early, so the picture is not reloaded; any other liquid type is
    // stored but keeps the current picture.
    if (type == m_liquidType)
        return;
    m_liquidType = type;
    if (type != LiquidTypeTea && type != LiquidTypeLemonade)
        return;
    if (liquidImageView())
        liquidImageView()->setImage(designPicture(type == LiquidTypeTea ? "cups.liquidTea" : "cups.liquidLemonade", assetIndex()));
}

void Cup::setContentLevel(double level, bool animated)
{
    // NaN counts as empty, and every other level is clamped to 0..1.
    double const L = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    m_contentLevel = L;
    auto const design = assetIndex();
    auto const& liquid = liquidImageView();
    if (!liquid || design < 0 || design >= kDesignCount)
        return;

    auto const centre = bounds().center();
    double const cx = centre.x;
    double const cy = centre.y;
    double s = 1;
    double sx = 1;
    double sy = 1;
    ui::Point place;
    switch (design) {
    case 0:
        // Example for design 0 at half full: s = 0.85, so the liquid scales by 0.7225 and sits 7.5
        // points below the centre; lower levels shrink the liquid and drop it further.
        s = 0.7 + 0.3 * L;
        sx = sy = 0.85 * s;
        place = { cx, cy + 50 * (1 - s) };
        break;
    case 1:
        s = 0.8 + 0.2 * L;
        sx = sy = s;
        place = { cx + 3, cy + 50 * (1 - s) + 5 };
        break;
    case 2:
        s = 0.7 + 0.3 * L;
        sx = sy = s;
        place = { cx + 4 - 4 * L, cy + 50 * (1 - s) + 3 };
        break;
    default:
        s = 0.75 + 0.25 * L;
        sx = 1.05 * s;
        sy = s;
        place = { cx + 1, cy + 50 * (1 - s) + 3 };
        break;
    }
    auto apply = [&] {
        liquid->setTransform(ui::AffineTransform::makeScale(sx, sy));
        liquid->setCenter(place);
        // Below 0.2 the liquid fades linearly, so a level of 0.1 shows at half opacity and 0 is
        // invisible.
        liquid->setAlpha(L < 0.2 ? L / 0.2 : 1.0);
    };
    if (animated)
        ui::View::animate(200ms, apply);
    else
        apply();
}

void Cup::setMode(AccessoryMode mode)
{
    auto protector = sharedAs<Cup>();
    Accessory::setMode(mode);
    auto delegate = this->delegate();
    // A delegate that reports no state, or no delegate at all, counts as not washing; while
    // washing, the liquid and front keep their current visibility.
    bool const washing = delegate && delegate->currentGameState() == GameStateWashing;
    if (!washing) {
        bool const hidden = mode != AccessoryModeTable;
        if (liquidImageView())
            liquidImageView()->setHidden(hidden);
        if (frontImageView())
            frontImageView()->setHidden(hidden);
    }
    // Reapplies the liquid's size and place after the mode change, so a cup shown on the table
    // again shows the level it had.
    setContentLevel(m_contentLevel);
}

void Cup::setAssetIndex(std::int64_t index)
{
    Accessory::setAssetIndex(index);
    // The liquid's scale and offset depend on the design, so they are recomputed at once, without
    // animation.
    setContentLevel(m_contentLevel, false);
}

void Cup::setAnimation(CupAnimation animation)
{
    if (animation == m_animation)
        return;
    // Only the upright/tipped pair runs tipOver or standUp; any other change is just stored, and
    // an equal value does nothing.
    if (animation == CupAnimationTippedOver && m_animation == CupAnimationUpright)
        tipOver();
    else if (animation == CupAnimationUpright && m_animation == CupAnimationTippedOver)
        standUp();
    else
        m_animation = animation;
}

void Cup::tipOver()
{
    auto protector = sharedAs<Cup>();
    m_animation = CupAnimationTippedOver;
    setImage(designPicture("cups.tippedOver", assetIndex()));
    if (liquidImageView())
        liquidImageView()->setHidden(true);
    if (frontImageView())
        frontImageView()->setHidden(true);
    // A tipped cup cannot be dragged until standUp turns panning back on.
    setPanningEnabled(false);

    auto const design = assetIndex();
    if (spill()) {
        if (design >= 0 && design < kDesignCount) {
            auto const offset = kSpillOffsets[design][m_liquidType == LiquidTypeLemonade ? 1 : 0];
            // Offsets of the tablet's pictures; a phone's cup and spill are drawn smaller.
            double const factor = DeviceScale::pictureScale();
            spill()->setFrame(bounds().offsetBy(offset.dx * factor, offset.dy * factor));
        }
        spill()->setHidden(false);
        // Alpha is reset to 1 because tissue swipes lower it.
        spill()->setAlpha(1);
    }
    // Level 0 makes the liquid fully transparent, and standUp does not refill it.
    setContentLevel(0);

    if (auto mat = std::dynamic_pointer_cast<PlaceMat>(superview())) {
        // The cup turns 135° on a right-facing mat and 90° on a top one; on any other mat it stays
        // unrotated.
        if (mat->direction() == PlaceMatDirectionRight)
            setTransform(ui::AffineTransform::makeRotation(3 * std::numbers::pi / 4));
        else if (mat->direction() == PlaceMatDirectionTop)
            setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 2));
    }

    auto& sounds = QMSoundManager::sharedSoundManager();
    sounds.playRandomSoundEffectForCategory("spillCup");
    char const* place = currentPlaceMat() == PlaceMatDirectionLeft ? "leftSpot"
        : currentPlaceMat() == PlaceMatDirectionRight                ? "rightSpot"
                                                                     : "topSpot";
    sounds.playRandomSoundEffectForCategory(std::string(place) + ".spill");
}

void Cup::standUp()
{
    auto protector = sharedAs<Cup>();
    m_animation = CupAnimationUpright;
    setPanningEnabled(true);
    if (spill())
        spill()->setHidden(true);
    setCurrentAnimationStage(animationStages());
    setTransform(ui::AffineTransform::identity());
    setImage(designPicture("cups.table", assetIndex()));
    if (liquidImageView())
        liquidImageView()->setHidden(false);
    if (frontImageView())
        frontImageView()->setHidden(false);
}

void Cup::tissueSwipe()
{
    if (m_animation != CupAnimationTippedOver)
        return;
    auto protector = sharedAs<Cup>();
    ++m_swipeCount;
    // Each swipe takes 0.2 off the alpha, so five swipes bring a full spill to 0 just as the cup
    // stands up.
    if (spill())
        spill()->setAlpha(spill()->alpha() - 0.2);
    // Odd swipe counts play the right wipe and even ones the left, so the sounds alternate.
    QMSoundManager::sharedSoundManager().playSoundEffect(m_swipeCount % 2 == 1 ? "wipe_right.caf" : "wipe_left.caf");
    // The swipe count is reset only here, after the fifth swipe.
    if (m_swipeCount == 5) {
        setAnimation(CupAnimationUpright);
        m_swipeCount = 0;
        if (auto mat = std::dynamic_pointer_cast<PlaceMat>(superview()); mat && mat->speachBubble())
            mat->speachBubble()->setHidden(true);
    }
}

bool Cup::shouldHideBubble() const
{
    // True when there is no spill or the spill is hidden, so the bubble goes once the cup has
    // stood up again.
    return !spill() || spill()->isHidden();
}

void Cup::startAnimatingSmoke(std::int64_t kind)
{
    // Kind 1 is the steam and any other value the puff; alpha is set to 1 because the first cup's
    // unseen run leaves both views at 0.
    auto const& view = kind == 1 ? m_smoke : m_puff;
    view->setAlpha(1);
    view->startAnimating();
}

void Cup::stopAnimatingSmoke(std::int64_t kind)
{
    (kind == 1 ? m_smoke : m_puff)->stopAnimating();
}

int Cup::menuPositionCompare(Accessory const& other) const
{
    // Never answers equal: a piece higher on screen (smaller y) always comes first.
    return menuPosition().y < other.menuPosition().y ? -1 : 1;
}

bool Cup::pointInside(ui::Point point, ui::Event const* event) const
{
    if (m_animation == CupAnimationTippedOver) {
        // A tipped cup also takes touches on its spill, which lies outside its bounds, so the
        // spill can be wiped.
        if (spill() && spill()->pointInside(convertPointToView(point, spill().get()), event))
            return true;
        return View::pointInside(point, event);
    }
    if (std::dynamic_pointer_cast<AccessoryMenu>(superview())) {
        // In the tray, a cup that may not be dragged takes no touch at all.
        if (!panningEnabled())
            return false;
        // Cups at levels 1 and 2 take any touch within their width, whatever its height.
        if (menuReferensNumber() == 1 || menuReferensNumber() == 2) {
            auto const area = bounds();
            if (point.x > area.minX() && point.x < area.maxX())
                return true;
        }
    }
    return View::pointInside(point, event);
}
