// The play scene: construction and lifetime, outlets and actions, the state machine, the
// instructions overlay and the game-over menu.

#include "ZorbelViewController.h"

#include "SceneInterfaceClasses.h"
#include "SceneItems.h"
#include "SceneLayout.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/DishBowl.h"
#include "table/Light.h"
#include "table/PlaceMat.h"
#include "table/Pot.h"
#include "table/Radio.h"
#include "table/TableClothView.h"
#include "table/TissueDispenser.h"

#include "catalogue/QMSoundManager.h"

#include "ui/BasicAnimation.h"
#include "ui/ImageView.h"
#include "ui/KeyframeAnimation.h"
#include "ui/Layer.h"

#include "core/ContextFlag.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"

namespace {

// Set by showInstructionsView and by skipInstructionsWhenSeenOften, and never cleared here. While
// it is set, entering GameStateInstructions skips the overlay and goes straight on to serving.
core::ContextFlag<struct InstructionsShownTag> g_instructionsShown; // once per run of the app

// Compared with the stored kInstructionsViewShownCountKey. With a count of 5, the overlay shows
// and the count becomes 6. After that, skipInstructionsWhenSeenOften sets the flag without showing
// the overlay.
constexpr std::int64_t kInstructionsShownEnough = 6;

// Half-transparent black. It is the instructions overlay's background and the end colour of the
// game-over dimming.
ui::Color const kDimmed = ui::Color::rgba(0, 0, 0, 0.5);

} // namespace

using scene::isLayingStage;

// --- Construction and lifetime ---

std::string ZorbelViewController::StateNumber::className() const
{
    return "GameState(" + std::to_string(int(m_state)) + ")";
}

std::shared_ptr<ZorbelViewController> ZorbelViewController::make()
{
    // Registered on every make, so the scene's interface classes are known before its interface
    // file is read.
    registerSceneInterfaceClasses();
    // Token is private with an explicit constructor, so only members can build a scene, and every
    // scene comes through make().
    auto scene = std::make_shared<ZorbelViewController>(Token {});
    // initialize runs only after make_shared has returned, because it hands out weak references to
    // the scene.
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
    // Starts with no pieces on the table and no tracked drags, whatever state the object was in.
    m_piecesOnTable.clear();
    m_tracking.clear();
    ui::Accelerometer::shared().setDelegate(weakAs<ZorbelViewController>());
    m_gravity = {};
    // The frame callback goes through whileHere, so a frame after teardown or destruction does
    // nothing. m_displayLink keeps the handle that tearDown cancels.
    m_displayLink = core::RunLoop::main().onFrame(whileHere([](ZorbelViewController& scene) {
        ++scene.m_displayUpdateCount;
        scene.displayLinkUpdate();
    }));
}

std::shared_ptr<ZorbelViewController> ZorbelViewController::stillHere(std::weak_ptr<ZorbelViewController> const& weak)
{
    auto scene = weak.lock();
    // Gives null both for an expired scene and for one that is still alive but torn down.
    return scene && !scene->m_tornDown ? scene : nullptr;
}

bool ZorbelViewController::instructionsShown() { return g_instructionsShown; }

void ZorbelViewController::tearDown()
{
    // A second call returns here, so the destructor's call after did-disappear's call stops
    // nothing twice.
    if (m_tornDown)
        return;
    // Set before anything is stopped, so any whileHere callback that fires during the rest of
    // teardown already finds the scene gone.
    m_tornDown = true;
    m_displayLink.cancel();
    m_askTimer.cancel();
    auto& accelerometer = ui::Accelerometer::shared();
    // Cleared only when this scene is still the delegate. On restart the fresh scene's initialize
    // takes the accelerometer before the old scene disappears, and clearing it unconditionally
    // would cut the new scene off.
    if (auto delegate = accelerometer.delegate(); delegate && delegate.get() == static_cast<ui::AccelerometerDelegate*>(this))
        accelerometer.setDelegate({});
    auto& sounds = QMSoundManager::sharedSoundManager();
    // Stops the scene's own sound context first, then each pot's and the radio's. Pieces that are
    // missing are skipped.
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
    // Last, so the tray-picture job is waited for only once every callback has stopped.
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
    // Any other outlet name goes to ViewController's handling.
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
    // Any other action name is left to ViewController.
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
    // Music stops as soon as leaving begins, for home and restart alike.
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
    // Teardown is not called here. It follows from viewDidDisappear once the dismissal completes.
    dismissViewController(true);
}

void ZorbelViewController::restartButtonPressed()
{
    auto presenter = presentingViewController();
    // Without a presenter there is nothing to replace into, and a torn-down scene must not spawn
    // another.
    if (!presenter || m_tornDown)
        return;
    auto fresh = make();
    // The fresh scene copies both styles, so it is presented the way this one was.
    fresh->setModalPresentationStyle(modalPresentationStyle());
    fresh->setModalTransitionStyle(modalTransitionStyle());
    presenter->replacePresentedViewController(fresh);
}

// --- The state machine ---

void ZorbelViewController::setCurrentGameState(GameState state)
{
    // Setting the current state again does nothing: no notifications and no side effects.
    if (state == m_currentGameState)
        return;
    // Keeps the scene alive while observers, servingSetUp and the nested state change below run.
    auto protector = shared_from_this();
    auto const previous = m_currentGameState;
    auto const lights = { m_light1, m_light2, m_light3 };
    // The candles come up once the cloth is on the table, and flicker once the table is laid.
    if (previous == GameStateTableCloth) {
        ui::View::animate(SceneTiming::kCandleFadeIn, [&] {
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
    // Both notifications are posted before m_currentGameState changes, so observers that read
    // currentGameState during the posts still see the state being left.
    center.post(kGameStateChangePreviousStateNotification, std::make_shared<StateNumber>(previous));
    center.post(kGameStateChangeNewStateNotification, std::make_shared<StateNumber>(state));
    m_currentGameState = state;

    // Also runs when the nested call below enters serving.
    if (state == GameStateServing)
        servingSetUp();
    // Washing reads the tilt at kWashingReadInterval, and every other state uses kReadInterval.
    ui::Accelerometer::shared().setUpdateInterval(state == GameStateWashing ? SceneTiming::kWashingReadInterval : SceneTiming::kReadInterval);
    if (state == GameStateInstructions) {
        // Already shown this run: the nested call posts its own pair of notifications and runs
        // servingSetUp, then updateGameState checks the new state at once. Otherwise the overlay
        // shows, and its tap-and-fade advances the state by one later.
        if (g_instructionsShown) {
            setCurrentGameState(GameStateServing);
            updateGameState();
        } else {
            showInstructionsView();
        }
    }
    // Reads m_currentGameState rather than state, because the nested call above may already have
    // moved past it.
    if (m_currentGameState == GameStateGameOver)
        showGameOverMenu();
}

void ZorbelViewController::updateGameState()
{
    auto protector = shared_from_this();
    if (isLayingStage(m_currentGameState)) {
        // The laying stage's number is used directly as the accessory type the mats are checked
        // for.
        auto const type = AccessoryType(m_currentGameState);
        // The stage stays open if any of the three mats is missing or lacks that type.
        bool const complete = m_leftSpot && m_rightSpot && m_topSpot && m_leftSpot->accessoryIsPlaced(type)
            && m_rightSpot->accessoryIsPlaced(type) && m_topSpot->accessoryIsPlaced(type);
        if (complete)
            endLayingStage();
    }

    if (m_currentGameState == GameStateServing) {
        // Asked once: a second request would restart the bowl's slide.
        if (servingIsDone() && m_dishBowl && m_dishBowl->isBowlHidden())
            m_dishBowl->setHidden(false, true);
    } else if (m_currentGameState == GameStateWashing) {
        // The bowl leaves only when the table is clear and the bowl is showing. This also keeps a
        // repeated request from restarting its slide.
        if (m_piecesOnTable.empty() && m_dishBowl && !m_dishBowl->isBowlHidden())
            m_dishBowl->setHidden(true, true);
    }
}

void ZorbelViewController::endLayingStage()
{
    // Pieces another finger still drags are spare: they vanish now and leave the scene a little later.
    auto const sceneView = view();
    // The loop works on a copy, and m_tracking is cleared after it, so changes to the list during
    // the posts cannot disturb the iteration.
    auto const stragglers = m_tracking;
    for (auto const& item : stragglers) {
        // Only pieces lying directly in the scene view are straggling drags. Pieces already placed
        // elsewhere are left alone.
        if (!item || item->superview() != sceneView)
            continue;
        item->setPanningEnabled(false);
        item->setHidden(true);
        core::NotificationCenter::defaultCenter().post(kHideHintsNotification, item);
        std::weak_ptr<ui::View> weakScene = sceneView;
        // Held weakly through the piece. The removal is skipped if the piece has gone, or if by
        // then it sits in another view or the scene view itself has gone.
        core::RunLoop::main().afterWeak<Accessory>(SceneTiming::kStragglerRemoval, item, [weakScene](Accessory& piece) {
            if (piece.superview() && piece.superview() == weakScene.lock())
                piece.removeFromSuperview();
        });
    }
    m_tracking.clear();
    // The tray leaves with the spare pieces still in it; they must not be dragged out on its way.
    if (m_accessoryMenu) {
        auto const pieces = m_accessoryMenu->subviews();
        for (auto const& child : pieces)
            if (auto piece = std::dynamic_pointer_cast<Accessory>(child))
                piece->setPanningEnabled(false);
        // When the tray finishes sliding out, accessoryMenuDidDisappear refills it for the next
        // stage if that stage is still a laying one.
        m_accessoryMenu->setHidden(true, true);
    }
    // Moves on by exactly one state, which may post notifications and show the overlay through
    // setCurrentGameState.
    setCurrentGameState(GameState(m_currentGameState + 1));
}

bool ZorbelViewController::servingIsDone()
{
    // A plate that is missing counts as empty.
    bool platesEmpty = true;
    for (auto const& plate : { m_leftPlate, m_rightPlate, m_middlePlate })
        platesEmpty = platesEmpty && (!plate || plate->isEmpty());
    bool guestsDone = true;
    // A missing mat counts as a guest not yet done, so serving is never done without all three
    // mats.
    for (auto const& mat : { m_topSpot, m_rightSpot, m_leftSpot })
        guestsDone = guestsDone && mat && mat->willAskForMore(AccessoryTypeCookie);
    // A cookie still lying loose on the table may yet be served.
    bool cookieLoose = false;
    // Only direct children of the scene view are checked. A cookie already on a plate or mat is
    // not counted as loose.
    for (auto const& child : view()->subviews())
        if (auto item = std::dynamic_pointer_cast<Accessory>(child); item && item->type() == AccessoryTypeCookie)
            cookieLoose = true;
    return platesEmpty && guestsDone && !cookieLoose;
}

bool ZorbelViewController::willShowSpeachBubble() const
{
    // Returns false at the first mat asking for anything. With no mats at all it returns true.
    for (auto const& mat : { m_topSpot, m_leftSpot, m_rightSpot })
        if (mat && mat->isAskingForMoreOfAnything())
            return false;
    return true;
}

void ZorbelViewController::setTableClothHidden(bool hidden, bool animated)
{
    // The sound plays whenever the cloth is shown, even when there is no cloth view to move.
    if (!hidden)
        QMSoundManager::sharedSoundManager().playSoundEffect("duk_fram.caf");
    if (!m_tableCloth)
        return;
    auto const cloth = m_tableCloth;
    // A zero duration applies the transform at once when not animated.
    ui::View::animate(animated ? SceneTiming::kClothResize : core::Duration::zero(), [&] {
        auto constexpr shrunk = SceneLayout::kHiddenClothScale;
        cloth->setTransform(hidden ? ui::AffineTransform::makeScale(shrunk, shrunk) : ui::AffineTransform::identity());
    });
}

// --- The tray ---

void ZorbelViewController::accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const&)
{
}

void ZorbelViewController::accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const& menu)
{
    // The tray slid out at the end of a laying stage: it comes back filled for the next one.
    if (!menu || !isLayingStage(m_currentGameState))
        return;
    // Filled, then laid out for the current stage, then slid back in with animation.
    menu->populateForGameState(m_currentGameState);
    menu->layoutForGameState(m_currentGameState);
    menu->setHidden(false, true);
}

// --- The instructions overlay ---

void ZorbelViewController::skipInstructionsWhenSeenOften()
{
    // This can only ever set the flag; a lower count leaves it as it was.
    if (core::UserDefaults::standard().integerForKey(kInstructionsViewShownCountKey) >= kInstructionsShownEnough)
        g_instructionsShown = true;
}

void ZorbelViewController::showInstructionsView()
{
    if (!m_instructionsView)
        return;
    auto const sceneView = view();
    auto const overlay = m_instructionsView;
    overlay->setBackgroundColor(kDimmed);
    // Covers the whole scene and takes touches exclusively, so nothing beneath can be dragged
    // while it shows.
    overlay->setFrame(sceneView->bounds());
    overlay->setAlpha(0);
    overlay->setUserInteractionEnabled(true);
    overlay->setExclusiveTouch(true);
    sceneView->addSubview(overlay);
    // Enabled before the fade-in, so a tap during the fade-in already starts the fade-out.
    m_instructionsTapEnabled = true;
    ui::View::animate(SceneTiming::kOverlayFade, [&] { overlay->setAlpha(1.0); });
    // The count grows with every showing. Together with the flag set after it, later scenes in
    // this run skip the overlay.
    core::UserDefaults::standard().incrementInteger(kInstructionsViewShownCountKey);
    g_instructionsShown = true;
}

void ZorbelViewController::instructionsViewTapped()
{
    // One tap only: the fade takes no further taps (the overlay still covers the scene).
    if (!m_instructionsTapEnabled || !m_instructionsView)
        return;
    m_instructionsTapEnabled = false;
    auto const overlay = m_instructionsView;
    // The end callback goes through whileHere, so a scene torn down during the fade neither
    // removes the overlay nor advances.
    ui::View::animate(SceneTiming::kOverlayFade, [&] { overlay->setAlpha(0); }, whileHere([](ZorbelViewController& scene, bool finished) {
        scene.instructionsFadeOutAnimationDidStop(finished);
    }));
}

void ZorbelViewController::instructionsFadeOutAnimationDidStop(bool)
{
    auto protector = shared_from_this();
    // Whether or not the fade finished, the overlay goes and the state advances by one.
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
    // Starts from the colour the layer shows at this moment, so a dimming already under way
    // carries on without a jump.
    dimming.setFromValue(m_gameOverView->layer().presentationValue("backgroundColor"));
    dimming.setToValue(kDimmed);
    dimming.setDuration(SceneTiming::kGameOverDimming);
    // Forwards fill without removal keeps the dimmed colour once the animation ends.
    dimming.setFillMode(ui::FillMode::Forwards);
    dimming.setRemovedOnCompletion(false);
    m_gameOverView->layer().addAnimation(dimming, "backgroundColor");

    if (m_menuView) {
        double const width = m_menuView->bounds().width();
        ui::KeyframeAnimation slide("transform");
        // Four values and three timing functions, one per segment. With a width of 300 the menu
        // starts 300 to the left, arrives at 0, swings back by kGameOverSwing and settles at 0.
        slide.setValues({ ui::AffineTransform::makeTranslation(-width, 0), ui::AffineTransform::identity(),
            ui::AffineTransform::makeTranslation(-SceneLayout::kGameOverSwing, 0), ui::AffineTransform::identity() });
        slide.setTimingFunctions({ ui::TimingFunction::easeOut(), ui::TimingFunction::easeInEaseOut(), ui::TimingFunction::easeInEaseOut() });
        slide.setDuration(SceneTiming::kGameOverSlide);
        slide.setFillMode(ui::FillMode::Forwards);
        slide.setRemovedOnCompletion(false);
        m_menuView->layer().addAnimation(slide, "transform");
    }

    // Sized to the scene's bounds before it is shown, so it covers the whole scene whatever the
    // interface file gave it.
    m_gameOverView->setFrame(view()->bounds());
    m_gameOverView->setHidden(false);
    // Over anything that came into the scene view since the build (a request bubble, a tissue).
    if (m_gameOverView->superview())
        m_gameOverView->superview()->bringSubviewToFront(*m_gameOverView);
}
