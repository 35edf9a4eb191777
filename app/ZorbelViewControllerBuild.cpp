// The play scene's build, which runs each time the scene is about to appear, and the serving set-up,
// which brings the pots, the serving plates, the dispenser and the radio onto the table when the
// guests are seated.
//
// The build is written for a fresh scene (a restart replaces the scene): it makes the candles, the
// radio and the pots, and scales the places laid out in the interface file to this screen.

#include "ZorbelViewController.h"

#include "SceneLayout.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/DishBowl.h"
#include "table/Light.h"
#include "table/PlaceMat.h"
#include "table/Pot.h"
#include "table/Radio.h"
#include "table/TableClothView.h"
#include "table/TissueDispenser.h"

#include "catalogue/DeviceScale.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"

#include "core/RunLoop.h"

#include <algorithm>
#include <numbers>

namespace {

// Where the game-over layer waits: it covers the scene but neither dims it nor shows.
ui::Color const kUndimmed = ui::Color::rgba(0, 0, 0, 0);
// The spill chance of a sip at the start of every party.
constexpr float kFirstSpillProbability = 0.2f;

void moveOrigin(ui::View& view, double x, double y)
{
    auto frame = view.frame();
    frame.origin = { x, y };
    view.setFrame(frame);
}

// A piece that the interface file frames at the tablet's size shrinks about its centre to the size
// of this screen's pictures; the children the file gives it follow by their resizing rules.
void shrinkToPictureSize(ui::View& view)
{
    double const factor = DeviceScale::pictureScale();
    if (factor == 1)
        return;
    auto const centre = view.center();
    auto const bounds = view.bounds();
    view.setBounds({ bounds.origin, bounds.size * factor });
    view.setCenter(centre);
}

} // namespace

// --- The scene build ---

void ZorbelViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    addGameOverLayer();
    attachInstructionsTap();
    layOutPlaces();
    placeCandles();
    placeRadio();
    prepareClothHint();
    listenToTrayAndBowl();
    fitDishBowl();
    spreadTableCloth();
    placePots();
    startAskTimer();
    hideServingPieces();
    m_dynamicSpillProbability = kFirstSpillProbability;
    // Over the candles, the radio and the pots the build has just added.
    if (auto const sceneView = view(); m_gameOverView && m_gameOverView->superview() == sceneView)
        sceneView->bringSubviewToFront(*m_gameOverView);
    startBackgroundSetup();
    startParty();
    skipInstructionsWhenSeenOften();
}

void ZorbelViewController::addGameOverLayer()
{
    if (!m_gameOverView)
        return;
    m_gameOverView->setHidden(true);
    m_gameOverView->layer().setBackgroundColor(kUndimmed);
    m_gameOverView->setFrame(view()->bounds());
    view()->addSubview(m_gameOverView);
}

void ZorbelViewController::attachInstructionsTap()
{
    if (!m_instructionsView)
        return;
    if (m_instructionsTap)
        m_instructionsView->removeGestureRecognizer(*m_instructionsTap);
    // The overlay holds its tap handler; the handler must not keep the scene alive.
    std::weak_ptr<ZorbelViewController> const self = weakAs<ZorbelViewController>();
    m_instructionsTap = ui::TapGestureRecognizer::make([self](ui::TapGestureRecognizer&) {
        if (auto scene = self.lock())
            scene->instructionsViewTapped();
    });
    m_instructionsView->addGestureRecognizer(m_instructionsTap);
}

void ZorbelViewController::layOutPlaces()
{
    // Each guest's pieces face the guest, who sits on the mat's own side of the table.
    struct Place {
        std::shared_ptr<PlaceMat> const& mat;
        double angle;
        PlaceMatDirection direction;
    };
    for (auto const& place : { Place { m_leftSpot, std::numbers::pi / 2, PlaceMatDirectionLeft },
             Place { m_rightSpot, -std::numbers::pi / 2, PlaceMatDirectionRight }, Place { m_topSpot, std::numbers::pi, PlaceMatDirectionTop } }) {
        if (!place.mat)
            continue;
        // A phone's mats are drawn smaller; the pieces keep their parts of the mat.
        shrinkToPictureSize(*place.mat);
        place.mat->setSpotScale(DeviceScale::pictureScale());
        place.mat->setAccessoryTransform(ui::AffineTransform::makeRotation(place.angle));
        place.mat->setDirection(place.direction);
    }
    for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot })
        if (mat)
            mat->setCenter(DeviceScale::centerPoint(*mat));
}

void ZorbelViewController::placeCandles()
{
    auto const sceneView = view();
    std::shared_ptr<Light>* slots[] = { &m_light1, &m_light2, &m_light3 };
    for (std::size_t i = 0; i < 3; ++i) {
        auto light = Light::make(SceneLayout::kCandleCentres[i]);
        light->setCenter(DeviceScale::centerPoint(*light));
        // On the table: below the place mats and everything laid on them.
        if (m_leftSpot && m_leftSpot->superview() == sceneView)
            sceneView->insertSubviewBelow(light, *m_leftSpot);
        else
            sceneView->addSubview(light);
        *slots[i] = light;

        // The candle takes no touches itself: an invisible button over it lights it and puts it out.
        auto const c = light->center();
        auto constexpr side = SceneLayout::kCandleButtonSide;
        auto button = ui::Button::make({ c.x - side / 2, c.y - side / 2, side, side });
        std::weak_ptr<Light> weakLight = light;
        button->addAction(ui::ControlEvent::TouchUpInside, [weakLight](ui::Button&) {
            if (auto candle = weakLight.lock())
                candle->toggleLight();
        });
        sceneView->addSubview(button);
    }
}

void ZorbelViewController::placeRadio()
{
    m_radio = Radio::make("radio.png");
    view()->addSubview(m_radio);
    // It waits just off the screen's right edge until serving begins, its margins scaled like every
    // place (on a phone its picture is smaller, so only the margin scales: the whole radio stays out).
    auto const size = m_radio->frame().size;
    double const factor = DeviceScale::scale().x;
    m_radio->setCenter({ view()->bounds().width() + size.width / 2 + SceneLayout::kRadioMargin * factor,
        size.height / 2 + SceneLayout::kRadioMargin * factor });
}

void ZorbelViewController::prepareClothHint()
{
    if (!m_tableClothHint)
        return;
    // Unseen until a cloth is lifted; centred across so that the dropped cloth lands in the middle.
    m_tableClothHint->setAlpha(0);
    m_tableClothHint->setImage(ui::Image::named("duk_skugga.png"));
    // On a phone the patch is drawn smaller and its height is scaled like every other place on the
    // table, so that it lies on the table's middle rather than below it.
    shrinkToPictureSize(*m_tableClothHint);
    m_tableClothHint->setCenter({ view()->bounds().width() / 2, m_tableClothHint->center().y * DeviceScale::pictureScale() });
}

void ZorbelViewController::listenToTrayAndBowl()
{
    // The tray's pieces are made later, at each filling: they get the scene as their delegate then.
    auto const self = weakAs<ZorbelViewController>();
    if (m_accessoryMenu) {
        m_accessoryMenu->setDelegate(self);
        m_accessoryMenu->setAccessoryDelegate(self);
    }
    if (m_dishBowl)
        m_dishBowl->setDelegate(self);
}

void ZorbelViewController::fitDishBowl()
{
    if (!m_dishBowl || DeviceScale::pictureScale() == 1)
        return;
    // A phone's bowl is drawn smaller; it keeps its place across the table (scaled like every centre)
    // and its gap to the screen's bottom edge, so that its slide away still takes it out of sight.
    auto const centre = m_dishBowl->center();
    double const bottomGap = DeviceScale::kCanvasHeight - (centre.y + m_dishBowl->bounds().height() / 2);
    shrinkToPictureSize(*m_dishBowl);
    double const height = m_dishBowl->bounds().height();
    m_dishBowl->setCenter({ centre.x * DeviceScale::scale().x, view()->bounds().height() - bottomGap - height / 2 });
}

void ZorbelViewController::spreadTableCloth()
{
    if (!m_tableCloth)
        return;
    // Scaled by the width's factor in both directions, like every other place, under a vignette. A
    // phone's table (the table picture's view) fills the whole screen, so its cloth does too.
    auto const bounds = view()->bounds();
    m_tableCloth->setBackgroundColor(ui::Color::clear());
    auto const factor = DeviceScale::pictureScale() == 1 ? DeviceScale::scale().x : 1;
    m_tableCloth->setFrame({ bounds.origin.x, bounds.origin.y, bounds.width() * factor, bounds.height() * factor });
    m_tableCloth->setAutoresizingMask(ui::FlexibleHeight);
    m_tableCloth->setTransform(ui::AffineTransform::identity());
    auto vignette = ui::ImageView::make(ui::Image::named("vinjettering.png"));
    vignette->setFrame(m_tableCloth->bounds());
    vignette->setAutoresizingMask(m_tableCloth->autoresizingMask());
    m_tableCloth->addSubview(vignette);
}

void ZorbelViewController::placePots()
{
    auto const sceneView = view();
    auto makePot = [&](std::int32_t type) {
        auto pot = Pot::make();
        pot->setDelegate(weakAs<ZorbelViewController>());
        pot->setPotType(type);
        sceneView->addSubview(pot);
        return pot;
    };
    // Hidden off the table's sides until serving begins.
    m_teaPot = makePot(0);
    moveOrigin(*m_teaPot, SceneLayout::kTeaPotWaitingOrigin.x, SceneLayout::kTeaPotWaitingOrigin.y);
    m_teaPot->setHidden(true);
    m_lemonadePot = makePot(1);
    moveOrigin(*m_lemonadePot, SceneLayout::kLemonadePotWaitingRight - m_lemonadePot->frame().width(), SceneLayout::kLemonadePotWaitingY);
    m_lemonadePot->setHidden(true);
}

void ZorbelViewController::startAskTimer()
{
    // The guests' requests come from this timer.
    m_askTimer = core::RunLoop::main().every(SceneTiming::kAskInterval, whileHere([](ZorbelViewController& scene) {
        ++scene.m_ticCount;
        scene.tic();
    }));
}

void ZorbelViewController::hideServingPieces()
{
    // The serving plates and the dispenser are in the interface file from the start; they show only
    // when serving begins.
    for (auto const& plate : { m_leftPlate, m_middlePlate, m_rightPlate }) {
        if (!plate)
            continue;
        plate->setAlpha(0);
        shrinkToPictureSize(*plate);
        plate->scaleCookiePlaces(DeviceScale::pictureScale());
    }
    if (m_dispenser) {
        m_dispenser->setAlpha(0);
        shrinkToPictureSize(*m_dispenser);
        m_dispenser->setCenter(DeviceScale::centerPoint(*m_dispenser));
    }
}

void ZorbelViewController::startBackgroundSetup()
{
    joinBackgroundSetup();
    if (!m_accessoryMenu)
        return;
    // The cup stage's pictures load ahead of it, off the main thread, so that the tray fills without
    // a pause. The job only reads pictures into the shared cache and touches no view. The scene outlives it:
    // it joins the job before it goes and before its tray outlet changes.
    m_backgroundSetup = std::thread([this] { backgroundSetup(); });
}

void ZorbelViewController::backgroundSetup()
{
    if (m_accessoryMenu)
        m_accessoryMenu->preloadGraphicsForGameState(GameStateCups);
}

void ZorbelViewController::joinBackgroundSetup()
{
    if (m_backgroundSetup.joinable())
        m_backgroundSetup.join();
}

void ZorbelViewController::startParty()
{
    // The cloth shrinks away silently (the chosen one grows back with a sound), the party starts at
    // the cloth stage, and the tray is filled out of sight: it slides in once the scene is on screen.
    setTableClothHidden(true, false);
    setCurrentGameState(GameStateTableCloth);
    if (m_accessoryMenu) {
        m_accessoryMenu->setHidden(true, false);
        m_accessoryMenu->populateForGameState(m_currentGameState);
    }
}

// --- The serving set-up ---

void ZorbelViewController::servingSetUp()
{
    fillServingPlates();
    highlightLaidPieces();
    moveServingPiecesIn();
    // The music starts with serving.
    if (m_radio)
        m_radio->setRandomChannel();
}

void ZorbelViewController::fillServingPlates()
{
    // The serving plates offer the cookies the guests chose while the table was laid.
    if (m_leftPlate)
        m_leftPlate->setAssetIndex(m_cookieChoice1);
    if (m_rightPlate)
        m_rightPlate->setAssetIndex(m_cookieChoice2);
    if (m_middlePlate)
        m_middlePlate->setAssetIndex(m_cookieChoice3);
    ui::View::animate(SceneTiming::kPlatesFadeIn, [&] {
        for (auto const& plate : { m_leftPlate, m_middlePlate, m_rightPlate })
            if (plate)
                plate->setAlpha(1.0);
    });
}

void ZorbelViewController::highlightLaidPieces()
{
    // The laid cups and cookies pulse: they are what the child touches to let a guest eat and drink.
    for (auto const& mat : { m_topSpot, m_leftSpot, m_rightSpot }) {
        if (!mat)
            continue;
        if (auto cup = mat->cup())
            cup->showHighlight();
        if (auto cookie = mat->cookie())
            cookie->showHighlight();
    }
}

void ZorbelViewController::moveServingPiecesIn()
{
    // The plates start below the canvas and the pots off its sides; all of them come in together.
    for (auto const& plate : { m_leftPlate, m_middlePlate, m_rightPlate })
        if (plate)
            moveOrigin(*plate, plate->frame().origin.x, SceneLayout::kServingPlateWaitingY);
    for (auto const& pot : { m_teaPot, m_lemonadePot })
        if (pot)
            pot->setHidden(false);
    auto const factor = DeviceScale::scale().x;
    ui::View::animate(SceneTiming::kServingMoveIn, [&] {
        for (auto const& pot : { m_teaPot, m_lemonadePot }) {
            if (!pot)
                continue;
            auto const origin = pot->frame().origin;
            moveOrigin(*pot, origin.x + (origin.x > SceneLayout::kCanvasMiddleX ? -SceneLayout::kPotStepLeft : SceneLayout::kPotStepRight), origin.y);
            pot->setCenter(DeviceScale::centerPoint(*pot));
        }
        if (m_dispenser) {
            m_dispenser->setAlpha(1.0);
            auto const origin = m_dispenser->frame().origin;
            moveOrigin(*m_dispenser, origin.x, origin.y - SceneLayout::kDispenserRise * factor);
        }
        for (auto const& plate : { m_leftPlate, m_rightPlate, m_middlePlate }) {
            if (!plate)
                continue;
            moveOrigin(*plate, plate->frame().origin.x, DeviceScale::kCanvasHeight - plate->frame().height() - SceneLayout::kServingPlateBottomGap);
            plate->setCenter(DeviceScale::centerPoint(*plate));
        }
        if (m_radio) {
            // In the canvas's points: a phone's radio is drawn smaller, and the centre scaling would
            // otherwise push its far corner past the screen's top and right edges.
            auto const size = m_radio->frame().size * (1 / DeviceScale::pictureScale());
            m_radio->setCenter({ DeviceScale::kCanvasWidth - size.width / 2 - SceneLayout::kRadioMargin, size.height / 2 + SceneLayout::kRadioMargin });
            m_radio->setCenter(DeviceScale::centerPoint(*m_radio));
        }
        spreadServingPiecesOnPhone();
    });
}

void ZorbelViewController::spreadServingPiecesOnPhone()
{
    if (DeviceScale::pictureScale() == 1)
        return;
    // The canvas scaled by the width's factor covers only the top of a phone's taller screen. The
    // serving plates keep their gap to the screen's bottom edge instead, and the pots stand midway
    // between the mats and the plates: nothing lies on a mat and the bottom of the table is used.
    auto const sceneView = view();
    auto const bounds = sceneView->bounds();
    double const factor = DeviceScale::scale().x;
    double platesTop = bounds.height();
    for (auto const& plate : { m_leftPlate, m_rightPlate, m_middlePlate }) {
        if (!plate)
            continue;
        auto const height = plate->frame().height();
        moveOrigin(*plate, plate->frame().origin.x, bounds.height() - height - SceneLayout::kServingPlateBottomGap * factor);
        platesTop = std::min(platesTop, plate->frame().minY());
    }
    double matsBottom = 0;
    for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot })
        if (mat && mat->superview() == sceneView)
            matsBottom = std::max(matsBottom, mat->frame().maxY());
    for (auto const& pot : { m_teaPot, m_lemonadePot })
        if (pot)
            pot->setCenter({ pot->center().x, (matsBottom + platesTop) / 2 });
}
