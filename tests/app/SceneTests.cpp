// The play scene's controller in the headless host: the scene build, the game-state machine, the
// instructions overlay, the serving set-up, the game-over menu and the scene's lifetime (home and
// restart).

#include "app/SceneTestSupport.h"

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

#include "ui/Accelerometer.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Layer.h"

#include "core/Device.h"
#include "core/UserDefaults.h"

#include <cmath>
#include <numbers>

using scenetest::SceneTest;

namespace {

// The scene's mats, in the order left, right, top.
std::vector<std::shared_ptr<PlaceMat>> mats(ZorbelViewController const& scene)
{
    // The order matches fileMatCentres and the candle list below, so index i of each refers to the
    // same place at the table.
    return { scene.leftSpot(), scene.rightSpot(), scene.topSpot() };
}

// Lays `type` on every mat as if the child had done it (the routing is tested elsewhere).
void layOnEveryMat(ZorbelViewController& scene, AccessoryType type)
{
    for (auto const& mat : mats(scene)) {
        // Only cups are built as Cup, because the serving checks read them back through mat->cup()
        // and its highlight; every other type needs only its type tag on a plain Accessory.
        std::shared_ptr<Accessory> piece = type == AccessoryTypeCup ? Cup::make() : Accessory::make();
        piece->setType(type);
        // The piece joins the scene's view before the mat takes it, the same order the serving
        // test and the routed drags follow.
        scene.view()->addSubview(piece);
        mat->placeAccessory(piece);
    }
}

// The tolerance allows for scaled centres that are not whole numbers: the left mat on the 384-wide
// screen lands at (57.5, 252.5). The label says which kind of element failed.
void expectNear(ui::Point actual, ui::Point expected, char const* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

// The interface file's mat centres on the 768 x 1024 canvas (left, right, top).
std::vector<ui::Point> fileMatCentres()
{
    // These are full-canvas values; each screen case multiplies them by its factor rather than
    // storing them per screen.
    return { { 115, 505 }, { 643, 470 }, { 364, 145 } };
}

} // namespace

// --- The scene build ---

struct ScreenCase {
    // The screen size that launchScene is given for this case.
    core::ScreenSize screen;
    // The screen width over the 768-point canvas width: 768 gives 1.0 and 384 gives 0.5.
    double factor;
};

// Each ScreenCase below runs the whole build test on its own launched scene.
class SceneBuildOnScreen : public SceneTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(SceneBuildOnScreen, ScalesTheCentresByTheScreenWidth)
{
    // Both members are unpacked once, so every expected point below is the canvas value times the
    // factor.
    auto const [screen, factor] = GetParam();
    launchScene(screen);
    auto s = scene();
    auto const expected = fileMatCentres();
    auto const placed = mats(*s);
    // Three mats, compared index by index: on the phone case the top mat's expected centre is (364
    // × 0.5, 145 × 0.5) = (182, 72.5).
    for (std::size_t i = 0; i < 3; ++i)
        expectNear(placed[i]->center(), { expected[i].x * factor, expected[i].y * factor }, "mat");

    // The candles stand at their points, scaled, with a 90-point button over each.
    ui::Point const candles[] = { { 400, 370 }, { 330, 440 }, { 400, 510 } };
    // Three candles are expected, in the order of the candle points above.
    auto const lights = s->lights();
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_NE(lights[i], nullptr);
        expectNear(lights[i]->center(), { candles[i].x * factor, candles[i].y * factor }, "candle");
        // The candles start unseen and unlit; they fade in only when the cloth stage is left.
        EXPECT_EQ(lights[i]->alpha(), 0);
        EXPECT_FALSE(lights[i]->isLit());
        // The hit test at the candle's centre finds a Button even though the candle itself has
        // alpha 0, so the button lies on top of the candle and can be touched before it shows.
        auto hit = s->view()->hitTest(lights[i]->center(), nullptr);
        ASSERT_NE(std::dynamic_pointer_cast<ui::Button>(hit), nullptr) << "candle " << i;
        EXPECT_EQ(hit->frame().size, (ui::Size { 90, 90 }));
    }

    // The radio waits wholly off the screen's right edge (10 points on the canvas further), at its
    // real size: 192 x 124 on a tablet, the phone's own drawing on a phone.
    auto const radio = s->radio()->frame().size;
    // The radio keeps its image's own size on both screens; only the tablet case pins that size to
    // a number.
    ASSERT_EQ(radio, ui::Image::named("radio.png")->size());
    if (core::Device::current().idiom() == core::Idiom::Tablet) {
        ASSERT_EQ(radio, (ui::Size { 192, 124 }));
    }
    // The left edge lies 10 × factor past the right edge of the screen. On the tablet, with the
    // 192 × 124 radio, the centre is (768 + 96 + 10, 62 + 10) = (874, 72).
    expectNear(s->radio()->center(), { screen.width + radio.width / 2 + 10 * factor, radio.height / 2 + 10 * factor }, "radio");

    // The pots wait off the sides, hidden; the cloth covers the scene, shrunk away.
    EXPECT_EQ(s->teaPot()->frame().origin, (ui::Point { 710, 620 }));
    // The lemonade pot's right edge sits at x = 35 whatever its width, so it waits off the left
    // side.
    EXPECT_EQ(s->lemonadePot()->frame().origin, (ui::Point { 35 - s->lemonadePot()->frame().width(), 620 }));
    EXPECT_TRUE(s->teaPot()->isHidden());
    EXPECT_TRUE(s->lemonadePot()->isHidden());
    // The cloth covers the table, which fills the screen: on a tablet the scene's size times the
    // width's factor (1 on this one), on a phone the screen itself.
    EXPECT_EQ(s->tableCloth()->bounds().size, (ui::Size { screen.width, screen.height }));
    // A scale of 0.001 leaves the cloth effectively invisible until a cloth is chosen.
    EXPECT_NEAR(s->tableCloth()->transform().a, 0.001, 1e-9);
    // The hint is centred horizontally on either screen and starts fully transparent.
    EXPECT_EQ(s->tableClothHint()->center().x, screen.width / 2);
    EXPECT_EQ(s->tableClothHint()->alpha(), 0);
}

// Each case is named from its screen, for example 768x1024 and 384x640, so a failure names the
// screen.
INSTANTIATE_TEST_SUITE_P(Screens, SceneBuildOnScreen,
    testing::Values(ScreenCase { { 768, 1024 }, 1.0 }, ScreenCase { { 384, 640 }, 0.5 }),
    [](auto const& info) { return std::to_string(int(info.param.screen.width)) + "x" + std::to_string(int(info.param.screen.height)); });

TEST_F(SceneTest, TheBuildSetsTheFirstStageAndSlidesTheFilledTrayIn)
{
    launchScene();
    auto s = scene();
    // State 1 is the cloth stage, and it is set during the build itself.
    EXPECT_EQ(s->currentGameStateValue(), GameStateTableCloth);
    // Each entry reads "previous>new", so "0>1" is the single change the build makes.
    EXPECT_EQ(stateChanges(), (std::vector<std::string> { "0>1" }));
    EXPECT_EQ(s->accessoryMenu()->numberOfItems(), 3u) << "three cloths";
    EXPECT_FALSE(s->accessoryMenu()->isTrayHidden());
    // The spill chance starts at 0.2; the spill tests in ServingLoopTests move it up and down from
    // here.
    EXPECT_EQ(s->dynamicSpillProbability(), 0.2f);

    // Mats know their places and turn their pieces towards the table.
    EXPECT_EQ(s->leftSpot()->direction(), PlaceMatDirectionLeft);
    EXPECT_EQ(s->rightSpot()->direction(), PlaceMatDirectionRight);
    EXPECT_EQ(s->topSpot()->direction(), PlaceMatDirectionTop);
    // An a of -1 is what a half turn or a horizontal flip gives, which turns the top mat's pieces
    // round to face down the table.
    EXPECT_NEAR(s->topSpot()->accessoryTransform().a, -1, 1e-9);

    // Plates and dispenser wait unseen, the game-over layer is hidden and frontmost.
    for (auto const& plate : { s->leftPlate(), s->middlePlate(), s->rightPlate() }) {
        EXPECT_EQ(plate->alpha(), 0);
        // The scene is the delegate of each serving plate and of the dish bowl.
        EXPECT_EQ(plate->delegate().get(), s.get());
    }
    EXPECT_EQ(s->dispenser()->alpha(), 0);
    EXPECT_TRUE(s->gameOverView()->isHidden());
    // The game-over layer is the last subview, so nothing added during the build covers it.
    EXPECT_EQ(s->view()->subviews().back(), s->gameOverView());
    EXPECT_EQ(s->dishBowl()->delegate().get(), s.get());
    EXPECT_TRUE(s->dishBowl()->isBowlHidden());

    // The tray is out of sight until did-appear slides it in over 1.0 s.
    auto const slid = s->accessoryMenu()->layer().presentation().transform.ty;
    EXPECT_GT(slid, 0);
    advanceSeconds(1.0);
    // After the 1.0 s slide the translation is back at zero.
    EXPECT_EQ(s->accessoryMenu()->layer().presentation().transform.ty, 0);
}

TEST_F(SceneTest, TheDisplayCallbackAndTheRequestTimerRunWithTheScene)
{
    launchScene();
    auto s = scene();
    auto const tics = s->ticCount();
    advanceSeconds(2.0);
    // 2 s brings exactly 4 tics, so the request timer fires every 0.5 s.
    EXPECT_EQ(s->ticCount(), tics + 4);
    auto const frames = s->displayUpdateCount();
    stepFrames(30);
    // The display callback runs once for each stepped frame.
    EXPECT_EQ(s->displayUpdateCount(), frames + 30);
    // The cast makes the scene comparable with the accelerometer's delegate pointer.
    EXPECT_EQ(ui::Accelerometer::shared().delegate().get(), static_cast<ui::AccelerometerDelegate*>(s.get()));
    // The accelerometer is read once a second.
    EXPECT_EQ(ui::Accelerometer::shared().updateInterval(), 1.0);
}

// --- The state machine ---

TEST_F(SceneTest, EveryRealChangePostsTwoNotificationsThePreviousFirstAndTheSameStateNone)
{
    launchScene();
    auto s = scene();
    // This drops the build's "0>1", so only the changes made below are counted.
    clearStateChanges();
    s->setCurrentGameState(GameStatePlates);
    // Setting the state it already has posts nothing: no "prev 2" or "new 2" appears a second
    // time.
    s->setCurrentGameState(GameStatePlates);
    s->setCurrentGameState(GameStateCups);
    EXPECT_EQ(stateNotifications(), (std::vector<std::string> { "prev 1", "new 2", "prev 2", "new 3" }));
    EXPECT_EQ(s->currentGameStateValue(), GameStateCups);
    // The trace shows the numbers too.
    EXPECT_FALSE(traceTexts("notification", "kGameStateChangeNewStateNotification object=GameState(3)").empty());
}

TEST_F(SceneTest, CandlesFadeInLeavingTheClothStageAndFlickerLeavingTheCookieStage)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStatePlates);
    // Halfway through the fade, the model alpha is already 1 while the shown opacity is still on
    // its way there.
    advanceSeconds(0.5);
    for (auto const& light : s->lights()) {
        EXPECT_EQ(light->alpha(), 1.0);
        EXPECT_GT(light->layer().presentation().opacity, 0.1);
        EXPECT_LT(light->layer().presentation().opacity, 0.9);
        EXPECT_FALSE(light->isLit());
    }
    // By 1.1 s in total the fade has finished.
    advanceSeconds(0.6);
    for (auto const& light : s->lights())
        EXPECT_EQ(light->layer().presentation().opacity, 1.0);
    s->setCurrentGameState(GameStateCups);
    // Passing through the cups stage and into the cookie stage leaves the candles unlit.
    s->setCurrentGameState(GameStateCookies);
    for (auto const& light : s->lights())
        EXPECT_FALSE(light->isLit());
    // A count of 6 makes the instructions stage skip its overlay and go straight on to serving,
    // which is where the candles light and flicker.
    core::UserDefaults::standard().setInteger(kInstructionsViewShownCountKey, 6);
    s->setCurrentGameState(GameStateInstructions);
    for (auto const& light : s->lights()) {
        EXPECT_TRUE(light->isLit());
        EXPECT_TRUE(light->isAnimating());
    }
}

TEST_F(SceneTest, TheButtonOverACandleLightsItAndPutsItOut)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStatePlates); // the candles fade in
    // One second lets the fade finish before the candle is tapped.
    advanceSeconds(1.0);
    auto const candle = s->lights()[1];
    tap(candle->center());
    EXPECT_TRUE(candle->isLit());
    EXPECT_TRUE(candle->isAnimating());
    tap(candle->center());
    EXPECT_FALSE(candle->isLit());
    // Once put out, the candle's fire animation stops as well.
    EXPECT_FALSE(candle->fire()->isAnimating());
    // A tap toggles only the candle under the finger.
    EXPECT_FALSE(s->lights()[0]->isLit());
}

TEST_F(SceneTest, ACompletedStageTakesTheStragglersAwayAndTheTrayOutAndBackFilled)
{
    launchScene();
    // The tray finishes its first slide-in before the stage is forced on.
    advanceSeconds(1.0);
    auto s = scene();
    s->setCurrentGameState(GameStatePlates);
    // This fills the tray with plates directly, without waiting for the stage-change refill.
    s->accessoryMenu()->populateForGameState(GameStatePlates);

    // Two plates: nothing yet.
    std::vector<std::shared_ptr<PlaceMat>> const two { s->leftSpot(), s->rightSpot() };
    for (auto const& mat : two) {
        auto plate = Accessory::make();
        plate->setType(AccessoryTypePlate);
        s->view()->addSubview(plate);
        mat->placeAccessory(plate);
    }
    // A stage is checked after each touch-down on an item: a touch on a tray plate does it.
    auto trayPlate = std::dynamic_pointer_cast<Accessory>(s->accessoryMenu()->subviews().back());
    ASSERT_NE(trayPlate, nullptr);
    // Converting to nil gives window coordinates, which is what tap and drag expect.
    auto const trayPoint = trayPlate->superview()->convertPointToView(trayPlate->center(), nullptr);
    tap(trayPoint);
    EXPECT_EQ(s->currentGameStateValue(), GameStatePlates);
    EXPECT_FALSE(s->accessoryMenu()->isTrayHidden());

    // The third plate completes it while a second finger drags a plate over the table.
    drag(trayPoint, { 384, 500 }, 6, 2, false);
    ASSERT_EQ(s->trackingItems().size(), 1u);
    auto straggler = s->trackingItems().front();
    auto third = Accessory::make();
    third->setType(AccessoryTypePlate);
    s->view()->addSubview(third);
    // The third plate is placed directly; the check happens only on the next touch event, which
    // finger 2's move supplies.
    s->topSpot()->placeAccessory(third);
    touchMove({ 390, 500 }, 2);
    stepFrames(1);
    // All three mats holding plates completes the stage, and the state moves on to cups.
    EXPECT_EQ(s->currentGameStateValue(), GameStateCups);
    // The item still being dragged is hidden, stops panning and is dropped from tracking, so it
    // cannot land on a mat of the new stage.
    EXPECT_TRUE(straggler->isHidden());
    EXPECT_FALSE(straggler->panningEnabled());
    EXPECT_TRUE(s->trackingItems().empty());
    EXPECT_TRUE(s->accessoryMenu()->isTrayHidden());
    EXPECT_FALSE(traceTexts("notification", "HideHintsNotification").empty());
    // The straggler is still in the view 0.9 s after the change and has left it by 1.1 s.
    advanceSeconds(0.9);
    EXPECT_EQ(straggler->superview(), s->view());
    advanceSeconds(0.2);
    EXPECT_EQ(straggler->superview(), nullptr);
    // Lifting the finger after the straggler has been removed must not bring it back.
    touchUp({ 390, 500 }, 2);

    // Once out of sight the tray comes back with the cups.
    advanceSeconds(1.0);
    EXPECT_FALSE(s->accessoryMenu()->isTrayHidden());
    // Twelve items: the tray comes back holding the cups.
    EXPECT_EQ(s->accessoryMenu()->numberOfItems(), 12u);
}

// --- The instructions overlay ---

struct CountCase {
    // The stored shown count before the scene launches.
    std::int64_t countBefore;
    // Whether the overlay is expected to join the scene's view.
    bool overlayShows;
    // The stored count expected after the instructions stage has been entered.
    std::int64_t countAfter;
};

class InstructionsCount : public SceneTest, public testing::WithParamInterface<CountCase> {};

TEST_P(InstructionsCount, TheOverlayShowsUntilItHasBeenShownSixTimes)
{
    auto const [before, shows, after] = GetParam();
    // The count is stored before launch, so the scene reads it from the defaults.
    host.setDefault(kInstructionsViewShownCountKey, core::Value(before));
    launchScene();
    auto s = scene();
    // Going to cookies first makes the change to instructions a real change, "4>5".
    s->setCurrentGameState(GameStateCookies);
    clearStateChanges();
    s->setCurrentGameState(GameStateInstructions);
    EXPECT_EQ(s->instructionsView()->superview() == s->view(), shows);
    // The count goes up only when the overlay shows: 5 becomes 6, while 6 and 9 stay as they are.
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(kInstructionsViewShownCountKey), after);
    // The flag is process-wide and static, and it is set whether or not the overlay showed.
    EXPECT_TRUE(ZorbelViewController::instructionsShown());
    if (shows) {
        EXPECT_EQ(stateChanges(), (std::vector<std::string> { "4>5" }));
    } else {
        // Straight through, with the serving set-up once (the radio starts one channel).
        EXPECT_EQ(stateChanges(), (std::vector<std::string> { "4>5", "5>6" }));
        EXPECT_EQ(s->currentGameStateValue(), GameStateServing);
        advanceSeconds(1.0);
        // Exactly one track starts, whichever channel the radio drew.
        EXPECT_EQ(traceTexts("sound", "play song1.mp3").size() + traceTexts("sound", "play steelguitar.mp3").size(), 1u);
    }
}

// 0 and 5 are still below six showings, so the overlay shows; 6 and 9 skip it.
INSTANTIATE_TEST_SUITE_P(Counts, InstructionsCount,
    testing::Values(CountCase { 0, true, 1 }, CountCase { 5, true, 6 }, CountCase { 6, false, 6 }, CountCase { 9, false, 9 }));

TEST_F(SceneTest, TheOverlayFadesInTakesOneTapAndAdvancesExactlyOnce)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStateCookies);
    s->setCurrentGameState(GameStateInstructions);
    auto overlay = s->instructionsView();
    // The overlay covers the scene's whole bounds with half-transparent black.
    EXPECT_EQ(overlay->frame(), s->view()->bounds());
    EXPECT_EQ(overlay->backgroundColor(), ui::Color::rgba(0, 0, 0, 0.5));
    // It is the frontmost subview, so it receives every tap on the scene.
    EXPECT_EQ(s->view()->subviews().back(), overlay);
    advanceSeconds(0.5);
    EXPECT_GT(overlay->layer().presentation().opacity, 0.1);
    EXPECT_LT(overlay->layer().presentation().opacity, 0.9);
    advanceSeconds(0.6);
    // The fade-in takes about 1 s, matching the candles' fade.
    EXPECT_EQ(overlay->layer().presentation().opacity, 1.0);

    // The overlay covers the scene: a tap on a mat under it reaches nothing else.
    clearStateChanges();
    // Three taps 0.4 s apart; the first one starts the fade-out.
    tap({ 384, 500 });
    advanceSeconds(0.4);
    tap({ 300, 300 });
    advanceSeconds(0.4);
    tap({ 500, 600 });
    // At 0.8 s after the first tap the overlay is still fading out and still in the view.
    EXPECT_EQ(overlay->superview(), s->view()) << "still fading";
    advanceSeconds(1.0);
    EXPECT_EQ(overlay->superview(), nullptr);
    // One change only: the later taps during the fade-out do not advance the state again.
    EXPECT_EQ(stateChanges(), (std::vector<std::string> { "5>6" }));
    EXPECT_EQ(s->currentGameStateValue(), GameStateServing);
    // Three more seconds leave the state at serving.
    advanceSeconds(3.0);
    EXPECT_EQ(s->currentGameStateValue(), GameStateServing);
    // From 0 the count went up by one showing.
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(kInstructionsViewShownCountKey), 1);
}

TEST_F(SceneTest, TheOverlayShowsAtMostOncePerProcess)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStateCookies);
    s->setCurrentGameState(GameStateInstructions);
    // Going back to cookies and taking the overlay off by hand gives the overlay a second chance
    // to show.
    s->setCurrentGameState(GameStateCookies);
    s->instructionsView()->removeFromSuperview();
    s->setCurrentGameState(GameStateInstructions);
    // It does not show a second time: the process-wide flag sends the stage straight on to
    // serving, and the count stays at 1.
    EXPECT_EQ(s->instructionsView()->superview(), nullptr);
    EXPECT_EQ(s->currentGameStateValue(), GameStateServing);
    EXPECT_EQ(core::UserDefaults::standard().integerForKey(kInstructionsViewShownCountKey), 1);
}

// --- Serving ---

TEST_F(SceneTest, TheServingSetUpBringsPotsPlatesDispenserAndRadioIn)
{
    launchScene();
    auto s = scene();
    // Cups go on every mat, so each mat's cup can be checked for the pulse below.
    layOnEveryMat(*s, AccessoryTypeCup);
    host.scriptRandom({ 1 }); // the radio's channel: 1 + (1 & 1) = 2
    s->setCurrentGameState(GameStateServing);
    EXPECT_FALSE(s->teaPot()->isHidden());
    EXPECT_FALSE(s->lemonadePot()->isHidden());
    double const potWidth = s->teaPot()->frame().width();
    // The tea pot moves from x = 710 to 470, 240 points to the left, because it starts in the
    // right half of the canvas.
    EXPECT_EQ(s->teaPot()->frame().origin.x, 470);
    // The lemonade pot starts in the left half and moves 260 points right, from 35 - width to 295
    // - width.
    EXPECT_EQ(s->lemonadePot()->frame().origin.x, 295 - potWidth);
    for (auto const& plate : { s->leftPlate(), s->middlePlate(), s->rightPlate() }) {
        // The serving plates stop with their bottom edge 10 points above the canvas bottom.
        EXPECT_EQ(plate->frame().maxY(), 1024 - 10);
        EXPECT_EQ(plate->alpha(), 1.0);
        // Still on their way up from below the canvas.
        EXPECT_GT(plate->layer().presentation().position.y, plate->center().y);
    }
    // The dispenser's top ends at 920 - 280 = 640.
    EXPECT_EQ(s->dispenser()->frame().origin.y, 920 - 280);
    EXPECT_EQ(s->dispenser()->alpha(), 1.0);
    auto const radio = s->radio()->frame().size;
    // The radio comes in from the right and stops 10 points inside the right and top edges.
    expectNear(s->radio()->center(), { 768 - radio.width / 2 - 10, radio.height / 2 + 10 }, "radio");
    EXPECT_EQ(s->radio()->channel(), 2);
    for (auto const& mat : mats(*s)) {
        ASSERT_NE(mat->cup(), nullptr);
        // Every cup pulses its highlight while serving.
        EXPECT_TRUE(mat->cup()->highlight()->layer().hasAnimations()) << "the cups pulse";
    }
    advanceSeconds(1.0);
    // After 1 s the plates have reached their model position.
    EXPECT_EQ(s->leftPlate()->layer().presentation().position, s->leftPlate()->center());
    // With channel 2, the track that plays is steelguitar.mp3.
    EXPECT_EQ(traceTexts("sound", "play steelguitar.mp3").size(), 1u);
}

struct PotCase {
    // The tea pot's origin x, set before serving starts.
    double originX;
    // The origin x the serving set-up is expected to move it to.
    double expectedX;
};

class PotServingPosition : public SceneTest, public testing::WithParamInterface<PotCase> {};

TEST_P(PotServingPosition, MovesLeftFromTheRightHalfElseRight)
{
    auto const [origin, expected] = GetParam();
    launchScene();
    auto s = scene();
    // Only the x of the origin changes; the rest of the frame stays as built.
    auto frame = s->teaPot()->frame();
    frame.origin.x = origin;
    s->teaPot()->setFrame(frame);
    s->setCurrentGameState(GameStateServing);
    EXPECT_EQ(s->teaPot()->frame().origin.x, expected);
}

// 710 and 384.5 are right of the middle (384) and move 240 left, to 470 and 144.5; 384 and -200
// move 260 right, to 644 and 60. So 384 itself counts as the left half.
INSTANTIATE_TEST_SUITE_P(Origins, PotServingPosition,
    testing::Values(PotCase { 710, 470 }, PotCase { 384, 644 }, PotCase { 384.5, 144.5 }, PotCase { -200, 60 }));

TEST_F(SceneTest, ServingDoneBringsTheBowlOnceAndALooseCookieKeepsItAway)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStateServing);
    // One second lets the serving pieces finish arriving.
    advanceSeconds(1.0);
    // Every guest has finished (no cookies on the mats) and the serving plates are empty.
    for (auto const& plate : { s->leftPlate(), s->middlePlate(), s->rightPlate() }) {
        // The subviews are copied first, because removing a cookie changes the plate's list.
        auto const cookies = plate->subviews();
        for (auto const& cookie : cookies)
            cookie->removeFromSuperview();
    }
    // A cookie lying on the table keeps the bowl away; a touch on an item checks the stage.
    auto loose = Accessory::make();
    loose->setType(AccessoryTypeCookie);
    // With the scene as its delegate, a touch on the loose cookie reaches the scene's stage check.
    loose->setDelegate(s);
    loose->setCenter({ 384, 560 });
    s->view()->addSubview(loose);
    tap({ 384, 560 });
    // The loose cookie on the table keeps the bowl hidden although every plate is empty.
    EXPECT_TRUE(s->dishBowl()->isBowlHidden());

    loose->removeFromSuperview();
    auto const pot = s->teaPot()->center();
    // With the cookie gone, a touch on the pot runs the check again and the bowl is asked for.
    tap(pot);
    auto const bowl = s->dishBowl();
    EXPECT_FALSE(bowl->isBowlHidden());
    // The slide is stored under the "transform" key, and the later checks compare against this
    // same animation object.
    auto const slide = bowl->layer().animationForKey("transform");
    ASSERT_NE(slide, nullptr);
    // Asked once: later checks leave the slide running.
    advanceSeconds(0.5);
    tap(s->teaPot()->center());
    // The same animation object is still there, so the second check did not restart the slide.
    EXPECT_EQ(bowl->layer().animationForKey("transform"), slide);
    // The bowl waits 2.0 s, then slides in for 2.0 s.
    advanceSeconds(1.3);
    // At 1.8 s the bowl is still waiting, 50 points further below its own height.
    EXPECT_EQ(bowl->layer().presentation().transform.ty, bowl->bounds().height() + 50);
    advanceSeconds(2.2);
    EXPECT_EQ(bowl->layer().presentation().transform.ty, 0);
    // By 4.0 s the slide has finished and its animation has been removed.
    EXPECT_EQ(bowl->layer().animationForKey("transform"), nullptr);
}

// --- The game-over menu ---

TEST_F(SceneTest, TheGameOverMenuDimsInOneSecondAndSlidesThePanelInInPointSevenSeconds)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStateGameOver);
    auto over = s->gameOverView();
    auto panel = s->menuView();
    EXPECT_FALSE(over->isHidden());
    // The game-over layer covers the whole scene and is the frontmost subview.
    EXPECT_EQ(over->frame(), s->view()->bounds());
    EXPECT_EQ(s->view()->subviews().back(), over);
    double const width = panel->bounds().width();
    // The panel starts one full width to the left of its place.
    EXPECT_NEAR(panel->layer().presentation().transform.tx, -width, 1e-6);

    advanceSeconds(0.35);
    auto dim = over->layer().presentation().backgroundColor.alpha;
    // At 0.35 s the dimming has passed 0.05 but is still below 0.45, on its way to 0.5.
    EXPECT_GT(dim, 0.05);
    EXPECT_LT(dim, 0.45);
    double const midSlide = panel->layer().presentation().transform.tx;
    EXPECT_GT(midSlide, -width);
    // At 0.35 s the panel is partly in and has not passed its resting place.
    EXPECT_LE(midSlide, 0);
    advanceSeconds(0.4); // 0.75 s: the panel is home, the dimming not yet full
    EXPECT_NEAR(panel->layer().presentation().transform.tx, 0, 1e-6);
    EXPECT_LT(over->layer().presentation().backgroundColor.alpha, 0.5);
    advanceSeconds(0.3);
    // At 1.05 s the dimming has reached its full 0.5, and it stays there.
    EXPECT_NEAR(over->layer().presentation().backgroundColor.alpha, 0.5, 1e-6);
    advanceSeconds(5.0);
    EXPECT_NEAR(over->layer().presentation().backgroundColor.alpha, 0.5, 1e-6);
    EXPECT_NEAR(panel->layer().presentation().transform.tx, 0, 1e-6);
}

TEST_F(SceneTest, ThePanelSwingsFiftyPointsBackBeforeSettling)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStateGameOver);
    auto panel = s->menuView();
    // Starting at 0 means only a swing back to the left after arrival can lower the minimum.
    double leftmostAfterArrival = 0;
    bool arrived = false;
    for (int i = 0; i < 45; ++i) {
        stepFrames(1);
        double const tx = panel->layer().presentation().transform.tx;
        // Arrival is the first frame on which the panel reaches 0 within 1e-6.
        if (tx > -1e-6)
            arrived = true;
        if (arrived)
            leftmostAfterArrival = std::min(leftmostAfterArrival, tx);
    }
    // After arriving, the panel swings back about 50 points, within 2, before it settles.
    EXPECT_NEAR(leftmostAfterArrival, -50, 2);
}

// --- Lifetime ---

TEST_F(SceneTest, HomeDismissesTheSceneWhichStopsEverythingAndIsDestroyed)
{
    launchScene();
    // The weak pointer shows whether anything still keeps the scene alive after the dismissal.
    std::weak_ptr<ZorbelViewController> weak = scene();
    {
        // The strong pointer lives only inside this block, so the test itself does not keep the
        // scene alive.
        auto s = scene();
        s->setCurrentGameState(GameStateGameOver);
        advanceSeconds(1.0);
    }
    // The home button's centre in the panel's coordinates, converted to the window.
    auto const homeCentre = scene()->menuView()->convertPointToView({ 135, 183 }, nullptr);
    tap(homeCentre);
    advanceSeconds(0.5); // the cross-dissolve
    EXPECT_EQ(scene(), nullptr) << "dismissed";
    EXPECT_TRUE(weak.expired()) << "nothing keeps the scene alive";
    // The dismissed scene no longer receives accelerometer readings.
    EXPECT_EQ(ui::Accelerometer::shared().delegate(), nullptr);
}

TEST_F(SceneTest, AGoneSceneRunsNoMoreFramesTicksOrReadings)
{
    launchScene();
    auto s = scene();
    s->setCurrentGameState(GameStateGameOver);
    advanceSeconds(1.0);
    // The button's action is called directly while s still holds the scene, so the torn-down
    // object can be read afterwards.
    s->homeButtonPressed();
    advanceSeconds(1.0);
    EXPECT_TRUE(s->isTornDown());
    auto const frames = s->displayUpdateCount();
    auto const tics = s->ticCount();
    stepFrames(30);
    advanceSeconds(2.0);
    // Neither the display callback nor the request timer runs for the torn-down scene.
    EXPECT_EQ(s->displayUpdateCount(), frames);
    EXPECT_EQ(s->ticCount(), tics);
    EXPECT_EQ(ui::Accelerometer::shared().delegate(), nullptr);
}

TEST_F(SceneTest, RestartReplacesTheSceneByAFirstBuildAndKeepsInstructionsShown)
{
    launchScene();
    auto old = scene();
    std::weak_ptr<ZorbelViewController> weakOld = old;
    old->setCurrentGameState(GameStateCookies);
    old->setCurrentGameState(GameStateInstructions);
    ASSERT_TRUE(ZorbelViewController::instructionsShown());
    // A tap dismisses the instructions overlay.
    tap({ 384, 512 });
    // 1.1 s lets the overlay finish fading out and the state reach serving.
    advanceSeconds(1.1);
    ASSERT_EQ(old->currentGameStateValue(), GameStateServing);
    old->setCurrentGameState(GameStateGameOver);
    advanceSeconds(1.0);
    clearStateChanges();
    // Only the sounds logged from this mark on are checked at the end.
    auto const mark = traceMark();
    // The restart button's centre in the panel, at the same height as home and 150 points to its
    // right.
    auto const restartCentre = old->menuView()->convertPointToView({ 285, 183 }, nullptr);
    // The strong reference is dropped before the tap, so only the host's own references keep the
    // old scene alive.
    old.reset();
    tap(restartCentre);
    auto fresh = scene();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh.get(), weakOld.lock().get());
    EXPECT_EQ(fresh->currentGameStateValue(), GameStateTableCloth);
    // The fresh scene makes the same single "0>1" change as a first launch.
    EXPECT_EQ(stateChanges(), (std::vector<std::string> { "0>1" }));
    // The flag outlives the scene, so the fresh party will not show the overlay again.
    EXPECT_TRUE(ZorbelViewController::instructionsShown());
    EXPECT_TRUE(fresh->teaPot()->isHidden());
    EXPECT_EQ(fresh->lights()[0]->alpha(), 0);
    EXPECT_TRUE(fresh->gameOverView()->isHidden());
    EXPECT_EQ(fresh->accessoryMenu()->numberOfItems(), 3u);
    advanceSeconds(1.5);
    // By 1.5 s the old scene has been destroyed.
    EXPECT_TRUE(weakOld.expired());
    // The accelerometer delegate has moved over to the fresh scene.
    EXPECT_EQ(ui::Accelerometer::shared().delegate().get(), static_cast<ui::AccelerometerDelegate*>(fresh.get()));
    EXPECT_FALSE(fresh->accessoryMenu()->isTrayHidden());
    EXPECT_EQ(fresh->accessoryMenu()->layer().presentation().transform.ty, 0) << "the tray slid in";
    EXPECT_EQ(root()->presentedViewController(), fresh);
    // The finished party's music stopped with it, and the fresh build is silent.
    auto const sounds = traceSince(mark, "sound");
    // Exactly one sound since the mark: a stop of an .mp3 track.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NE(sounds[0].find("sound stop "), std::string::npos) << sounds[0];
    EXPECT_NE(sounds[0].find(".mp3"), std::string::npos) << sounds[0];
}

// Not a check: writes docs/screenshots/scene.png (the tray slid in) and scene-serving.png.
TEST_F(SceneTest, DISABLED_WriteScreenshots)
{
    // A count of 6 skips the overlay in both pictures.
    host.setDefault(kInstructionsViewShownCountKey, core::Value(std::int64_t(6)));
    launchScene();
    advanceSeconds(1.5);
    // The pictures go into the source tree's docs folder, which is created if it is missing.
    std::filesystem::path const folder = std::filesystem::path(ZORBEL_SOURCE_DIR) / "docs" / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(host.writeScreenshot(folder / "scene.png"));
    auto s = scene();
    s->setCurrentGameState(GameStatePlates);
    layOnEveryMat(*s, AccessoryTypePlate);
    layOnEveryMat(*s, AccessoryTypeCup);
    layOnEveryMat(*s, AccessoryTypeCookie);
    // A cloth tile and an identity transform make the cloth visible; the build leaves it shrunk to
    // almost nothing.
    s->tableCloth()->setTableClothTile("cloth_dots_pink_tile.png");
    s->tableCloth()->setTransform(ui::AffineTransform::identity());
    s->setCurrentGameState(GameStateCookies);
    s->setCurrentGameState(GameStateInstructions);
    // The tray is hidden for the serving picture.
    s->accessoryMenu()->setHidden(true, false);
    advanceSeconds(2.0);
    EXPECT_TRUE(host.writeScreenshot(folder / "scene-serving.png"));
}
