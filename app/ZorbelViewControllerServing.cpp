// The play scene's serving and washing loops: the per-frame pouring from the two pots, the guests'
// request timer, spills and the tissue request that follows, dragging a pot, the dish bowl's arrival
// and departure, and washing up by tilting the device or dragging the pieces into the bowl.
//
// Chance draws are (random mod 1000) / 1000 in double precision against a single-precision threshold
// widened to double, so 0.025f lets 0/1000 to 25/1000 through and 0.2f lets 0/1000 to 200/1000
// through; the order and count of draws is part of the behaviour.

#include "ZorbelViewController.h"

#include "table/Accessory.h"
#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/DishBowl.h"
#include "table/Light.h"
#include "table/PlaceMat.h"
#include "table/Pot.h"
#include "table/Radio.h"
#include "table/SpeachBubble.h"
#include "table/TissueDispenser.h"

#include "catalogue/DeviceScale.h"
#include "catalogue/GameAssetManager.h"
#include "catalogue/QMSoundManager.h"

#include "core/RandomSource.h"
#include "core/RunLoop.h"
#include "ui/Image.h"
#include "ui/PanGestureRecognizer.h"

#include <algorithm>
#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

using State = ui::GestureRecognizerState;

constexpr double kPourStep = 0.005;
constexpr float kRequestChance = 0.025f;
constexpr double kSpillChanceGrowthOnRetry = 1.1;
constexpr core::Duration kTissueRequestDelay = 5s;
constexpr core::Duration kClearTable = 1s;
constexpr double kGravityDamping = 0.9;
// The tilt keeps pieces this far inside the screen's edges.
constexpr double kTiltInsetX = 70;
constexpr double kTiltInsetY = 100;
// A piece sliding or dragged down this far into the bowl's reach is washed.
constexpr double kWashReach = 100;
// Where the bowl's arrival sends the pieces that leave the table (canvas points, scaled across).
constexpr double kPotAwayRight = 1068;
constexpr double kPotAwayLeft = -300;
constexpr double kCanvasMiddle = 384;
constexpr double kPlatesAwayBelow = 300;
constexpr double kRadioAwayGap = 10;
constexpr double kDispenserAwayDrop = 420;

bool chanceDraw(float threshold)
{
    double const r = double(core::RandomSource::shared().next() % 1000) / 1000.0;
    return r < double(threshold);
}

bool isTippedOver(std::shared_ptr<Cup> const& cup)
{
    return cup && cup->animation() == CupAnimationTippedOver;
}

void moveFrameOrigin(ui::View& view, double x, double y)
{
    auto frame = view.frame();
    frame.origin = { x, y };
    view.setFrame(frame);
}

std::shared_ptr<ui::Image const> spillPicture(std::int64_t design)
{
    if (design < 0 || design > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    return GameAssetManager::sharedAssetManager().imageForTypeAndMode("cups.spill", std::int32_t(design));
}

ui::Point clamped(ui::Point point, ui::Rect const& rect)
{
    return { std::clamp(point.x, rect.minX(), std::max(rect.minX(), rect.maxX())),
        std::clamp(point.y, rect.minY(), std::max(rect.minY(), rect.maxY())) };
}

} // namespace

// --- Pouring ---

void ZorbelViewController::displayLinkUpdate()
{
    auto protector = sharedAs<ZorbelViewController>();
    for (auto const& pot : { m_teaPot, m_lemonadePot }) {
        if (!pot)
            continue;
        if (!pot->tracking()) {
            pot->setMode(AccessoryModeTable);
            continue;
        }
        checkPotCollision(*pot);
        auto const cup = pot->fillingCup();
        if (!cup) {
            pot->setMode(AccessoryModeLifted);
            continue;
        }
        if (isTippedOver(cup) || cup->contentLevel() >= 1.0)
            continue;
        double const next = cup->contentLevel() + kPourStep;
        auto const design = cup->assetIndex();
        if (pot == m_teaPot) {
            cup->startAnimatingSmoke(1);
            pot->setMode(AccessoryModePouring);
            if (next >= 1.0)
                cup->startAnimatingSmoke(0);
            cup->setLiquidType(LiquidTypeTea);
            if (auto const& spill = cup->spill())
                spill->setImage(spillPicture(std::min<std::int64_t>(design, 1)));
            cup->setContentLevel(next, false);
        } else {
            pot->setMode(AccessoryModePouring);
            cup->setLiquidType(LiquidTypeLemonade);
            cup->setContentLevel(next, false);
            if (auto const& spill = cup->spill())
                spill->setImage(spillPicture(std::max<std::int64_t>(design, 2)));
        }
        if (cup->contentLevel() == 1.0) {
            pot->setFillingCup(nullptr);
            pot->setMode(AccessoryModeLifted);
        }
    }
}

void ZorbelViewController::checkPotCollision(Pot& pot)
{
    auto const sceneView = view();
    // The spout and the openings are points of the tablet's pictures; a phone's are drawn smaller.
    double const pictureScale = DeviceScale::pictureScale();
    auto const spout = pot.convertPointToView(pot.pourPoint() * pictureScale, sceneView.get());
    auto& catalogue = GameAssetManager::sharedAssetManager();
    for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot }) {
        auto const cup = mat ? mat->cup() : nullptr;
        if (!cup)
            continue;
        auto const circle = catalogue.pourCircleForCup(cup->assetIndex());
        auto const centre = cup->convertPointToView(ui::Point { circle.x, circle.y } * pictureScale, sceneView.get());
        double const dx = spout.x - centre.x;
        double const dy = spout.y - centre.y;
        double const radius = circle.radius * pictureScale;
        if (dx * dx + dy * dy <= radius * radius) {
            pot.setFillingCup(cup);
            if (auto const& bubble = mat->speachBubble())
                bubble->setHidden(true);
            return;
        }
    }
    pot.setFillingCup(nullptr);
}

void ZorbelViewController::potAccessoryDidPan(std::shared_ptr<Accessory> const& pot, ui::PanGestureRecognizer& pan)
{
    if (pan.state() != State::Began && pan.state() != State::Changed)
        return;
    auto const parent = pot->superview();
    auto const size = pot->bounds().size;
    // At most a quarter of the pot may leave the screen.
    auto const room = view()->bounds().insetBy(size.width / 4, size.height / 4);
    pot->setCenter(clamped(pot->center() + pan.translationInView(parent.get()), room));
    pan.setTranslation({}, parent.get());
}

// --- Requests and spills ---

void ZorbelViewController::tic()
{
    if (m_currentGameState == GameStateWashing)
        return;
    auto const mats = { m_leftSpot, m_rightSpot, m_topSpot };
    for (auto const& mat : mats)
        if (!mat || !mat->accessoryIsPlaced(AccessoryTypeCookie))
            return;
    if (!willShowSpeachBubble())
        return;
    auto protector = sharedAs<ZorbelViewController>();
    for (auto const& mat : mats) {
        if (isTippedOver(mat->cup()) || mat->isAskingForMoreOfAnything())
            continue;
        if (chanceDraw(kRequestChance)) {
            auto const wanted = randomCookiePlateAssetIndex();
            if (wanted != -1)
                mat->showSpeachBubbleForCookie(wanted, view());
        } else if (chanceDraw(kRequestChance)) {
            mat->showSpeachBubbleForPotInView(view());
        }
    }
}

void ZorbelViewController::triggerPossibleAccident(std::shared_ptr<PlaceMat> const& mat)
{
    if (!mat)
        return;
    // At most one cup lies spilled at a time.
    for (auto const& each : { m_leftSpot, m_rightSpot, m_topSpot })
        if (each && isTippedOver(each->cup()))
            return;
    auto const cup = mat->cup();
    bool spills = chanceDraw(m_dynamicSpillProbability);
    if (!spills) {
        // The wobbly design gets a second, slightly better chance.
        auto const retry = float(double(m_dynamicSpillProbability) * kSpillChanceGrowthOnRetry);
        spills = chanceDraw(retry) && cup && cup->assetIndex() == 3;
    }
    if (!spills || !cup || mat->isAskingForMoreOfAnything())
        return;
    cup->setAnimation(CupAnimationTippedOver);
    std::weak_ptr<PlaceMat> weakMat = mat;
    core::RunLoop::main().afterWeak<ZorbelViewController>(kTissueRequestDelay, weakAs<ZorbelViewController>(), [weakMat](ZorbelViewController& scene) {
        if (!scene.m_tornDown)
            scene.showTissueDispenserBubbleForPlaceMat(weakMat.lock());
    });
    m_dynamicSpillProbability = 0;
}

void ZorbelViewController::showTissueDispenserBubbleForPlaceMat(std::shared_ptr<PlaceMat> const& mat)
{
    if (mat && isTippedOver(mat->cup()))
        mat->showSpeachBubbleForTissueDispenserInView(view());
}

// --- The dish bowl ---

void ZorbelViewController::dishBowlWillAppear(std::shared_ptr<DishBowl> const&)
{
    auto protector = sharedAs<ZorbelViewController>();
    auto const mats = { m_topSpot, m_leftSpot, m_rightSpot };
    for (auto const& mat : mats)
        if (mat && mat->speachBubble())
            mat->speachBubble()->setEnabled(false);
    for (auto const& mat : mats)
        if (auto cookie = mat ? mat->cookie() : nullptr)
            cookie->prepareCookieForDish();
    // The crumbs lying on the guests' plates go into the bowl with them and take no touches.
    for (auto const& mat : mats)
        if (auto plate = mat ? mat->plate() : nullptr)
            for (auto const& child : std::vector(plate->subviews()))
                if (std::dynamic_pointer_cast<Accessory>(child))
                    child->setUserInteractionEnabled(false);

    double const sx = DeviceScale::scale().x;
    // The dispenser goes to one place below its serving place, however often this is asked: out of
    // sight also on a phone, whose screen reaches further below the scaled canvas.
    if (m_dispenser && !m_dispenserAwayY)
        m_dispenserAwayY = std::max(m_dispenser->frame().origin.y + kDispenserAwayDrop * sx, view()->bounds().maxY());
    // A pot still in a finger leaves with the others at once: it pans no more, so it neither stays
    // on the table through the washing-up nor lies over the pieces on their way into the bowl.
    for (auto const& pot : { m_teaPot, m_lemonadePot })
        if (pot)
            pot->setPanningEnabled(false);
    ui::View::animate(kClearTable, [&] {
        for (auto const& pot : { m_teaPot, m_lemonadePot }) {
            if (!pot)
                continue;
            auto const origin = pot->frame().origin;
            moveFrameOrigin(*pot, origin.x > kCanvasMiddle * sx ? kPotAwayRight : kPotAwayLeft, origin.y);
        }
        for (auto const& plate : { m_leftPlate, m_middlePlate, m_rightPlate })
            if (plate)
                moveFrameOrigin(*plate, plate->frame().origin.x, sx * DeviceScale::kCanvasHeight + kPlatesAwayBelow);
        if (m_radio)
            moveFrameOrigin(*m_radio, sx * DeviceScale::kCanvasWidth + m_radio->frame().width() + kRadioAwayGap, kRadioAwayGap);
        for (auto const& light : { m_light1, m_light2, m_light3 })
            if (light)
                light->setAlpha(0);
        if (m_dispenser && m_dispenserAwayY)
            moveFrameOrigin(*m_dispenser, m_dispenser->frame().origin.x, *m_dispenserAwayY);
        for (auto const& mat : mats) {
            auto const cup = mat ? mat->cup() : nullptr;
            if (isTippedOver(cup) && cup->spill())
                cup->spill()->setAlpha(0);
        }
    });
    if (m_radio)
        m_radio->stopMusic();
}

void ZorbelViewController::dishBowlDidAppear(std::shared_ptr<DishBowl> const& bowl)
{
    auto protector = sharedAs<ZorbelViewController>();
    for (auto const& piece : std::vector(m_piecesOnTable)) {
        if (!piece)
            continue;
        if (auto mat = std::dynamic_pointer_cast<PlaceMat>(piece->superview()))
            mat->removeAccessory(*piece);
        // A cup that tipped over and was never wiped is locked; it is washed like any other.
        if (auto cup = std::dynamic_pointer_cast<Cup>(piece); isTippedOver(cup))
            cup->setPanningEnabled(true);
        piece->moveToView(bowl);
    }
    setCurrentGameState(GameStateWashing);
}

void ZorbelViewController::dishBowlWillDisappear(std::shared_ptr<DishBowl> const& bowl)
{
    auto& sounds = QMSoundManager::sharedSoundManager();
    if (bowl && !sounds.isPlayingSoundEffectWithContext(bowl->soundContext()))
        sounds.playSoundEffect("applause.caf", bowl->soundContext());
}

void ZorbelViewController::dishBowlDidDisappear(std::shared_ptr<DishBowl> const&)
{
    auto protector = sharedAs<ZorbelViewController>();
    m_askTimer.cancel();
    setCurrentGameState(GameStateGameOver);
}

// --- Washing up ---

void ZorbelViewController::accelerometerDidAccelerate(double x, double y, double)
{
    if (m_currentGameState != GameStateWashing || !m_dishBowl)
        return;
    auto protector = sharedAs<ZorbelViewController>();
    m_gravity.x = (m_gravity.x + x * std::abs(x)) * kGravityDamping;
    m_gravity.y = (m_gravity.y + y * std::abs(y)) * kGravityDamping;

    auto const bowl = m_dishBowl;
    auto const room = view()->convertRectToView(view()->bounds().insetBy(kTiltInsetX, kTiltInsetY), bowl.get());
    bool held = false;
    for (auto const& piece : std::vector(m_piecesOnTable)) {
        if (!piece)
            continue;
        if (piece->tracking()) {
            bowl->animateBubbles();
            held = true;
            continue;
        }
        piece->updateWithGravity(m_gravity, room);
        if (piece->superview() == bowl && piece->frame().intersects(bowl->bounds().offsetBy(0, kWashReach)))
            washAccessory(piece);
    }

    if (held == m_isTrackingAccessory)
        return;
    m_isTrackingAccessory = held;
    auto& sounds = QMSoundManager::sharedSoundManager();
    if (held && !sounds.isPlayingSoundEffectWithContext(m_soundContext))
        sounds.playSoundEffect("bubbles.caf", true, m_soundContext);
    else if (!held)
        sounds.stopSoundEffect(m_soundContext);
}

void ZorbelViewController::dishableAccessoryDidPan(std::shared_ptr<Accessory> const& piece, ui::PanGestureRecognizer& pan)
{
    // Only the pieces still to be washed go into the bowl (not a pot held since serving).
    if (!m_dishBowl || std::find(m_piecesOnTable.begin(), m_piecesOnTable.end(), piece) == m_piecesOnTable.end())
        return;
    auto protector = sharedAs<ZorbelViewController>();
    auto const bowl = m_dishBowl;
    auto const state = pan.state();
    if (state == State::Began) {
        if (auto mat = std::dynamic_pointer_cast<PlaceMat>(piece->superview()))
            mat->removeAccessory(*piece);
        piece->moveToView(bowl);
    }
    if (state == State::Began || state == State::Changed) {
        auto const parent = piece->superview();
        auto const sceneView = view();
        auto const proposed = piece->center() + pan.translationInView(parent.get());
        auto const size = piece->bounds().size;
        // The piece stays wholly on the screen.
        auto const room = sceneView->bounds().insetBy(size.width / 2, size.height / 2);
        auto const onScreen = clamped(parent ? parent->convertPointToView(proposed, sceneView.get()) : proposed, room);
        piece->setCenter(parent ? sceneView->convertPointToView(onScreen, parent.get()) : onScreen);
        pan.setTranslation({}, parent.get());
        if (piece->superview() == bowl && piece->frame().intersects(bowl->bounds().offsetBy(0, kWashReach)))
            washAccessory(piece);
        return;
    }
    if (state == State::Ended && piece->superview() == bowl && piece->frame().intersects(bowl->bounds()))
        washAccessory(piece);
}

void ZorbelViewController::washAccessory(std::shared_ptr<Accessory> const& piece)
{
    m_dishBowl->washAccessory(piece);
    std::erase(m_piecesOnTable, piece);
    updateGameState();
}
