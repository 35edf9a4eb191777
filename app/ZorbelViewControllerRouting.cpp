// The play scene's routing of the table items' reports (AccessoryDelegate): each pan step goes to the
// drag of the stage (ZorbelViewControllerDragging.cpp), and a touch-down lifts the cloth or a cookie,
// shows the mats' hints, or, while serving, lets a guest take a bite or a sip.

#include "ZorbelViewController.h"

#include "SceneItems.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/DishBowl.h"
#include "table/PlaceMat.h"

#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"

#include "core/RandomSource.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"

#include <algorithm>
#include <limits>
#include <string>

using namespace scene;

namespace {

// A sip from a cup fuller than this may spill it, and every such sip makes the next spill likelier.
constexpr double kWellFilled = 0.4;
constexpr double kSpillChanceGrowth = 0.05;
// A sip takes a third of a full cup (a little more, so that three sips empty it).
constexpr double kSip = 0.34;
// The bite pictures of a cookie: the whole cookie and one picture after each bite, per design.
constexpr std::int64_t kBitePicturesPerDesign = 6;

QMSoundManager& sounds() { return QMSoundManager::sharedSoundManager(); }

// The sound categories of a guest start with the place: "leftSpot.eat".
std::string soundPrefix(PlaceMatDirection direction)
{
    switch (direction) {
    case PlaceMatDirectionLeft:
        return "leftSpot";
    case PlaceMatDirectionRight:
        return "rightSpot";
    default:
        return "topSpot";
    }
}

// The guest's mat of an item lying at `direction`: the mat whose cup lies at the same place (so only
// a mat that holds a cup is found); none for an item on no mat.
std::shared_ptr<PlaceMat> matHoldingCupAt(PlaceMatDirection direction, std::initializer_list<std::shared_ptr<PlaceMat>> mats)
{
    if (direction == PlaceMatDirectionNone)
        return nullptr;
    for (auto const& mat : mats)
        if (mat)
            if (auto cup = mat->cup(); cup && cup->currentPlaceMat() == direction)
                return mat;
    return nullptr;
}

// The drinking sounds of the guest whose cup it is, by the cup on the left and right mats; any other
// cup is the top guest's.
char const* drinkSoundCategory(Cup const& cup, std::shared_ptr<PlaceMat> const& left, std::shared_ptr<PlaceMat> const& right)
{
    if (&cup == (left ? left->cup().get() : nullptr))
        return "leftSpot.drink";
    if (&cup == (right ? right->cup().get() : nullptr))
        return "rightSpot.drink";
    return "topSpot.drink";
}

// A cookie being handled in the cookie stage, or one taken from a serving plate, shows its tray
// picture in the tray and its table picture anywhere else when the finger lets go.
void showCookieRestingPicture(Accessory& item, GameState state, std::shared_ptr<AccessoryMenu> const& tray)
{
    if (item.type() != AccessoryTypeCookie)
        return;
    if (state != GameStateCookies && !(state == GameStateServing && !liesOnMat(item)))
        return;
    item.setImage(picture(isIn(item, tray) ? "cookies.menu" : "cookies.table", item.assetIndex()));
}

} // namespace

// --- AccessoryDelegate ---

void ZorbelViewController::accessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan)
{
    if (!accessory)
        return;
    auto protector = sharedAs<ZorbelViewController>();
    if (!accessory->tracking())
        std::erase(m_tracking, accessory);

    // A piece laid in an earlier stage stays on its mat, until washing up takes every piece.
    auto const state = m_currentGameState;
    bool const leftAlone = liesOnMat(*accessory) && accessory->type() != stageType(state) && state != GameStateWashing;
    if (!leftAlone) {
        switch (state) {
        case GameStateTableCloth:
            tableClothDidPan(accessory, pan);
            break;
        case GameStatePlates:
        case GameStateCups:
        case GameStateCookies:
            placeableAccessoryDidPan(accessory, pan);
            if (m_accessoryMenu)
                m_accessoryMenu->checkActiveAccessories();
            break;
        case GameStateServing:
            if (accessory->type() == AccessoryTypePot)
                potAccessoryDidPan(accessory, pan);
            else
                placeableAccessoryDidPan(accessory, pan);
            break;
        case GameStateWashing:
            dishableAccessoryDidPan(accessory, pan);
            break;
        default:
            break;
        }
    }
    updateGameState();
}

void ZorbelViewController::accessoryWasTouched(std::shared_ptr<Accessory> const& accessory)
{
    if (!accessory)
        return;
    auto protector = sharedAs<ZorbelViewController>();
    auto const state = m_currentGameState;
    auto const type = accessory->type();

    if (type == AccessoryTypeTableCloth && state == GameStateTableCloth)
        liftCloth(accessory);
    if (type == AccessoryTypeCookie && (state == GameStateCookies || (state == GameStateServing && !liesOnMat(*accessory))))
        liftCookie(*accessory);

    switch (state) {
    case GameStateTableCloth:
        // Where a dropped cloth will land.
        if (m_tableClothHint)
            m_tableClothHint->setAlpha(1);
        break;
    case GameStatePlates:
    case GameStateCups:
    case GameStateCookies:
        if (accessory->panningEnabled())
            postHints(kShowHintsNotification, accessory);
        break;
    case GameStateServing:
        serveGuest(*accessory);
        break;
    case GameStateWashing:
        if (m_dishBowl)
            m_dishBowl->animateBubbles();
        break;
    default:
        break;
    }
    updateGameState();
}

void ZorbelViewController::accessoryDidBecomeGestureControlled(std::shared_ptr<Accessory> const& accessory)
{
    if (!accessory)
        return;
    auto const state = m_currentGameState;
    if (isLayingStage(state) && isIn(*accessory, m_accessoryMenu) && m_tableClothHint)
        m_tableClothHint->setAlpha(0);
    if (std::find(m_tracking.begin(), m_tracking.end(), accessory) == m_tracking.end())
        m_tracking.push_back(accessory);
    if (state == GameStateCookies && m_accessoryMenu)
        m_accessoryMenu->layoutForGameState(state);
}

void ZorbelViewController::accessoryTouchEnded(std::shared_ptr<Accessory> const& accessory)
{
    if (!accessory)
        return;
    auto protector = sharedAs<ZorbelViewController>();
    auto const state = m_currentGameState;
    showCookieRestingPicture(*accessory, state, m_accessoryMenu);

    // A cloth touched and let go of shows its tray picture again.
    if (accessory->type() == AccessoryTypeTableCloth && state == GameStateTableCloth && m_modalDragAccessory.lock() == accessory) {
        if (m_tableClothHint)
            m_tableClothHint->setAlpha(0);
        m_modalDragAccessory.reset();
        accessory->setImage(picture("tableCloths.menu", accessory->assetIndex()));
    }

    if (isLayingStage(state)) {
        postHints(kHideHintsNotification, accessory);
        if (state == GameStateCookies && isIn(*accessory, m_accessoryMenu))
            m_accessoryMenu->layoutForGameState(state);
    }

    if (accessory->type() == AccessoryTypePot)
        accessory->setMode(AccessoryModeTable);
}

void ZorbelViewController::accessoryTouchCancelled(std::shared_ptr<Accessory> const& accessory)
{
    if (!accessory)
        return;
    auto protector = sharedAs<ZorbelViewController>();
    auto const state = m_currentGameState;
    showCookieRestingPicture(*accessory, state, m_accessoryMenu);
    if (state == GameStateCookies && m_accessoryMenu)
        m_accessoryMenu->layoutForGameState(state);
    if (isLayingStage(state))
        postHints(kHideHintsNotification, accessory);
}

bool ZorbelViewController::accessoryShouldTransitionToMode(std::shared_ptr<Accessory> const&, AccessoryMode mode)
{
    // While washing up every piece keeps its table look as it slides.
    return m_currentGameState != GameStateWashing || mode == AccessoryModeTable;
}

void ZorbelViewController::accessoryWasTapped(std::shared_ptr<Accessory> const&, ui::TapGestureRecognizer&) {}

// --- Lifting ---

void ZorbelViewController::liftCloth(std::shared_ptr<Accessory> const& cloth)
{
    // One cloth at a time: a second finger on another cloth lifts nothing.
    if (m_modalDragAccessory.lock())
        return;
    m_modalDragAccessory = cloth;
    cloth->setImage(picture("tableCloths.lifted", cloth->assetIndex()));
}

void ZorbelViewController::liftCookie(Accessory& cookie)
{
    // A lifted cookie is drawn over everything else, and the mats show it where it may go.
    auto const design = cookie.assetIndex();
    if (cookie.panningEnabled())
        if (auto parent = cookie.superview())
            parent->bringSubviewToFront(cookie);
    cookie.setImage(picture("cookies.lifted", design));
    for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot })
        if (mat)
            mat->setCookieHintImage(picture("cookies.hints", design));
}

// --- Bites and sips ---

void ZorbelViewController::serveGuest(Accessory& item)
{
    auto const type = item.type();
    auto const mat = matHoldingCupAt(item.currentPlaceMat(), { m_leftSpot, m_rightSpot, m_topSpot });
    bool const onMat = liesOnMat(item);
    // The pulsing showed the child what to touch; once a guest is served it stops everywhere.
    if ((type == AccessoryTypeCup || type == AccessoryTypeCookie) && onMat)
        for (auto const& each : { m_leftSpot, m_topSpot, m_rightSpot })
            if (each)
                each->removeHighlights();

    if (type == AccessoryTypeCookie) {
        if (isEatenUp(item) && mat)
            askForAnotherCookie(mat);
        if (onMat)
            takeBite(item);
    }
    if (type == AccessoryTypeCup)
        if (auto* cup = dynamic_cast<Cup*>(&item))
            takeSip(*cup, mat);
}

void ZorbelViewController::askForAnotherCookie(std::shared_ptr<PlaceMat> const& mat)
{
    // A guest with a spilled cup asks for no cookie, and only one request shows at a time.
    auto const cup = mat->cup();
    bool const upright = !cup || cup->animation() != CupAnimationTippedOver;
    if (upright && willShowSpeachBubble()) {
        auto const wanted = randomCookiePlateAssetIndex();
        if (wanted != -1)
            mat->showSpeachBubbleForCookie(wanted, view());
    }
}

void ZorbelViewController::takeBite(Accessory& cookie)
{
    auto const prefix = soundPrefix(cookie.currentPlaceMat());
    if (cookie.currentAnimationStage() < cookie.animationStages()) {
        cookie.setCurrentAnimationStage(cookie.currentAnimationStage() + 1);
        sounds().playRandomSoundEffectForCategory(prefix + ".eat");
        // A bitten cookie stays with its guest.
        cookie.setPanningEnabled(false);
        if (isEatenUp(cookie)) {
            // The crumbs stay on the guest's plate.
            for (auto const& each : { m_leftSpot, m_rightSpot, m_topSpot })
                if (each && each->cookie().get() == &cookie)
                    cookie.moveToView(each->plate());
            sounds().playRandomSoundEffectForCategory(prefix + ".happy");
        }
    }
    auto const frame = cookie.assetIndex() * kBitePicturesPerDesign + cookie.currentAnimationStage();
    cookie.setImage(frame >= 0 && frame <= std::numeric_limits<std::int32_t>::max()
            ? GameAssetManager::sharedAssetManager().animationImageFromAccessory(AccessoryTypeCookie, std::int32_t(frame))
            : nullptr);
}

void ZorbelViewController::takeSip(Cup& cup, std::shared_ptr<PlaceMat> const& mat)
{
    if (cup.animation() == CupAnimationTippedOver)
        return;
    if (cup.contentLevel() > kWellFilled) {
        triggerPossibleAccident(mat);
        m_dynamicSpillProbability = float(double(m_dynamicSpillProbability) + kSpillChanceGrowth);
    }
    // An empty cup makes its guest ask for a drink.
    if (cup.isEmpty() && cup.animation() == CupAnimationUpright && willShowSpeachBubble() && mat)
        mat->showSpeachBubbleForPotInView(view());
    // A cup this sip has spilled has nothing left to drink.
    if (cup.animation() == CupAnimationTippedOver)
        return;
    if (!cup.isEmpty())
        sounds().playRandomSoundEffectForCategory(drinkSoundCategory(cup, m_leftSpot, m_rightSpot));
    cup.setContentLevel(cup.contentLevel() - kSip);
}

std::int64_t ZorbelViewController::randomCookiePlateAssetIndex()
{
    // The design of a serving plate that still has cookies, looking from a random plate on.
    std::array<std::shared_ptr<CookiePlate>, 3> const plates { m_leftPlate, m_middlePlate, m_rightPlate };
    auto const start = core::RandomSource::shared().next() % 3;
    for (std::uint32_t i = 0; i < 3; ++i)
        if (auto const& plate = plates[(start + i) % 3]; plate && !plate->isEmpty())
            return plate->assetIndex();
    return -1;
}
