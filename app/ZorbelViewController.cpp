// The play scene: construction, the scene build, the state machine, the instructions overlay and the
// game-over menu.

#include "ZorbelViewController.h"

#include "SceneInterfaceClasses.h"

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
#include "catalogue/QMSoundManager.h"

#include "ui/BasicAnimation.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/KeyframeAnimation.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"

#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"

#include <chrono>
#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace {

bool g_instructionsShown = false;

constexpr core::Duration kAskInterval = 500ms;
constexpr core::Duration kCandleFadeIn = 1s;
constexpr core::Duration kClothResize = 700ms;
constexpr core::Duration kPlatesFadeIn = 400ms;
constexpr core::Duration kServingMoveIn = 1s;
constexpr core::Duration kOverlayFade = 1s;
constexpr core::Duration kGameOverDimming = 1s;
constexpr core::Duration kGameOverSlide = 700ms;
constexpr core::Duration kStragglerRemoval = 1s;
constexpr double kWashingReadInterval = 0.025;
constexpr double kReadInterval = 1.0;
constexpr std::int64_t kInstructionsShownEnough = 6;

// The candles' points on the canvas.
constexpr ui::Point kCandlePoints[3] = { { 400, 370 }, { 330, 440 }, { 400, 510 } };

ui::Color const kDimmed = ui::Color::rgba(0, 0, 0, 0.5);
ui::Color const kUndimmed = ui::Color::rgba(0, 0, 0, 0);

void moveOrigin(ui::View& view, double x, double y)
{
    auto frame = view.frame();
    frame.origin = { x, y };
    view.setFrame(frame);
}

} // namespace

// --- Construction and lifetime ---

std::string ZorbelViewController::StateNumber::className() const
{
    return "GameState(" + std::to_string(int(m_state)) + ")";
}

std::shared_ptr<ZorbelViewController> ZorbelViewController::make()
{
    registerSceneInterfaceClasses();
    auto scene = std::make_shared<ZorbelViewController>(Token {});
    scene->initialize();
    return scene;
}

ZorbelViewController::ZorbelViewController(Token) {}

ZorbelViewController::~ZorbelViewController()
{
    tearDown();
}

void ZorbelViewController::initialize()
{
    m_piecesOnTable.clear();
    m_tracking.clear();
    ui::Accelerometer::shared().setDelegate(weakAs<ZorbelViewController>());
    m_gravity = {};
    // The loop holds the scene weakly: a scene that is gone is skipped, and tearDown() cancels it.
    std::weak_ptr<ZorbelViewController> weakSelf = sharedAs<ZorbelViewController>();
    m_displayLink = core::RunLoop::main().onFrame([weakSelf] {
        if (auto self = weakSelf.lock(); self && !self->m_tornDown) {
            ++self->m_displayUpdateCount;
            self->displayLinkUpdate();
        }
    });
}

bool ZorbelViewController::instructionsShown() { return g_instructionsShown; }
void ZorbelViewController::resetInstructionsShownForTesting() { g_instructionsShown = false; }

void ZorbelViewController::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_displayLink.cancel();
    m_askTimer.cancel();
    auto& accelerometer = ui::Accelerometer::shared();
    if (auto delegate = accelerometer.delegate(); delegate && delegate.get() == static_cast<ui::AccelerometerDelegate*>(this))
        accelerometer.setDelegate({});
    auto& sounds = QMSoundManager::sharedSoundManager();
    sounds.stopSoundEffect(m_soundContext);
    for (auto const& pot : { m_teaPot, m_lemonadePot })
        if (pot)
            sounds.stopSoundEffect(pot->soundContext());
    if (m_radio)
        sounds.stopSoundEffect(m_radio->soundContext());
    // A slide still running would keep the tray or the bowl alive through its own layer (a layer
    // holds the delegate of a running animation); taking it away lets them go with the scene.
    if (m_accessoryMenu)
        m_accessoryMenu->layer().removeAnimationForKey("transform");
    if (m_dishBowl)
        m_dishBowl->layer().removeAnimationForKey("transform");
    joinBackgroundSetup();
}

// --- Outlets and actions ---

bool ZorbelViewController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "gameOverView")
        return assign(m_gameOverView, object);
    if (name == "menuView")
        return assign(m_menuView, object);
    if (name == "instructionsView")
        return assign(m_instructionsView, object);
    if (name == "accessoryMenu") {
        joinBackgroundSetup(); // the job reads the tray it was started with
        return assign(m_accessoryMenu, object);
    }
    if (name == "dishBowl")
        return assign(m_dishBowl, object);
    if (name == "leftSpot")
        return assign(m_leftSpot, object);
    if (name == "rightSpot")
        return assign(m_rightSpot, object);
    if (name == "topSpot")
        return assign(m_topSpot, object);
    if (name == "tableClothHint")
        return assign(m_tableClothHint, object);
    if (name == "tableCloth")
        return assign(m_tableCloth, object);
    if (name == "dispenser")
        return assign(m_dispenser, object);
    if (name == "leftPlate")
        return assign(m_leftPlate, object);
    if (name == "middlePlate")
        return assign(m_middlePlate, object);
    if (name == "rightPlate")
        return assign(m_rightPlate, object);
    return ViewController::setOutlet(name, object);
}

ui::InterfaceConnectable::ActionHandler ZorbelViewController::actionNamed(std::string const& name)
{
    // The loader calls a handler only while its target (this scene) is alive.
    // The buttons hold their handlers; a scene that has gone is not reached through them.
    auto weak = weakAs<ZorbelViewController>();
    if (name == "homeButtonPressed")
        return [weak](core::Object&) {
            if (auto self = weak.lock())
                self->homeButtonPressed();
        };
    if (name == "restartButtonPressed")
        return [weak](core::Object&) {
            if (auto self = weak.lock())
                self->restartButtonPressed();
        };
    return ViewController::actionNamed(name);
}

void ZorbelViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The serving plates report to the scene; their cookies get the scene as delegate through them.
    for (auto const& plate : { m_leftPlate, m_middlePlate, m_rightPlate })
        if (plate)
            plate->setDelegate(weakAs<ZorbelViewController>());
}

// --- The scene build ---

void ZorbelViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    auto const sceneView = view();
    auto const bounds = sceneView->bounds();
    auto const self = weakAs<ZorbelViewController>();

    // 1. The game-over layer, hidden, undimmed, over the whole scene.
    if (m_gameOverView) {
        m_gameOverView->setHidden(true);
        m_gameOverView->layer().setBackgroundColor(kUndimmed);
        m_gameOverView->setFrame(bounds);
        sceneView->addSubview(m_gameOverView);
    }

    // 2. One tap on the instructions overlay fades it out.
    if (m_instructionsView) {
        if (m_instructionsTap)
            m_instructionsView->removeGestureRecognizer(*m_instructionsTap);
        m_instructionsTap = ui::TapGestureRecognizer::make([self](ui::TapGestureRecognizer&) {
            if (auto scene = self.lock())
                scene->instructionsViewTapped();
        });
        m_instructionsView->addGestureRecognizer(m_instructionsTap);
    }

    // 3 and 4. The guests' places: which way their pieces face, and where they sit on this screen.
    struct Place {
        std::shared_ptr<PlaceMat> const& mat;
        double angle;
        PlaceMatDirection direction;
    };
    for (auto const& place : { Place { m_leftSpot, std::numbers::pi / 2, PlaceMatDirectionLeft },
             Place { m_rightSpot, -std::numbers::pi / 2, PlaceMatDirectionRight }, Place { m_topSpot, std::numbers::pi, PlaceMatDirectionTop } }) {
        if (!place.mat)
            continue;
        place.mat->setAccessoryTransform(ui::AffineTransform::makeRotation(place.angle));
        place.mat->setDirection(place.direction);
    }
    for (auto const& mat : { m_leftSpot, m_rightSpot, m_topSpot })
        if (mat)
            mat->setCenter(DeviceScale::centerPoint(*mat));

    // 5 and 6. Candles and radio.
    makeCandles();
    makeRadio();

    // 7. The cloth's landing hint, centred across.
    if (m_tableClothHint) {
        m_tableClothHint->setAlpha(0);
        m_tableClothHint->setImage(ui::Image::named("duk_skugga.png"));
        m_tableClothHint->setCenter({ bounds.width() / 2, m_tableClothHint->center().y });
    }

    // 8. The tray reports to the scene, and so do the pieces it makes.
    if (m_accessoryMenu) {
        m_accessoryMenu->setDelegate(self);
        m_accessoryMenu->setAccessoryDelegate(self);
    }

    // 9. The cloth covers the scene (scaled by the width's factor) under a vignette.
    if (m_tableCloth) {
        m_tableCloth->setBackgroundColor(ui::Color::clear());
        auto const factor = DeviceScale::scale().x;
        m_tableCloth->setFrame({ bounds.origin.x, bounds.origin.y, bounds.width() * factor, bounds.height() * factor });
        m_tableCloth->setAutoresizingMask(ui::FlexibleHeight);
        m_tableCloth->setTransform(ui::AffineTransform::identity());
        auto vignette = ui::ImageView::make(ui::Image::named("vinjettering.png"));
        vignette->setFrame(m_tableCloth->bounds());
        vignette->setAutoresizingMask(m_tableCloth->autoresizingMask());
        m_tableCloth->addSubview(vignette);
    }

    // 10. The pots wait off the table's sides.
    makePots();

    // 11. The guests' requests.
    m_askTimer = core::RunLoop::main().every(kAskInterval, [self] {
        if (auto scene = self.lock(); scene && !scene->m_tornDown) {
            ++scene->m_ticCount;
            scene->tic();
        }
    });

    // 12. Serving plates and dispenser wait unseen.
    for (auto const& plate : { m_leftPlate, m_middlePlate, m_rightPlate })
        if (plate)
            plate->setAlpha(0);
    if (m_dispenser) {
        m_dispenser->setAlpha(0);
        m_dispenser->setCenter(DeviceScale::centerPoint(*m_dispenser));
    }

    // 13 to 15.
    if (m_dishBowl)
        m_dishBowl->setDelegate(self);
    m_dynamicSpillProbability = 0.2f;
    if (m_gameOverView && m_gameOverView->superview() == sceneView)
        sceneView->bringSubviewToFront(*m_gameOverView);

    // 16. The cup pictures load ahead of the cup stage.
    startBackgroundSetup();

    // 17 to 19. The cloth shrinks away silently, the party starts, the tray is filled out of sight.
    setTableClothHidden(true, false);
    setCurrentGameState(GameStateTableCloth);
    if (m_accessoryMenu) {
        m_accessoryMenu->setHidden(true, false);
        m_accessoryMenu->populateForGameState(m_currentGameState);
    }

    // 20.
    if (core::UserDefaults::standard().integerForKey(kInstructionsViewShownCountKey) >= kInstructionsShownEnough)
        g_instructionsShown = true;
}

void ZorbelViewController::makeCandles()
{
    auto const sceneView = view();
    std::shared_ptr<Light>* slots[] = { &m_light1, &m_light2, &m_light3 };
    for (std::size_t i = 0; i < 3; ++i) {
        auto light = Light::make(kCandlePoints[i]);
        light->setCenter(DeviceScale::centerPoint(*light));
        if (m_leftSpot && m_leftSpot->superview() == sceneView)
            sceneView->insertSubviewBelow(light, *m_leftSpot);
        else
            sceneView->addSubview(light);
        *slots[i] = light;

        // An invisible button over the candle lights and puts it out.
        auto const c = light->center();
        auto button = ui::Button::make({ c.x - 45, c.y - 45, 90, 90 });
        std::weak_ptr<Light> weakLight = light;
        button->addAction(ui::ControlEvent::TouchUpInside, [weakLight](ui::Button&) {
            if (auto candle = weakLight.lock())
                candle->toggleLight();
        });
        sceneView->addSubview(button);
    }
}

void ZorbelViewController::makeRadio()
{
    m_radio = Radio::make("radio.png");
    view()->addSubview(m_radio);
    auto const size = m_radio->frame().size;
    m_radio->setCenter({ DeviceScale::kCanvasWidth + size.width / 2 + 10, size.height / 2 + 10 });
    m_radio->setCenter(DeviceScale::centerPoint(*m_radio));
}

void ZorbelViewController::makePots()
{
    auto const sceneView = view();
    auto makePot = [&](std::int32_t type) {
        auto pot = Pot::make();
        pot->setDelegate(weakAs<ZorbelViewController>());
        pot->setPotType(type);
        sceneView->addSubview(pot);
        return pot;
    };
    m_teaPot = makePot(0);
    moveOrigin(*m_teaPot, 710, 620);
    m_teaPot->setHidden(true);
    m_lemonadePot = makePot(1);
    moveOrigin(*m_lemonadePot, 35 - m_lemonadePot->frame().width(), 620);
    m_lemonadePot->setHidden(true);
}

void ZorbelViewController::startBackgroundSetup()
{
    joinBackgroundSetup();
    if (!m_accessoryMenu)
        return;
    // The job only reads pictures into the shared cache and touches no view. The scene outlives it:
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

// --- Appearance ---

void ZorbelViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (m_accessoryMenu)
        m_accessoryMenu->setHidden(false, true);
}

void ZorbelViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    QMSoundManager::sharedSoundManager().stopBackgroundMusic();
}

void ZorbelViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    // The scene never presents anything, so leaving the screen means it is gone.
    if (!presentedViewController())
        tearDown();
}

// --- Game-over buttons ---

void ZorbelViewController::homeButtonPressed()
{
    dismissViewController(true);
}

void ZorbelViewController::restartButtonPressed()
{
    auto presenter = presentingViewController();
    if (!presenter || m_tornDown)
        return;
    auto fresh = make();
    fresh->setModalPresentationStyle(modalPresentationStyle());
    fresh->setModalTransitionStyle(modalTransitionStyle());
    presenter->replacePresentedViewController(fresh);
}

// --- The state machine ---

void ZorbelViewController::setCurrentGameState(GameState state)
{
    if (state == m_currentGameState)
        return;
    auto protector = shared_from_this();
    auto const previous = m_currentGameState;
    auto const lights = { m_light1, m_light2, m_light3 };
    if (previous == GameStateTableCloth) {
        ui::View::animate(kCandleFadeIn, [&] {
            for (auto const& light : lights)
                if (light)
                    light->setAlpha(1.0);
        });
    } else if (previous == GameStateCookies) {
        for (auto const& light : lights)
            if (light)
                light->startAnimating();
    }

    auto& center = core::NotificationCenter::defaultCenter();
    center.post(kGameStateChangePreviousStateNotification, std::make_shared<StateNumber>(previous));
    center.post(kGameStateChangeNewStateNotification, std::make_shared<StateNumber>(state));
    m_currentGameState = state;

    if (state == GameStateServing)
        servingSetUp();
    ui::Accelerometer::shared().setUpdateInterval(state == GameStateWashing ? kWashingReadInterval : kReadInterval);
    if (state == GameStateInstructions) {
        if (g_instructionsShown) {
            setCurrentGameState(GameStateServing);
            updateGameState();
        } else {
            showInstructionsView();
        }
    }
    if (m_currentGameState == GameStateGameOver)
        showGameOverMenu();
}

void ZorbelViewController::servingSetUp()
{
    // 1. The serving plates offer the cookies the guests chose.
    if (m_leftPlate)
        m_leftPlate->setAssetIndex(m_cookieChoice1);
    if (m_rightPlate)
        m_rightPlate->setAssetIndex(m_cookieChoice2);
    if (m_middlePlate)
        m_middlePlate->setAssetIndex(m_cookieChoice3);
    auto const plates = { m_leftPlate, m_middlePlate, m_rightPlate };
    // 2.
    ui::View::animate(kPlatesFadeIn, [&] {
        for (auto const& plate : plates)
            if (plate)
                plate->setAlpha(1.0);
    });
    // 3. The laid cups and cookies pulse.
    for (auto const& mat : { m_topSpot, m_leftSpot, m_rightSpot }) {
        if (!mat)
            continue;
        if (auto cup = mat->cup())
            cup->showHighlight();
        if (auto cookie = mat->cookie())
            cookie->showHighlight();
    }
    // 4 and 5. The plates wait below the canvas; the pots show.
    for (auto const& plate : plates)
        if (plate)
            moveOrigin(*plate, plate->frame().origin.x, 1324);
    for (auto const& pot : { m_teaPot, m_lemonadePot })
        if (pot)
            pot->setHidden(false);
    // 6. Everything moves in together.
    auto const factor = DeviceScale::scale().x;
    ui::View::animate(kServingMoveIn, [&] {
        for (auto const& pot : { m_teaPot, m_lemonadePot }) {
            if (!pot)
                continue;
            auto const origin = pot->frame().origin;
            moveOrigin(*pot, origin.x + (origin.x > 384 ? -240 : 260), origin.y);
            pot->setCenter(DeviceScale::centerPoint(*pot));
        }
        if (m_dispenser) {
            m_dispenser->setAlpha(1.0);
            auto const origin = m_dispenser->frame().origin;
            moveOrigin(*m_dispenser, origin.x, origin.y - 280 * factor);
        }
        for (auto const& plate : { m_leftPlate, m_rightPlate, m_middlePlate }) {
            if (!plate)
                continue;
            moveOrigin(*plate, plate->frame().origin.x, DeviceScale::kCanvasHeight - plate->frame().height() - 10);
            plate->setCenter(DeviceScale::centerPoint(*plate));
        }
        if (m_radio) {
            auto const size = m_radio->frame().size;
            m_radio->setCenter({ DeviceScale::kCanvasWidth - size.width / 2 - 10, size.height / 2 + 10 });
            m_radio->setCenter(DeviceScale::centerPoint(*m_radio));
        }
    });
    // 7. The music starts.
    if (m_radio)
        m_radio->setRandomChannel();
}

void ZorbelViewController::updateGameState()
{
    auto protector = shared_from_this();
    auto const sceneView = view();
    if (m_currentGameState >= GameStatePlates && m_currentGameState <= GameStateCookies) {
        auto const type = AccessoryType(m_currentGameState);
        bool const complete = m_leftSpot && m_rightSpot && m_topSpot && m_leftSpot->accessoryIsPlaced(type)
            && m_rightSpot->accessoryIsPlaced(type) && m_topSpot->accessoryIsPlaced(type);
        if (complete) {
            // Pieces another finger still drags vanish now and leave the scene a second later.
            auto const stragglers = m_tracking;
            for (auto const& item : stragglers) {
                if (!item || item->superview() != sceneView)
                    continue;
                item->setPanningEnabled(false);
                item->setHidden(true);
                core::NotificationCenter::defaultCenter().post(kHideHintsNotification, item);
                std::weak_ptr<ui::View> weakScene = sceneView;
                core::RunLoop::main().afterWeak<Accessory>(kStragglerRemoval, item, [weakScene](Accessory& piece) {
                    if (piece.superview() && piece.superview() == weakScene.lock())
                        piece.removeFromSuperview();
                });
            }
            m_tracking.clear();
            if (m_accessoryMenu) {
                auto const pieces = m_accessoryMenu->subviews();
                for (auto const& child : pieces)
                    if (auto piece = std::dynamic_pointer_cast<Accessory>(child))
                        piece->setPanningEnabled(false);
                m_accessoryMenu->setHidden(true, true);
            }
            setCurrentGameState(GameState(m_currentGameState + 1));
        }
    }

    if (m_currentGameState == GameStateServing) {
        bool platesEmpty = true;
        for (auto const& plate : { m_leftPlate, m_rightPlate, m_middlePlate })
            platesEmpty = platesEmpty && (!plate || plate->isEmpty());
        bool guestsDone = true;
        for (auto const& mat : { m_topSpot, m_rightSpot, m_leftSpot })
            guestsDone = guestsDone && mat && mat->willAskForMore(AccessoryTypeCookie);
        bool cookieLoose = false;
        for (auto const& child : sceneView->subviews())
            if (auto item = std::dynamic_pointer_cast<Accessory>(child); item && item->type() == AccessoryTypeCookie)
                cookieLoose = true;
        // Asked once: a second request would restart the bowl's slide.
        if (platesEmpty && guestsDone && !cookieLoose && m_dishBowl && m_dishBowl->isBowlHidden())
            m_dishBowl->setHidden(false, true);
    } else if (m_currentGameState == GameStateWashing) {
        if (m_piecesOnTable.empty() && m_dishBowl && !m_dishBowl->isBowlHidden())
            m_dishBowl->setHidden(true, true);
    }
}

bool ZorbelViewController::willShowSpeachBubble() const
{
    for (auto const& mat : { m_topSpot, m_leftSpot, m_rightSpot })
        if (mat && mat->isAskingForMoreOfAnything())
            return false;
    return true;
}

void ZorbelViewController::setTableClothHidden(bool hidden, bool animated)
{
    if (!hidden)
        QMSoundManager::sharedSoundManager().playSoundEffect("duk_fram.caf");
    if (!m_tableCloth)
        return;
    auto const cloth = m_tableCloth;
    ui::View::animate(animated ? kClothResize : core::Duration::zero(), [&] {
        cloth->setTransform(hidden ? ui::AffineTransform::makeScale(0.001, 0.001) : ui::AffineTransform::identity());
    });
}

// --- The tray ---

void ZorbelViewController::accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const&)
{
}

void ZorbelViewController::accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const& menu)
{
    if (!menu || m_currentGameState < GameStatePlates || m_currentGameState > GameStateCookies)
        return;
    menu->populateForGameState(m_currentGameState);
    menu->layoutForGameState(m_currentGameState);
    menu->setHidden(false, true);
}

// --- The instructions overlay ---

void ZorbelViewController::showInstructionsView()
{
    if (!m_instructionsView)
        return;
    auto const sceneView = view();
    auto const overlay = m_instructionsView;
    overlay->setBackgroundColor(kDimmed);
    overlay->setFrame(sceneView->bounds());
    overlay->setAlpha(0);
    overlay->setUserInteractionEnabled(true);
    overlay->setExclusiveTouch(true);
    sceneView->addSubview(overlay);
    m_instructionsTapEnabled = true;
    ui::View::animate(kOverlayFade, [&] { overlay->setAlpha(1.0); });
    auto& defaults = core::UserDefaults::standard();
    defaults.setInteger(kInstructionsViewShownCountKey, defaults.integerForKey(kInstructionsViewShownCountKey) + 1);
    g_instructionsShown = true;
}

void ZorbelViewController::instructionsViewTapped()
{
    // One tap only: the fade takes no further taps (the overlay still covers the scene).
    if (!m_instructionsTapEnabled || !m_instructionsView)
        return;
    m_instructionsTapEnabled = false;
    auto const overlay = m_instructionsView;
    std::weak_ptr<ZorbelViewController> self = sharedAs<ZorbelViewController>();
    ui::View::animate(kOverlayFade, [&] { overlay->setAlpha(0); }, [self](bool finished) {
        if (auto scene = self.lock(); scene && !scene->m_tornDown)
            scene->instructionsFadeOutAnimationDidStop(finished);
    });
}

void ZorbelViewController::instructionsFadeOutAnimationDidStop(bool)
{
    auto protector = shared_from_this();
    if (m_instructionsView)
        m_instructionsView->removeFromSuperview();
    setCurrentGameState(GameState(m_currentGameState + 1));
    updateGameState();
}

// --- The game-over menu ---

void ZorbelViewController::showGameOverMenu()
{
    if (!m_gameOverView)
        return;
    ui::BasicAnimation dimming("backgroundColor");
    dimming.setFromValue(m_gameOverView->layer().presentationValue("backgroundColor"));
    dimming.setToValue(kDimmed);
    dimming.setDuration(kGameOverDimming);
    dimming.setFillMode(ui::FillMode::Forwards);
    dimming.setRemovedOnCompletion(false);
    m_gameOverView->layer().addAnimation(dimming, "backgroundColor");

    if (m_menuView) {
        double const width = m_menuView->bounds().width();
        ui::KeyframeAnimation slide("transform");
        slide.setValues({ ui::AffineTransform::makeTranslation(-width, 0), ui::AffineTransform::identity(),
            ui::AffineTransform::makeTranslation(-50, 0), ui::AffineTransform::identity() });
        slide.setTimingFunctions({ ui::TimingFunction::easeOut(), ui::TimingFunction::easeInEaseOut(), ui::TimingFunction::easeInEaseOut() });
        slide.setDuration(kGameOverSlide);
        slide.setFillMode(ui::FillMode::Forwards);
        slide.setRemovedOnCompletion(false);
        m_menuView->layer().addAnimation(slide, "transform");
    }

    m_gameOverView->setFrame(view()->bounds());
    m_gameOverView->setHidden(false);
    // Over anything that came into the scene view since the build (a request bubble, a tissue).
    if (m_gameOverView->superview())
        m_gameOverView->superview()->bringSubviewToFront(*m_gameOverView);
}
