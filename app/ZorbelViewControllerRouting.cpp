// The play scene's routing of the table items' touches and drags: the cloth chosen and dropped on the
// table, plates, cups and cookies dragged from the tray onto the three place mats (or sliding back
// when no mat takes them), and the guests' bites and sips while serving.
//
// Animations here carry the item as their context, so the item lives until the end callback; the
// scene itself is held weakly by those callbacks and a scene that has gone runs none of them.

#include "ZorbelViewController.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/DishBowl.h"
#include "table/PlaceMat.h"
#include "table/SpeachBubble.h"
#include "table/TableClothView.h"

#include "KeluBrimble/KDAnalytics.h"
#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"

#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr core::Duration kSlideBack = 200ms;
constexpr core::Duration kClothSettle = 150ms;
constexpr double kDragInset = 20;
constexpr char kThemeSelectedEvent[] = "[In App] - Theme Selected";

using State = ui::GestureRecognizerState;

GameAssetManager& catalogue() { return GameAssetManager::sharedAssetManager(); }
QMSoundManager& sounds() { return QMSoundManager::sharedSoundManager(); }

// The picture at `design` of the catalogue list `keyPath` ("cookies.lifted"); nothing outside it.
std::shared_ptr<ui::Image const> picture(std::string const& keyPath, std::int64_t design)
{
    if (design < 0 || design > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    return catalogue().imageForTypeAndMode(keyPath, std::int32_t(design));
}

// The kind of piece the stage lays: states 1 to 4 lay the type of the same number.
AccessoryType stageType(GameState state)
{
    return state >= GameStateTableCloth && state <= GameStateCookies ? AccessoryType(state) : AccessoryTypeUnknown;
}

bool isLayingStage(GameState state)
{
    return state >= GameStatePlates && state <= GameStateCookies;
}

bool liesOnMat(Accessory const& item)
{
    return item.currentPlaceMat() != PlaceMatDirectionNone;
}

bool isEatenUp(Accessory const& item)
{
    return item.type() == AccessoryTypeCookie && item.currentAnimationStage() == item.animationStages();
}

bool isIn(Accessory const& item, std::shared_ptr<ui::View> const& view)
{
    return view && item.superview() == view;
}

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

void postHints(char const* name, std::shared_ptr<Accessory> const& item)
{
    core::NotificationCenter::defaultCenter().post(name, item);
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
std::shared_ptr<ui::View> slideBackHome(Accessory const& item, std::shared_ptr<AccessoryMenu> const& tray)
{
    if (item.type() == AccessoryTypeCookie)
        if (auto plate = item.cookiePlate())
            return plate;
    return tray;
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
    auto const design = accessory->assetIndex();

    if (type == AccessoryTypeTableCloth && state == GameStateTableCloth && !m_modalDragAccessory.lock()) {
        m_modalDragAccessory = accessory;
        accessory->setImage(picture("tableCloths.lifted", design));
    }

    if (type == AccessoryTypeCookie && (state == GameStateCookies || (state == GameStateServing && !liesOnMat(*accessory)))) {
        if (accessory->panningEnabled())
            if (auto parent = accessory->superview())
                parent->bringSubviewToFront(*accessory);
        accessory->setImage(picture("cookies.lifted", design));
        for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot })
            if (mat)
                mat->setCookieHintImage(picture("cookies.hints", design));
    }

    // A guest takes a bite or a sip, or asks for more.
    auto serve = [&](Accessory& item) {
        auto const mat = matHoldingCupAt(item.currentPlaceMat(), { m_leftSpot, m_rightSpot, m_topSpot });
        bool const onMat = liesOnMat(item);
        if ((type == AccessoryTypeCup || type == AccessoryTypeCookie) && onMat)
            for (auto const& each : { m_leftSpot, m_topSpot, m_rightSpot })
                if (each)
                    each->removeHighlights();

        if (type == AccessoryTypeCookie) {
            if (isEatenUp(item) && mat) {
                auto const cup = mat->cup();
                bool const upright = !cup || cup->animation() != CupAnimationTippedOver;
                if (upright && willShowSpeachBubble()) {
                    auto const wanted = randomCookiePlateAssetIndex();
                    if (wanted != -1)
                        mat->showSpeachBubbleForCookie(wanted, view());
                }
            }
            if (onMat) {
                auto const prefix = soundPrefix(item.currentPlaceMat());
                if (item.currentAnimationStage() < item.animationStages()) {
                    item.setCurrentAnimationStage(item.currentAnimationStage() + 1);
                    sounds().playRandomSoundEffectForCategory(prefix + ".eat");
                    item.setPanningEnabled(false);
                    if (isEatenUp(item)) {
                        for (auto const& each : { m_leftSpot, m_rightSpot, m_topSpot })
                            if (each && each->cookie().get() == &item)
                                item.moveToView(each->plate());
                        sounds().playRandomSoundEffectForCategory(prefix + ".happy");
                    }
                }
                auto const frame = item.assetIndex() * 6 + item.currentAnimationStage();
                item.setImage(frame >= 0 && frame <= std::numeric_limits<std::int32_t>::max()
                        ? catalogue().animationImageFromAccessory(AccessoryTypeCookie, std::int32_t(frame))
                        : nullptr);
            }
        }

        auto* cup = dynamic_cast<Cup*>(&item);
        if (type != AccessoryTypeCup || !cup || cup->animation() == CupAnimationTippedOver)
            return;
        if (cup->contentLevel() > 0.4) {
            triggerPossibleAccident(mat);
            m_dynamicSpillProbability = float(double(m_dynamicSpillProbability) + 0.05);
        }
        if (cup->isEmpty() && cup->animation() == CupAnimationUpright && willShowSpeachBubble() && mat)
            mat->showSpeachBubbleForPotInView(view());
        if (cup->animation() == CupAnimationTippedOver)
            return;
        if (!cup->isEmpty()) {
            auto const* place = cup == (m_leftSpot ? m_leftSpot->cup().get() : nullptr) ? "leftSpot.drink"
                : cup == (m_rightSpot ? m_rightSpot->cup().get() : nullptr)             ? "rightSpot.drink"
                                                                                         : "topSpot.drink";
            sounds().playRandomSoundEffectForCategory(place);
        }
        cup->setContentLevel(cup->contentLevel() - 0.34);
    };

    switch (state) {
    case GameStateTableCloth:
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
        serve(*accessory);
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
    return m_currentGameState != GameStateWashing || mode == AccessoryModeTable;
}

void ZorbelViewController::accessoryWasTapped(std::shared_ptr<Accessory> const&, ui::TapGestureRecognizer&) {}

// --- Choosing and dropping ---

std::int64_t ZorbelViewController::randomCookiePlateAssetIndex()
{
    std::array<std::shared_ptr<CookiePlate>, 3> const plates { m_leftPlate, m_middlePlate, m_rightPlate };
    auto const start = core::RandomSource::shared().next() % 3;
    for (std::uint32_t i = 0; i < 3; ++i)
        if (auto const& plate = plates[(start + i) % 3]; plate && !plate->isEmpty())
            return plate->assetIndex();
    return -1;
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

void ZorbelViewController::tableClothDidPan(std::shared_ptr<Accessory> const& cloth, ui::PanGestureRecognizer& pan)
{
    auto const scene = view();
    switch (pan.state()) {
    case State::Began:
        if (!m_modalDragAccessory.lock()) {
            m_modalDragAccessory = cloth;
            cloth->setImage(picture("tableCloths.lifted", cloth->assetIndex()));
        }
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
        if (clothIsOverTray(*cloth, m_accessoryMenu)) {
            if (m_tableClothHint)
                m_tableClothHint->setAlpha(0);
            cloth->moveToView(m_accessoryMenu);
            cloth->setImage(picture("tableCloths.menu", cloth->assetIndex()));
            ui::View::animate(kSlideBack, [&] { cloth->setCenter(cloth->menuPosition()); });
            m_modalDragAccessory.reset();
            break;
        }
        {
            auto const design = cloth->assetIndex();
            auto const tiles = catalogue().accessoryAssetsOfType(AccessoryTypeTableCloth, AccessoryModeTable);
            auto const tile = design >= 0 && std::uint64_t(design) < tiles.size() ? tiles[std::size_t(design)] : nullptr;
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

            std::weak_ptr<ZorbelViewController> weakSelf = sharedAs<ZorbelViewController>();
            ui::View::beginAnimations({}, cloth);
            ui::View::setAnimationDuration(kClothSettle);
            ui::View::setAnimationDidStopCallback([weakSelf](std::string const&, bool finished, std::shared_ptr<core::Object> const& context) {
                auto self = weakSelf.lock();
                if (auto settled = std::dynamic_pointer_cast<Accessory>(context); self && !self->m_tornDown && settled)
                    self->tableClothCenterAnimationDidStop(finished, settled);
            });
            if (m_tableClothHint)
                cloth->setCenter(m_tableClothHint->center());
            ui::View::commitAnimations();
        }
        break;
    default:
        break;
    }
}

void ZorbelViewController::tableClothCenterAnimationDidStop(bool, std::shared_ptr<Accessory> const& cloth)
{
    std::weak_ptr<ZorbelViewController> weakSelf = sharedAs<ZorbelViewController>();
    ui::View::beginAnimations({}, cloth);
    ui::View::setAnimationDuration(kClothSettle);
    ui::View::setAnimationDidStopCallback([weakSelf](std::string const&, bool finished, std::shared_ptr<core::Object> const& context) {
        auto self = weakSelf.lock();
        if (auto faded = std::dynamic_pointer_cast<Accessory>(context); self && !self->m_tornDown && faded)
            self->tableClothFadeAnimationDidStop(finished, faded);
    });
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

void ZorbelViewController::placeableAccessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan)
{
    auto protector = sharedAs<ZorbelViewController>();
    auto const scene = view();
    auto const state = pan.state();
    auto const type = accessory->type();
    auto const step = pan.translationInView(accessory->superview().get());

    if (state == State::Began) {
        if (auto mat = std::dynamic_pointer_cast<PlaceMat>(accessory->superview())) {
            if (type == AccessoryTypeCookie) {
                for (auto* choice : { &m_cookieChoice1, &m_cookieChoice2, &m_cookieChoice3 })
                    if (*choice == accessory->assetIndex()) {
                        *choice = 0;
                        break;
                    }
            }
            if (!isEatenUp(*accessory)) {
                mat->removeAccessory(*accessory);
                std::erase(m_piecesOnTable, accessory);
            }
        }
        if (!isEatenUp(*accessory))
            accessory->moveToView(scene);
    }

    if (state == State::Began || state == State::Changed) {
        // The centre keeps 20 points inside the scene's edges: the left and top edges of that
        // rectangle count as inside, the right and bottom as outside. A refused step is lost.
        auto const proposed = accessory->center() + step;
        if (scene->bounds().insetBy(kDragInset, kDragInset).contains(proposed))
            accessory->setCenter(proposed);
        pan.setTranslation({}, accessory->superview().get());
        return;
    }

    if (state != State::Ended && state != State::Cancelled)
        return;

    postHints(kHideHintsNotification, accessory);
    for (auto const& mat : placeMatsOverlappingAccessory(*accessory)) {
        bool replace = mat->isAskingForMore(type);
        if (!replace && type == AccessoryTypeCookie) {
            auto const present = mat->cookie();
            replace = !present || isEatenUp(*present);
        }
        if (replace) {
            // A cookie for this guest: the eaten one (if any) leaves the table.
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
            if (m_currentGameState != GameStateCookies)
                accessory->setPanningEnabled(false);
            return;
        }
        if (!mat->accessoryIsPlaced(type)) {
            mat->placeAccessory(accessory);
            if ((m_currentGameState == GameStatePlates || m_currentGameState == GameStateCups) && m_accessoryMenu)
                m_accessoryMenu->checkActiveAccessories();
            if (type == AccessoryTypeCup) {
                accessory->setImage(picture("cups.table", accessory->assetIndex()));
                if (auto const& liquid = accessory->liquidImageView())
                    liquid->setHidden(false);
                if (auto const& front = accessory->frontImageView())
                    front->setHidden(false);
            }
            if (std::find(m_piecesOnTable.begin(), m_piecesOnTable.end(), accessory) == m_piecesOnTable.end())
                m_piecesOnTable.push_back(accessory);
            return;
        }
    }

    // No mat took it: it slides back home. The home is chosen now and travels with the animation.
    auto const home = slideBackHome(*accessory, m_accessoryMenu);
    if (!home)
        return;
    bool const toTray = home == m_accessoryMenu;
    // It takes no touches until it has arrived.
    accessory->setUserInteractionEnabled(false);
    std::weak_ptr<ZorbelViewController> weakSelf = protector;
    std::weak_ptr<ui::View> weakHome = home;
    ui::View::beginAnimations({}, accessory);
    ui::View::setAnimationDuration(kSlideBack);
    ui::View::setAnimationDidStopCallback([weakSelf, weakHome](std::string const&, bool finished, std::shared_ptr<core::Object> const& context) {
        auto item = std::dynamic_pointer_cast<Accessory>(context);
        if (!item)
            return;
        item->setUserInteractionEnabled(true);
        auto self = weakSelf.lock();
        if (!self || self->m_tornDown)
            return;
        // A home that has left the scene by now takes nothing: the piece stays where it is.
        auto const stillHome = weakHome.lock();
        bool const homeIsThere = stillHome && self->isViewLoaded() && stillHome->isDescendantOf(*self->view())
            && stillHome == slideBackHome(*item, self->m_accessoryMenu);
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
    auto const home = slideBackHome(*accessory, m_accessoryMenu);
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
