/*
 * Gives one guest's mat its three spot outlines, places pieces on their spots and puts the guest's
 * requests up in the speech bubble. initialize builds the outlines hidden and subscribes to the
 * show and hide hint notifications. Their handlers keep a count of carried pieces for each type
 * and fade outlines in or out from it. accessoryPosition is the one source of spot coordinates:
 * both the outlines and placeAccessory's glide go through it. The cup and plate references are set
 * when placeAccessory runs, the cookie only when the glide's stop callback fires, and
 * removeAccessory clears them; willAskForMore and showRequest read these references to decide
 * whether a request goes up.
 */
#include "table/PlaceMat.h"

#include "table/Accessory.h"
#include "table/Cup.h"
#include "table/SpeachBubble.h"

#include "catalogue/QMSoundManager.h"
#include "ui/Image.h"
#include "ui/ImageView.h"

#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace {

// The outline fade time; a zero Duration is passed instead when the caller asks for no animation.
constexpr core::Duration kHintFade = 100ms;
constexpr core::Duration kPlaceGlide = 200ms;

// Builds an outline view sized to its named picture and fully transparent, so it sits in the mat
// unseen until showHintForAccessoryType raises its alpha. A picture that fails to load gives a
// zero-size frame.
std::shared_ptr<ui::ImageView> makeHint(char const* picture)
{
    auto image = ui::Image::named(picture);
    auto hint = ui::ImageView::make(image);
    auto const size = image ? image->size() : ui::Size {};
    hint->setFrame({ 0, 0, size.width, size.height });
    hint->setAlpha(0);
    return hint;
}

// Gives the sound-name prefix for the mat's place. It is null for any other direction, and
// showRequest then skips the placement table and the "more" sound.
char const* placePrefix(PlaceMatDirection direction)
{
    switch (direction) {
    case PlaceMatDirectionTop:
        return "topSpot";
    case PlaceMatDirectionLeft:
        return "leftSpot";
    case PlaceMatDirectionRight:
        return "rightSpot";
    default:
        return nullptr;
    }
}

// One cell of kPlacements: which way the bubble's tail points and how far the anchor moves from
// the piece's centre, in tablet points.
struct RequestPlacement {
    SpeachBubbleOrientation orientation;
    ui::Point offset;
};

// [request][direction - 1]: the bubble's tail side and its offset from the anchor, by place.
constexpr RequestPlacement kPlacements[3][3] = {
    // drink: top, left, right
    { { SpeachBubbleOrientationBottomRight, { -5, -30 } }, { SpeachBubbleOrientationTopRight, { -5, 10 } }, { SpeachBubbleOrientationBottomLeft, { -5, -30 } } },
    // cookie
    { { SpeachBubbleOrientationBottomRight, { -20, 10 } }, { SpeachBubbleOrientationBottomLeft, { 10, 2 } }, { SpeachBubbleOrientationTopRight, { -20, 20 } } },
    // tissue
    { { SpeachBubbleOrientationBottomRight, { -60, -60 } }, { SpeachBubbleOrientationBottomLeft, { -30, 4 } }, { SpeachBubbleOrientationBottomLeft, { 30, -30 } } },
};

// Plays one random effect of the named category through the shared sound manager; each caller
// picks the category by piece type or place.
void playRandomSound(std::string const& category)
{
    QMSoundManager::sharedSoundManager().playRandomSoundEffectForCategory(category);
}

} // namespace

// Takes a private Token, so only make constructs mats, and every mat made that way goes through
// initialize.
PlaceMat::PlaceMat(Token, ui::Rect frame) : View(frame)
{
}

std::shared_ptr<PlaceMat> PlaceMat::make(ui::Rect frame)
{
    auto mat = std::make_shared<PlaceMat>(Token {}, frame);
    mat->initialize();
    return mat;
}

PlaceMat::~PlaceMat() = default;

// Spots are stored in tablet points, unscaled; m_spotScale and the transform are applied only when
// accessoryPosition reads them. Plate and cookie share one spot. The bubble is made here but not
// added as a subview; showAtPoint moves it into the scene view.
void PlaceMat::initialize()
{
    setUserInteractionEnabled(true);
    m_accessoryPosition[AccessoryTypePlate] = { 140, 180 };
    m_accessoryPosition[AccessoryTypeCookie] = { 140, 180 };
    m_accessoryPosition[AccessoryTypeCup] = { 250, 60 };
    m_plateHint = makeHint("markering_tallrik.png");
    m_cupHint = makeHint("markering_kopp.png");
    m_cookieHint = makeHint("markering_donut.png");
    View::addSubview(m_plateHint);
    View::addSubview(m_cupHint);
    View::addSubview(m_cookieHint);
    m_speachBubble = SpeachBubble::make();
    // The tokens end the observation with the mat, so the handlers never outlive it.
    auto& center = core::NotificationCenter::defaultCenter();
    m_showHintsObservation = center.observe(kShowHintsNotification, nullptr, [this](core::Notification const& n) { showHintsNotification(n); });
    m_hideHintsObservation = center.observe(kHideHintsNotification, nullptr, [this](core::Notification const& n) { hideHintsNotification(n); });
}

// Only the outlines move here; pieces already placed keep their centres until they are placed
// again.
void PlaceMat::setAccessoryTransform(ui::AffineTransform const& transform)
{
    m_accessoryTransform = transform;
    m_plateHint->setCenter(accessoryPosition(AccessoryTypePlate));
    m_cupHint->setCenter(accessoryPosition(AccessoryTypeCup));
    m_cookieHint->setCenter(accessoryPosition(AccessoryTypeCookie));
}

// Nothing is redrawn: the new factor reaches the outlines at the next setAccessoryTransform and
// the pieces at their next placement.
void PlaceMat::setSpotScale(double factor)
{
    m_spotScale = factor;
}

// Applies the affine transform to the spot's offset from the centre of the bounds, then adds the
// centre back, so rotation and scale happen about the mat's middle and tx/ty shift the result.
// Example: bounds of 400 x 300 give a middle of (200, 150); the plate spot (140, 180) at scale 1
// gives d = (-60, 30); a half-turn (a = d = -1, others 0) yields (260, 120). Types outside the
// arrays start from (0, 0).
ui::Point PlaceMat::accessoryPosition(AccessoryType type) const
{
    auto const spot = isSpotType(type) ? m_accessoryPosition[std::size_t(type)] * m_spotScale : ui::Point {};
    auto const b = bounds();
    ui::Point const middle { b.midX(), b.midY() };
    auto const d = spot - middle;
    auto const& t = m_accessoryTransform;
    return middle + ui::Point { t.a * d.x + t.c * d.y + t.tx, t.b * d.x + t.d * d.y + t.ty };
}

// An out-of-range type reads as not placed instead of indexing past the array.
bool PlaceMat::accessoryIsPlaced(AccessoryType type) const
{
    return isSpotType(type) && m_accessoryIsPlaced[std::size_t(type)];
}

std::int64_t PlaceMat::showHintsCount(AccessoryType type) const
{
    return isSpotType(type) ? m_showHintsCounter[std::size_t(type)] : 0;
}

// The placed check keeps an outline from showing over a piece that is already on its spot.
void PlaceMat::showHintForAccessoryType(AccessoryType type, bool animated)
{
    if (accessoryIsPlaced(type))
        return;
    ui::View::animate(animated ? kHintFade : core::Duration {}, [&] {
        m_plateHint->setAlpha(type == AccessoryTypePlate ? 1 : 0);
        m_cupHint->setAlpha(type == AccessoryTypeCup ? 1 : 0);
        m_cookieHint->setAlpha(type == AccessoryTypeCookie ? 1 : 0);
    });
}

// Unlike show, this does not check whether the piece is placed. For a type without an outline,
// hintFor returns null and the block changes nothing.
void PlaceMat::hideHintForAccessoryType(AccessoryType type, bool animated)
{
    auto hint = hintFor(type);
    ui::View::animate(animated ? kHintFade : core::Duration {}, [&] {
        if (hint)
            hint->setAlpha(0);
    });
}

// Reads the old centre before swapping the picture, so the resized outline stays centred on the
// cookie spot; a null image leaves a zero-size frame at that centre.
void PlaceMat::setCookieHintImage(std::shared_ptr<ui::Image const> image)
{
    auto const centre = m_cookieHint->center();
    auto const size = image ? image->size() : ui::Size {};
    m_cookieHint->setImage(std::move(image));
    m_cookieHint->setFrame({ centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height });
}

// Both references are weak; a cup or cookie that is already gone is skipped.
void PlaceMat::removeHighlights()
{
    if (auto item = cup())
        item->removeHighlight();
    if (auto item = cookie())
        item->removeHighlight();
}

// protector keeps the mat alive while moveToView and the animation setup run. The animation's
// context is the item itself, so the stop callback receives it back. The callback captures the mat
// weakly, so a mat freed during the glide skips the sound and the cookie reference.
void PlaceMat::placeAccessory(std::shared_ptr<Accessory> const& item)
{
    if (!item)
        return;
    auto protector = sharedAs<PlaceMat>();
    auto const type = item->type();
    // The flag is set before the glide, so showHintForAccessoryType ignores this type from now on,
    // even while the piece is still moving.
    if (isSpotType(type))
        m_accessoryIsPlaced[std::size_t(type)] = true;
    item->moveToView(protector);

    std::weak_ptr<PlaceMat> weakSelf = protector;
    ui::View::beginAnimations({}, item);
    ui::View::setAnimationDuration(kPlaceGlide);
    ui::View::setAnimationDidStopCallback([weakSelf](std::string const&, bool, std::shared_ptr<core::Object> const& context) {
        auto self = weakSelf.lock();
        auto placed = std::dynamic_pointer_cast<Accessory>(context);
        if (self && placed)
            self->placeAnimationDidStop(placed);
    });
    // Setting the centre between begin and commit makes it the glide's destination.
    item->setCenter(accessoryPosition(type));
    ui::View::commitAnimations();

    item->setLastPosition(item->center());
    item->setCurrentPlaceMat(m_direction);
    // A cup is kept only if the item really is a Cup; otherwise the cast leaves m_cup empty.
    if (type == AccessoryTypeCup) {
        m_cup = std::dynamic_pointer_cast<Cup>(item);
    } else if (type == AccessoryTypePlate) {
        // Raising the cookie outline keeps it drawn above the plate, which now covers the same
        // spot.
        m_plate = item;
        bringSubviewToFront(*m_cookieHint);
    }
}

// Runs from the glide's stop callback. A cookie becomes the mat's only here, so until the glide
// ends willAskForMore still treats the cookie as missing.
void PlaceMat::placeAnimationDidStop(std::shared_ptr<Accessory> const& item)
{
    switch (item->type()) {
    case AccessoryTypeCookie:
        m_cookie = item;
        playRandomSound("placeCookie");
        break;
    case AccessoryTypePlate:
        playRandomSound("placePlate");
        break;
    case AccessoryTypeCup:
        playRandomSound("placeCup");
        break;
    default:
        break;
    }
}

// Clears the weak reference of the item's type whether or not it pointed at this item.
void PlaceMat::removeAccessory(Accessory& item)
{
    auto const type = item.type();
    if (isSpotType(type))
        m_accessoryIsPlaced[std::size_t(type)] = false;
    item.setTransform(transform());
    item.setCurrentPlaceMat(PlaceMatDirectionNone);
    if (type == AccessoryTypeCup)
        m_cup.reset();
    else if (type == AccessoryTypePlate)
        m_plate.reset();
    else if (type == AccessoryTypeCookie)
        m_cookie.reset();
}

// A cookie counts as finished when its stage reaches animationStages. A cup counts as empty below
// 0.001, so a level left a hair above zero still counts. Example: a level of 0.0004 asks for more;
// 0.002 does not.
bool PlaceMat::willAskForMore(AccessoryType type) const
{
    if (type == AccessoryTypeCookie) {
        auto item = cookie();
        return !item || item->currentAnimationStage() == item->animationStages();
    }
    if (type == AccessoryTypeCup) {
        auto item = cup();
        return !item || item->contentLevel() < 0.001 || item->animation() == CupAnimationTippedOver;
    }
    return false;
}

bool PlaceMat::isAskingForMoreOfAnything() const
{
    return !m_speachBubble->isHidden();
}

// askingType is the cup for both drink and tissue requests, so a cup query cannot tell those two
// apart.
bool PlaceMat::isAskingForMore(AccessoryType type) const
{
    return !m_speachBubble->isHidden() && m_speachBubble->askingType() == type;
}

void PlaceMat::showSpeachBubbleForPotInView(std::shared_ptr<ui::View> const& view)
{
    showRequest(Request::Pot, 0, view);
}

// design is passed on to setContentForCookie unchecked; there, an out-of-range value leaves the
// bubble empty.
void PlaceMat::showSpeachBubbleForCookie(std::int64_t design, std::shared_ptr<ui::View> const& view)
{
    showRequest(Request::Cookie, design, view);
}

void PlaceMat::showSpeachBubbleForTissueDispenserInView(std::shared_ptr<ui::View> const& view)
{
    showRequest(Request::Tissue, 0, view);
}

// The shared path of the three requests. It first checks whether the guest wants this kind of
// piece and picks the piece to point at, then fills the bubble, then places it beside that piece.
// A tipped cup blocks drink and cookie requests and is the only case that lets the tissue request
// through.
void PlaceMat::showRequest(Request request, std::int64_t design, std::shared_ptr<ui::View> const& view)
{
    // A guest whose bubble is switched off asks nothing at all, not even out loud.
    if (!view || !m_speachBubble->isEnabled())
        return;
    auto const theCup = cup();
    bool const tipped = theCup && theCup->animation() == CupAnimationTippedOver;
    // The bubble points at the guest's cup (drinks, tissues) or plate (cookies): without that piece
    // there is nothing to point at, and no request goes up.
    std::shared_ptr<Accessory> anchorPiece;
    switch (request) {
    case Request::Pot:
        if (!willAskForMore(AccessoryTypeCup) || tipped)
            return;
        anchorPiece = theCup;
        break;
    case Request::Cookie:
        if (!willAskForMore(AccessoryTypeCookie) || tipped)
            return;
        anchorPiece = plate();
        break;
    case Request::Tissue:
        if (!willAskForMore(AccessoryTypeCup) || !tipped)
            return;
        anchorPiece = theCup;
        break;
    }
    // A cookie request also needs a plate, even though willAskForMore passed with no cookie.
    if (!anchorPiece)
        return;

    switch (request) {
    case Request::Pot:
        // A cup assetIndex of 0 or 1 asks for the tea pot; any other value asks for the lemonade
        // pot.
        if (theCup->assetIndex() < 2)
            m_speachBubble->setContentForTeaPot();
        else
            m_speachBubble->setContentForLemonadePot();
        break;
    case Request::Cookie:
        m_speachBubble->setContentForCookie(design);
        break;
    case Request::Tissue:
        m_speachBubble->setContentForTissueDispenser();
        break;
    }

    // Turns the piece's centre from the mat's coordinates into a point in the scene view, the
    // space the bubble is shown in.
    auto anchor = convertPointToView(anchorPiece->center(), view.get());
    if (auto const* prefix = placePrefix(m_direction)) {
        // The row is the request (Pot 0, Cookie 1, Tissue 2) and the column the place; the column
        // is read only when placePrefix found one of the three places. Example: a cookie at the
        // left place uses tail BottomLeft and offset (10, 2), which at a spot scale of 0.5 moves
        // the anchor by (5, 1).
        auto const& placement = kPlacements[int(request)][m_direction - 1];
        m_speachBubble->setOrientation(placement.orientation);
        // The tissue request is silent; drink and cookie requests play a category such as
        // "leftSpot.more".
        if (request != Request::Tissue)
            playRandomSound(std::string(prefix) + ".more");
        // The offsets are the tablet's points; on a phone the scene and its pictures are smaller.
        anchor = anchor + placement.offset * m_spotScale;
    }
    // With no known place, the bubble keeps its previous orientation and sits right on the piece's
    // centre.
    m_speachBubble->showAtPoint(anchor, view);
}

// Converts the point into the cup's own coordinates and lets the cup's hit test decide, so the mat
// claims touches on the cup even outside its own bounds; this is checked only while the cup flag
// is set.
bool PlaceMat::pointInside(ui::Point point, ui::Event const* event) const
{
    if (accessoryIsPlaced(AccessoryTypeCup)) {
        if (auto item = cup(); item && item->pointInside(convertPointToView(point, item.get()), event))
            return true;
    }
    return View::pointInside(point, event);
}

// The count rises even when the type is already placed and no outline shows, so it stays in step
// with the hide notifications that follow.
void PlaceMat::showHintsNotification(core::Notification const& notification)
{
    auto item = std::dynamic_pointer_cast<Accessory>(notification.object);
    if (!item || !isSpotType(item->type()))
        return;
    auto const type = item->type();
    ++m_showHintsCounter[std::size_t(type)];
    showHintForAccessoryType(type, true);
}

// Example: a count of 2 goes to 1 and the outline stays; 1 goes to 0 and the outline fades; at 0
// the count stays 0 and the outline fades again.
void PlaceMat::hideHintsNotification(core::Notification const& notification)
{
    auto item = std::dynamic_pointer_cast<Accessory>(notification.object);
    if (!item || !isSpotType(item->type()))
        return;
    auto const type = item->type();
    auto& count = m_showHintsCounter[std::size_t(type)];
    count = count > 1 ? count - 1 : 0;
    if (count == 0)
        hideHintForAccessoryType(type, true);
}

// Returns null for any type without an outline, which hideHintForAccessoryType tolerates.
std::shared_ptr<ui::ImageView> PlaceMat::hintFor(AccessoryType type) const
{
    switch (type) {
    case AccessoryTypePlate:
        return m_plateHint;
    case AccessoryTypeCup:
        return m_cupHint;
    case AccessoryTypeCookie:
        return m_cookieHint;
    default:
        return nullptr;
    }
}
