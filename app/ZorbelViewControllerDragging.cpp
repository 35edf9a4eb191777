// The play scene's drags: the cloth chosen in the tray and dropped on the table, and plates, cups
// and cookies dragged onto the three place mats, or sliding back home when no mat takes them.
//
// Animations here carry the dragged item as their context, so the item lives until the end callback;
// the scene itself is held weakly by those callbacks and a scene that has gone runs none of them.

#include "ZorbelViewController.h"

#include "SceneItems.h"
#include "SceneLayout.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/PlaceMat.h"
#include "table/SpeachBubble.h"
#include "table/TableClothView.h"

#include "KeluBrimble/KDAnalytics.h"
#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"

#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace scene;

namespace {

constexpr char kThemeSelectedEvent[] = "[In App] - Theme Selected";

using State = ui::GestureRecognizerState;

GameAssetManager& catalogue() { return GameAssetManager::sharedAssetManager(); }
QMSoundManager& sounds() { return QMSoundManager::sharedSoundManager(); }

// Whether a dropped cloth lies over the tray, both frames taken in the tray's superview (a cloth that
// never left the tray is over it).
bool clothIsOverTray(Accessory const& cloth, std::shared_ptr<AccessoryMenu> const& tray)
{
    if (!tray)
        return false;
    auto const trayParent = tray->superview();
    auto const clothParent = cloth.superview();
    auto const clothFrame = clothParent ? clothParent->convertRectToView(cloth.frame(), trayParent.get()) : cloth.frame();
    return clothFrame.intersects(tray->frame());
}

// Where a piece slides back to, decided by the piece: a cookie made by a serving plate goes back to
// that plate, everything else to the tray.
std::shared_ptr<ui::View> homeOf(Accessory const& item, std::shared_ptr<AccessoryMenu> const& tray)
{
    if (item.type() == AccessoryTypeCookie)
        if (auto plate = item.cookiePlate())
            return plate;
    return tray;
}

} // namespace

// --- The cloth ---

void ZorbelViewController::tableClothDidPan(std::shared_ptr<Accessory> const& cloth, ui::PanGestureRecognizer& pan)
{
    auto const scene = view();
    switch (pan.state()) {
    case State::Began:
        liftCloth(cloth);
        break;
    case State::Changed:
        if (m_modalDragAccessory.lock() != cloth)
            break;
        cloth->moveToView(scene);
        {
            auto const step = pan.translationInView(scene.get());
            cloth->setCenter(cloth->center() + step);
        }
        pan.setTranslation({}, scene.get());
        break;
    case State::Ended:
        if (m_modalDragAccessory.lock() != cloth)
            break;
        if (clothIsOverTray(*cloth, m_accessoryMenu))
            returnClothToTray(cloth);
        else
            spreadChosenCloth(cloth);
        break;
    default:
        break;
    }
}

void ZorbelViewController::returnClothToTray(std::shared_ptr<Accessory> const& cloth)
{
    if (m_tableClothHint)
        m_tableClothHint->setAlpha(0);
    cloth->moveToView(m_accessoryMenu);
    cloth->setImage(picture("tableCloths.menu", cloth->assetIndex()));
    ui::View::animate(SceneTiming::kSlideBack, [&] { cloth->setCenter(cloth->menuPosition()); });
    m_modalDragAccessory.reset();
}

void ZorbelViewController::spreadChosenCloth(std::shared_ptr<Accessory> const& cloth)
{
    // The table takes the chosen cloth's pattern and grows back; the tray and its other cloths go.
    auto const design = cloth->assetIndex();
    auto const tiles = catalogue().accessoryAssetsOfType(AccessoryTypeTableCloth, AccessoryModeTable);
    auto const tile = design >= 0 && std::uint64_t(design) < tiles.size() ? tiles[std::size_t(design)] : nullptr;
    // The plates that go with a cloth are the three designs of its group.
    m_clothNumber = design >= 0 ? design / 3 * 3 : 0;
    if (m_tableCloth)
        m_tableCloth->setTableClothTile(tile);
    setTableClothHidden(false, true);
    if (m_accessoryMenu)
        m_accessoryMenu->setHidden(true, true);
    if (auto const tag = catalogue().statisticsTagForType(AccessoryTypeTableCloth, design); tag && !tag->empty())
        KDAnalytics::sharedInstance()->trackEvent(kThemeSelectedEvent, core::Value::Dictionary { { "name", *tag } });
    if (m_accessoryMenu)
        for (auto const& child : std::vector(m_accessoryMenu->subviews()))
            if (auto piece = std::dynamic_pointer_cast<Accessory>(child))
                piece->setPanningEnabled(false);

    // The dropped cloth moves onto the hint, then fades into the table's cloth.
    ui::View::beginAnimations({}, cloth);
    ui::View::setAnimationDuration(SceneTiming::kClothSettle);
    ui::View::setAnimationDidStopCallback(whileHere([](ZorbelViewController& scene, std::string const&, bool finished, std::shared_ptr<core::Object> const& context) {
        if (auto settled = std::dynamic_pointer_cast<Accessory>(context))
            scene.tableClothCenterAnimationDidStop(finished, settled);
    }));
    if (m_tableClothHint)
        cloth->setCenter(m_tableClothHint->center());
    ui::View::commitAnimations();
}

void ZorbelViewController::tableClothCenterAnimationDidStop(bool, std::shared_ptr<Accessory> const& cloth)
{
    ui::View::beginAnimations({}, cloth);
    ui::View::setAnimationDuration(SceneTiming::kClothSettle);
    ui::View::setAnimationDidStopCallback(whileHere([](ZorbelViewController& scene, std::string const&, bool finished, std::shared_ptr<core::Object> const& context) {
        if (auto faded = std::dynamic_pointer_cast<Accessory>(context))
            scene.tableClothFadeAnimationDidStop(finished, faded);
    }));
    cloth->setAlpha(0);
    ui::View::commitAnimations();
}

void ZorbelViewController::tableClothFadeAnimationDidStop(bool, std::shared_ptr<Accessory> const& cloth)
{
    auto protector = sharedAs<ZorbelViewController>();
    m_modalDragAccessory.reset();
    cloth->removeFromSuperview();
    setCurrentGameState(GameState(m_currentGameState + 1));
}

// --- Plates, cups and cookies ---

void ZorbelViewController::placeableAccessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan)
{
    auto protector = sharedAs<ZorbelViewController>();
    auto const state = pan.state();
    // In the coordinates of where the piece lay when the step was made (the lift may move it).
    auto const step = pan.translationInView(accessory->superview().get());

    if (state == State::Began)
        liftIntoScene(accessory);
    if (state == State::Began || state == State::Changed) {
        followFinger(*accessory, step, pan);
        return;
    }
    if (state != State::Ended && state != State::Cancelled)
        return;

    postHints(kHideHintsNotification, accessory);
    if (!dropOnMats(accessory))
        slideBackHome(accessory);
}

void ZorbelViewController::liftIntoScene(std::shared_ptr<Accessory> const& accessory)
{
    if (auto mat = std::dynamic_pointer_cast<PlaceMat>(accessory->superview())) {
        // A cookie taken off a mat frees its slot among the guests' choices.
        if (accessory->type() == AccessoryTypeCookie) {
            for (auto* choice : { &m_cookieChoice1, &m_cookieChoice2, &m_cookieChoice3 })
                if (*choice == accessory->assetIndex()) {
                    *choice = 0;
                    break;
                }
        }
        // An eaten-up cookie (its crumbs) stays with its mat.
        if (!isEatenUp(*accessory)) {
            mat->removeAccessory(*accessory);
            std::erase(m_piecesOnTable, accessory);
        }
    }
    if (!isEatenUp(*accessory))
        accessory->moveToView(view());
}

void ZorbelViewController::followFinger(Accessory& accessory, ui::Point step, ui::PanGestureRecognizer& pan)
{
    // The centre keeps 20 points inside the scene's edges: the left and top edges of that rectangle
    // count as inside, the right and bottom as outside. A refused step is lost.
    auto const proposed = accessory.center() + step;
    if (view()->bounds().insetBy(SceneLayout::kDragInset, SceneLayout::kDragInset).contains(proposed))
        accessory.setCenter(proposed);
    pan.setTranslation({}, accessory.superview().get());
}

bool ZorbelViewController::dropOnMats(std::shared_ptr<Accessory> const& accessory)
{
    // The mats are offered the piece in order of overlap, largest first; the first that wants it or
    // has room for it takes it.
    auto const type = accessory->type();
    for (auto const& mat : placeMatsOverlappingAccessory(*accessory)) {
        bool replace = mat->isAskingForMore(type);
        if (!replace && type == AccessoryTypeCookie) {
            auto const present = mat->cookie();
            replace = !present || isEatenUp(*present);
        }
        if (replace) {
            giveToGuest(mat, accessory);
            return true;
        }
        if (!mat->accessoryIsPlaced(type)) {
            placeOnMat(mat, accessory);
            return true;
        }
    }
    return false;
}

void ZorbelViewController::giveToGuest(std::shared_ptr<PlaceMat> const& mat, std::shared_ptr<Accessory> const& accessory)
{
    // The eaten cookie (if any) leaves the table for the new one, and the guest's request is met.
    if (auto present = mat->cookie()) {
        mat->removeAccessory(*present);
        present->removeFromSuperview();
    }
    mat->setCookie(accessory);
    if (auto const& bubble = mat->speachBubble())
        bubble->setHidden(true);
    for (auto* choice : { &m_cookieChoice1, &m_cookieChoice2, &m_cookieChoice3 })
        if (*choice == 0) {
            *choice = accessory->assetIndex();
            break;
        }
    mat->placeAccessory(accessory);
    // Only while the table is laid may the child still change a guest's cookie.
    if (m_currentGameState != GameStateCookies)
        accessory->setPanningEnabled(false);
}

void ZorbelViewController::placeOnMat(std::shared_ptr<PlaceMat> const& mat, std::shared_ptr<Accessory> const& accessory)
{
    auto const type = accessory->type();
    mat->placeAccessory(accessory);
    if ((m_currentGameState == GameStatePlates || m_currentGameState == GameStateCups) && m_accessoryMenu)
        m_accessoryMenu->checkActiveAccessories();
    // A cup on the table shows its drink and its front over it.
    if (type == AccessoryTypeCup) {
        accessory->setImage(picture("cups.table", accessory->assetIndex()));
        if (auto const& liquid = accessory->liquidImageView())
            liquid->setHidden(false);
        if (auto const& front = accessory->frontImageView())
            front->setHidden(false);
    }
    if (std::find(m_piecesOnTable.begin(), m_piecesOnTable.end(), accessory) == m_piecesOnTable.end())
        m_piecesOnTable.push_back(accessory);
}

void ZorbelViewController::slideBackHome(std::shared_ptr<Accessory> const& accessory)
{
    // The home is chosen now and travels with the animation.
    auto const home = homeOf(*accessory, m_accessoryMenu);
    if (!home)
        return;
    bool const toTray = home == m_accessoryMenu;
    auto const type = accessory->type();
    // It takes no touches until it has arrived.
    accessory->setUserInteractionEnabled(false);
    std::weak_ptr<ZorbelViewController> weakSelf = weakAs<ZorbelViewController>();
    std::weak_ptr<ui::View> weakHome = home;
    ui::View::beginAnimations({}, accessory);
    ui::View::setAnimationDuration(SceneTiming::kSlideBack);
    ui::View::setAnimationDidStopCallback([weakSelf, weakHome](std::string const&, bool finished, std::shared_ptr<core::Object> const& context) {
        auto item = std::dynamic_pointer_cast<Accessory>(context);
        if (!item)
            return;
        item->setUserInteractionEnabled(true);
        auto self = stillHere(weakSelf);
        if (!self)
            return;
        // A home that has left the scene by now takes nothing: the piece stays where it is.
        auto const stillHome = weakHome.lock();
        bool const homeIsThere = stillHome && self->isViewLoaded() && stillHome->isDescendantOf(*self->view())
            && stillHome == homeOf(*item, self->m_accessoryMenu);
        self->resetAccessoryAnimationDidStop(finished && homeIsThere, item);
    });
    if (toTray) {
        accessory->setMode(AccessoryModeMenu);
        if (type == AccessoryTypePlate) {
            m_accessoryMenu->beginPlacingAccessory(accessory);
            m_accessoryMenu->resetMenuPropertiesForPlate(*accessory);
        } else if (type == AccessoryTypeCup) {
            m_accessoryMenu->beginPlacingAccessory(accessory);
            m_accessoryMenu->resetMenuPropertiesForCup(*accessory);
        }
    }
    accessory->setCenter(home->convertPointToView(accessory->menuPosition(), accessory->superview().get()));
    ui::View::commitAnimations();
}

void ZorbelViewController::resetAccessoryAnimationDidStop(bool finished, std::shared_ptr<Accessory> const& accessory)
{
    if (!finished)
        return;
    auto protector = sharedAs<ZorbelViewController>();
    auto const home = homeOf(*accessory, m_accessoryMenu);
    if (!home)
        return;
    accessory->moveToView(home);
    if (home == m_accessoryMenu) {
        m_accessoryMenu->endPlacingAccessory(*accessory);
        m_accessoryMenu->checkActiveAccessories();
        m_accessoryMenu->layoutForGameState(m_currentGameState);
    }
    switch (accessory->type()) {
    case AccessoryTypePlate:
        if (m_accessoryMenu)
            m_accessoryMenu->checkActiveAccessories();
        sounds().playSoundEffect("tallrik_tillbaka.caf");
        break;
    case AccessoryTypeCup:
        sounds().playRandomSoundEffectForCategory("placeCup");
        break;
    case AccessoryTypeCookie:
        sounds().playRandomSoundEffectForCategory("placeCookie");
        break;
    default:
        break;
    }
}

std::vector<std::shared_ptr<PlaceMat>> ZorbelViewController::placeMatsOverlappingAccessory(Accessory const& accessory) const
{
    struct Overlap {
        std::shared_ptr<PlaceMat> mat;
        double area;
    };
    std::vector<Overlap> overlaps;
    auto const itemParent = accessory.superview();
    for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot }) {
        if (!mat)
            continue;
        // Both frames in the mat's superview (the scene view, where a dragged item lies too).
        auto const matParent = mat->superview();
        auto const itemFrame = itemParent ? itemParent->convertRectToView(accessory.frame(), matParent.get()) : accessory.frame();
        auto const common = mat->frame().intersection(itemFrame);
        double const area = common ? std::trunc(common->width() * common->height()) : 0;
        if (area >= 1)
            overlaps.push_back({ mat, area });
    }
    std::stable_sort(overlaps.begin(), overlaps.end(), [](Overlap const& a, Overlap const& b) { return a.area > b.area; });
    std::vector<std::shared_ptr<PlaceMat>> mats;
    for (auto& overlap : overlaps)
        mats.push_back(std::move(overlap.mat));
    return mats;
}
