#pragma once
// ZorbelViewController: the play scene. One is made each time the child presses play and runs one
// party for three guests, stage by stage (GameState): the cloth, plates, cups and cookies laid from the
// tray onto the three place mats, the instructions overlay, serving (pouring, bites and sips, spills,
// requests), washing up, and the game-over menu with home and restart.
//
// Its view and outlets come from the interface file "ZorbelViewController". The scene is built at
// each will-appear (candles, radio, pots, request timer, the tray filled for the cloth stage) and the
// tray slides in at did-appear. It routes every report of the table items (AccessoryDelegate), hears
// the tray (AccessoryMenuDelegate) and the dish bowl (DishBowlDelegate), and reads the tilt while
// washing up (ui::AccelerometerDelegate).
//
// Lifetime: the menu presents it; home dismisses it; restart replaces it, without animation, by a
// fresh scene presented in its place (so a restarted party is exactly a first party). When it goes
// (tearDown(), at its did-disappear) its display callback and request timer stop, it stops being the
// accelerometer's delegate (only when it still is) and every sound it, its pots or its radio own
// stops; nothing of it runs afterwards. The run loop, the accelerometer, the views and the table
// items hold it weakly, so it is destroyed once its presenter lets go of it.
//
// Threads: main thread only, except the build's background job, which preloads the tray's cup
// pictures (it touches no view); the scene waits for it when it goes.
//
// The implementation is split by concern: ZorbelViewController.cpp (construction and lifetime, the
// state machine, the overlay and the game-over menu), ZorbelViewControllerBuild.cpp (the scene build
// and the serving set-up), ZorbelViewControllerRouting.cpp (the table items' touches, bites and
// sips), ZorbelViewControllerDragging.cpp (drags and drops of the cloth and the pieces) and
// ZorbelViewControllerServing.cpp (the per-frame pouring, the request timer, the tilt and the dish
// bowl). Where things go and how long they take is in SceneLayout.h.

#include "table/AccessoryDelegate.h"
#include "table/AccessoryMenuDelegate.h"
#include "table/DishBowlDelegate.h"
#include "table/GameTypes.h"

#include "ui/Accelerometer.h"
#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include "catalogue/QMAudioPlayer.h"

#include "core/Object.h"
#include "core/ScheduledCall.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class Accessory;
class AccessoryMenu;
class CookiePlate;
class Cup;
class DishBowl;
class Light;
class PlaceMat;
class Pot;
class Radio;
class TableClothView;
class TissueDispenser;

namespace ui {
class ImageView;
class PanGestureRecognizer;
class TapGestureRecognizer;
class View;
}

// Posted at every change of state, the state left first; the object is the state as a number.
inline constexpr char const* kGameStateChangePreviousStateNotification = "kGameStateChangePreviousStateNotification";
inline constexpr char const* kGameStateChangeNewStateNotification = "kGameStateChangeNewStateNotification";
// The user-defaults key counting how often the instructions overlay was shown.
inline constexpr char const* kInstructionsViewShownCountKey = "InstructionsViewShownCount";

class ZorbelViewController final : public ui::ViewController,
                                   public ui::AccelerometerDelegate,
                                   public AccessoryDelegate,
                                   public AccessoryMenuDelegate,
                                   public DishBowlDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    // The object of the two game-state notifications: the state as a number.
    class StateNumber final : public core::Object {
    public:
        explicit StateNumber(GameState state) : m_state(state) {}
        GameState value() const { return m_state; }
        // "GameState(4)": the trace shows the number.
        std::string className() const override;

    private:
        GameState m_state;
    };

    // A new scene (construction becomes the accelerometer's delegate and starts the display callback,
    // which needs the scene owned, hence make()).
    static std::shared_ptr<ZorbelViewController> make();
    explicit ZorbelViewController(Token);
    ~ZorbelViewController() override;

    // The process-wide "overlay was shown" flag (kept in the core::Context); set by the overlay or a
    // build that finds the count at 6 or more.
    static bool instructionsShown();

    // --- State ---
    GameState currentGameStateValue() const { return m_currentGameState; }
    void setCurrentGameState(GameState state);
    std::int64_t clothNumber() const override { return m_clothNumber; }
    void setClothNumber(std::int64_t number) override { m_clothNumber = number; }
    float dynamicSpillProbability() const { return m_dynamicSpillProbability; }
    std::array<std::int64_t, 3> cookieChoices() const { return { m_cookieChoice1, m_cookieChoice2, m_cookieChoice3 }; }
    std::vector<std::shared_ptr<Accessory>> const& piecesOnTable() const { return m_piecesOnTable; }
    std::vector<std::shared_ptr<Accessory>> const& trackingItems() const { return m_tracking; }
    // YES when no guest shows a request bubble.
    bool willShowSpeachBubble() const;

    // --- Outlets and the pieces the build makes ---
    std::shared_ptr<ui::View> const& gameOverView() const { return m_gameOverView; }
    std::shared_ptr<ui::View> const& menuView() const { return m_menuView; }
    std::shared_ptr<ui::View> const& instructionsView() const { return m_instructionsView; }
    std::shared_ptr<AccessoryMenu> const& accessoryMenu() const { return m_accessoryMenu; }
    std::shared_ptr<DishBowl> const& dishBowl() const { return m_dishBowl; }
    std::shared_ptr<PlaceMat> const& leftSpot() const { return m_leftSpot; }
    std::shared_ptr<PlaceMat> const& rightSpot() const { return m_rightSpot; }
    std::shared_ptr<PlaceMat> const& topSpot() const { return m_topSpot; }
    std::shared_ptr<ui::ImageView> const& tableClothHint() const { return m_tableClothHint; }
    std::shared_ptr<TableClothView> const& tableCloth() const { return m_tableCloth; }
    std::shared_ptr<TissueDispenser> const& dispenser() const { return m_dispenser; }
    std::shared_ptr<CookiePlate> const& leftPlate() const { return m_leftPlate; }
    std::shared_ptr<CookiePlate> const& middlePlate() const { return m_middlePlate; }
    std::shared_ptr<CookiePlate> const& rightPlate() const { return m_rightPlate; }
    std::shared_ptr<Pot> const& teaPot() const { return m_teaPot; }
    std::shared_ptr<Pot> const& lemonadePot() const { return m_lemonadePot; }
    std::shared_ptr<Radio> const& radio() const { return m_radio; }
    std::array<std::shared_ptr<Light>, 3> lights() const { return { m_light1, m_light2, m_light3 }; }

    // How often the display callback and the request timer have run (tests count them).
    std::uint64_t displayUpdateCount() const { return m_displayUpdateCount; }
    std::uint64_t ticCount() const { return m_ticCount; }
    bool isTornDown() const { return m_tornDown; }
    // The scene's own sound token (sounds it plays for itself).
    SoundContext soundContext() const { return m_soundContext; }

    // --- Game-over buttons ---
    void homeButtonPressed();
    void restartButtonPressed();

    // Stops everything that would run the scene on: display callback, request timer, accelerometer
    // delegate, sounds. Called when the scene goes; safe to call twice.
    void tearDown();

    // --- ui::ViewController ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;
    ActionHandler actionNamed(std::string const& name) override;

    // --- AccessoryDelegate (routing of the table items' touches and drags) ---
    void accessoryWasTouched(std::shared_ptr<Accessory> const& accessory) override;
    void accessoryDidBecomeGestureControlled(std::shared_ptr<Accessory> const& accessory) override;
    void accessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan) override;
    void accessoryTouchEnded(std::shared_ptr<Accessory> const& accessory) override;
    void accessoryTouchCancelled(std::shared_ptr<Accessory> const& accessory) override;
    bool accessoryShouldTransitionToMode(std::shared_ptr<Accessory> const& accessory, AccessoryMode mode) override;
    void accessoryWasTapped(std::shared_ptr<Accessory> const& accessory, ui::TapGestureRecognizer& tap) override;
    std::optional<GameState> currentGameState() const override { return m_currentGameState; }

    // --- AccessoryMenuDelegate ---
    void accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const& menu) override;
    void accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const& menu) override;

    // --- DishBowlDelegate ---
    void dishBowlWillAppear(std::shared_ptr<DishBowl> const& bowl) override;
    void dishBowlDidAppear(std::shared_ptr<DishBowl> const& bowl) override;
    void dishBowlWillDisappear(std::shared_ptr<DishBowl> const& bowl) override;
    void dishBowlDidDisappear(std::shared_ptr<DishBowl> const& bowl) override;

    // --- ui::AccelerometerDelegate ---
    void accelerometerDidAccelerate(double x, double y, double z) override;

private:
    // --- Lifetime (ZorbelViewController.cpp) ---
    void initialize();
    // The scene behind `weak` while it is still here: alive and not torn down. The run loop, animation
    // ends and delayed calls hold the scene weakly and reach it only through this check, so that
    // nothing of a scene that has gone runs.
    static std::shared_ptr<ZorbelViewController> stillHere(std::weak_ptr<ZorbelViewController> const& weak);
    // `step` as a callback that holds the scene weakly and runs, with the scene and the callback's own
    // arguments, only while the scene is still here.
    template<typename Step>
    auto whileHere(Step step);

    // --- The state machine, the overlay and the game-over menu (ZorbelViewController.cpp) ---
    void updateGameState();
    void endLayingStage();
    bool servingIsDone();
    void setTableClothHidden(bool hidden, bool animated);
    void showGameOverMenu();
    void showInstructionsView();
    void instructionsViewTapped();
    void instructionsFadeOutAnimationDidStop(bool finished);
    void skipInstructionsWhenSeenOften();

    // --- The scene build (ZorbelViewControllerBuild.cpp), in the order viewWillAppear runs it ---
    void addGameOverLayer();
    void attachInstructionsTap();
    void layOutPlaces();
    void placeCandles();
    void placeRadio();
    void prepareClothHint();
    void fitDishBowl();
    void listenToTrayAndBowl();
    void spreadTableCloth();
    void placePots();
    void startAskTimer();
    void hideServingPieces();
    void startBackgroundSetup();
    void backgroundSetup();
    void joinBackgroundSetup();
    void startParty();

    // --- The serving set-up (ZorbelViewControllerBuild.cpp) ---
    void servingSetUp();
    void fillServingPlates();
    void highlightLaidPieces();
    void moveServingPiecesIn();
    void spreadServingPiecesOnPhone();

    // --- Routing of touches (ZorbelViewControllerRouting.cpp) ---
    void liftCloth(std::shared_ptr<Accessory> const& cloth);
    void liftCookie(Accessory& cookie);
    void serveGuest(Accessory& item);
    void askForAnotherCookie(std::shared_ptr<PlaceMat> const& mat);
    void takeBite(Accessory& cookie);
    void takeSip(Cup& cup, std::shared_ptr<PlaceMat> const& mat);
    std::int64_t randomCookiePlateAssetIndex();

    // --- Drags (ZorbelViewControllerDragging.cpp) ---
    void tableClothDidPan(std::shared_ptr<Accessory> const& cloth, ui::PanGestureRecognizer& pan);
    void returnClothToTray(std::shared_ptr<Accessory> const& cloth);
    void spreadChosenCloth(std::shared_ptr<Accessory> const& cloth);
    void tableClothCenterAnimationDidStop(bool finished, std::shared_ptr<Accessory> const& cloth);
    void tableClothFadeAnimationDidStop(bool finished, std::shared_ptr<Accessory> const& cloth);
    void placeableAccessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan);
    void liftIntoScene(std::shared_ptr<Accessory> const& accessory);
    void followFinger(Accessory& accessory, ui::Point step, ui::PanGestureRecognizer& pan);
    // Whether a mat took the piece.
    bool dropOnMats(std::shared_ptr<Accessory> const& accessory);
    void giveToGuest(std::shared_ptr<PlaceMat> const& mat, std::shared_ptr<Accessory> const& accessory);
    void placeOnMat(std::shared_ptr<PlaceMat> const& mat, std::shared_ptr<Accessory> const& accessory);
    void slideBackHome(std::shared_ptr<Accessory> const& accessory);
    void resetAccessoryAnimationDidStop(bool finished, std::shared_ptr<Accessory> const& accessory);
    std::vector<std::shared_ptr<PlaceMat>> placeMatsOverlappingAccessory(Accessory const& accessory) const;

    // --- Serving and washing (ZorbelViewControllerServing.cpp) ---
    void tic();
    void displayLinkUpdate();
    void dishableAccessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan);
    void potAccessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan);
    void triggerPossibleAccident(std::shared_ptr<PlaceMat> const& mat);
    void showTissueDispenserBubbleForPlaceMat(std::shared_ptr<PlaceMat> const& mat);
    void checkPotCollision(Pot& pot);
    // Into the bowl it goes, off the books, and the bowl leaves once the table is clear.
    void washAccessory(std::shared_ptr<Accessory> const& piece);

    // --- Fields ---
    GameState m_currentGameState = GameStateNone;
    std::vector<std::shared_ptr<Accessory>> m_piecesOnTable;
    std::vector<std::shared_ptr<Accessory>> m_tracking;
    bool m_isTrackingAccessory = false;
    float m_dynamicSpillProbability = 0.2f;
    std::shared_ptr<ui::View> m_gameOverView;
    std::shared_ptr<ui::View> m_menuView;
    std::shared_ptr<ui::View> m_instructionsView;
    std::shared_ptr<AccessoryMenu> m_accessoryMenu;
    std::shared_ptr<DishBowl> m_dishBowl;
    std::shared_ptr<PlaceMat> m_leftSpot;
    std::shared_ptr<PlaceMat> m_rightSpot;
    std::shared_ptr<PlaceMat> m_topSpot;
    std::shared_ptr<ui::ImageView> m_tableClothHint;
    std::shared_ptr<TableClothView> m_tableCloth;
    std::shared_ptr<TissueDispenser> m_dispenser;
    std::shared_ptr<CookiePlate> m_leftPlate;
    std::shared_ptr<CookiePlate> m_middlePlate;
    std::shared_ptr<CookiePlate> m_rightPlate;
    std::shared_ptr<Pot> m_teaPot;
    std::shared_ptr<Pot> m_lemonadePot;
    core::ScheduledCall m_askTimer;
    core::ScheduledCall m_displayLink;
    std::weak_ptr<Accessory> m_modalDragAccessory;
    std::int64_t m_cookieChoice1 = 0;
    std::int64_t m_cookieChoice2 = 0;
    std::int64_t m_cookieChoice3 = 0;
    ui::Point m_gravity;
    std::optional<double> m_dispenserAwayY; // where the bowl's arrival puts the dispenser
    std::shared_ptr<Radio> m_radio;
    std::shared_ptr<Light> m_light1;
    std::shared_ptr<Light> m_light2;
    std::shared_ptr<Light> m_light3;
    std::int64_t m_clothNumber = 0;
    bool m_instructionsTapEnabled = false;
    bool m_tornDown = false;
    std::uint64_t m_displayUpdateCount = 0;
    std::uint64_t m_ticCount = 0;
    SoundContext const m_soundContext = SoundContext::make();
    std::shared_ptr<ui::TapGestureRecognizer> m_instructionsTap;
    std::thread m_backgroundSetup;
};

template<typename Step>
auto ZorbelViewController::whileHere(Step step)
{
    return [weak = weakAs<ZorbelViewController>(), step = std::move(step)](auto&&... arguments) {
        if (auto scene = stillHere(weak))
            step(*scene, std::forward<decltype(arguments)>(arguments)...);
    };
}
