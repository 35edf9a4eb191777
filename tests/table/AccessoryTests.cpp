// Table items: the delegate's veto over every mode change, the design index, the picture rules,
// touch-down lift and release, the pan reports in order, the highlight pulse and the tilt slide.

#include "TableTestSupport.h"

#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/PlaceMat.h"

#include "ui/BasicAnimation.h"
#include "ui/Layer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using tabletest::picture;
using ui::Point;
using ui::Rect;
using ui::TouchPhase;

// The tray sits at y 800 in a 768×1024 window. A tray point (x, y) is therefore window point (x, y
// + 800), which is how the touch coordinates below are chosen.
class AccessoryTest : public tabletest::TableTest {
protected:
    std::shared_ptr<tabletest::RecorderDelegate> delegate = std::make_shared<tabletest::RecorderDelegate>(trace);
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    std::shared_ptr<AccessoryMenu> tray = AccessoryMenu::make();
    // The time of the last touch sent. It is separate from the fixture's clock and only ever
    // rises.
    double t = 0;

    void SetUp() override
    {
        TableTest::SetUp();
        tray->setFrame({ 0, 800, 768, 224 });
        window->addSubview(tray);
    }
    void TearDown() override
    {
        // The window goes first, then the tray, before the base fixture's TearDown.
        window.reset();
        tray.reset();
        TableTest::TearDown();
    }

    // A piece of `type` lying in the tray at its home slot, with the recorder as its delegate.
    std::shared_ptr<Accessory> trayPiece(AccessoryType type, std::int64_t design = 0, Point home = { 200, 100 })
    {
        auto item = Accessory::make();
        item->setType(type);
        item->setAssetIndex(design);
        item->setCenter(home);
        // The home slot equals the centre, so a released piece glides back to where it was made.
        item->setMenuPosition(home);
        // Setting the first delegate also installs the pan recognizer, as the pan recognizer test
        // checks, so these pieces can be panned.
        item->setDelegate(delegate);
        tray->addSubview(item);
        return item;
    }
    void send(std::uint64_t finger, TouchPhase phase, Point p)
    {
        // Each touch is stamped 10 ms after the previous one, so touch times never repeat or go
        // back.
        t += 0.01;
        window->sendTouches({ { finger, phase, p } }, core::TimePoint(core::seconds(t)));
    }
};

TEST_F(AccessoryTest, EveryModeChangeIsAskedOfTheDelegateAndARefusalChangesNothing)
{
    auto plate = trayPiece(AccessoryTypePlate, 1);
    EXPECT_EQ(plate->image(), picture("plate_menu_1.png"));

    // In the trace, "should N" names the asked mode: 0 is menu, 1 is table and 2 is lifted, and "
    // no" marks a refusal.
    plate->setMode(AccessoryModeMenu); // the mode it has: nobody is asked
    EXPECT_EQ(trace.take(), "");

    delegate->allowModes = false;
    plate->setMode(AccessoryModeTable);
    EXPECT_EQ(trace.take(), "should 1 no");
    EXPECT_EQ(plate->mode(), AccessoryModeMenu);
    // A refusal leaves both the mode and the menu picture as they were.
    EXPECT_EQ(plate->image(), picture("plate_menu_1.png"));

    delegate->allowModes = true;
    plate->setMode(AccessoryModeTable);
    EXPECT_EQ(trace.take(), "should 1");
    EXPECT_EQ(plate->mode(), AccessoryModeTable);
    EXPECT_EQ(plate->image(), picture("plate_table_1.png"));
    // The table picture is 81×81, and the centre stays at (200, 100) while the bounds change.
    EXPECT_EQ(plate->bounds().size, (ui::Size { 81, 81 }));
    EXPECT_EQ(plate->center(), (Point { 200, 100 })); // resized about its centre

    // Without a delegate every change is refused.
    auto orphan = Accessory::make();
    orphan->setType(AccessoryTypeCup);
    orphan->setMode(AccessoryModeTable);
    // With no delegate there is no trace to read. The mode alone shows the refusal.
    EXPECT_EQ(orphan->mode(), AccessoryModeMenu);
}

TEST_F(AccessoryTest, ATableClothAcceptedIntoAnotherModeStaysInMenuModeWithItsPicture)
{
    auto cloth = trayPiece(AccessoryTypeTableCloth, 2);
    // The delegate is asked and agrees ("should 2" without "no"), yet a cloth keeps menu mode and
    // its menu picture.
    cloth->setMode(AccessoryModeLifted);
    EXPECT_EQ(trace.take(), "should 2");
    EXPECT_EQ(cloth->mode(), AccessoryModeMenu);
    EXPECT_EQ(cloth->image(), picture("cloth_menu_2.png"));
}

TEST_F(AccessoryTest, TheDesignIsClampedToTheListAndAnEmptyListKeepsTheRequestedIndex)
{
    auto cup = trayPiece(AccessoryTypeCup); // four designs
    for (std::int64_t index : { 7, -1 }) {
        // Each case starts again from design 0, so the clamp is seen from a known index. An index
        // above the range and a negative one both end at 3, the last cup design.
        cup->setAssetIndex(0);
        cup->setAssetIndex(index);
        EXPECT_EQ(cup->assetIndex(), 3) << index;
        EXPECT_EQ(cup->image(), picture("cup_menu_3.png")) << index;
    }
    auto unknown = Accessory::make(); // "UNKNOWN.menu" is not in the catalogue
    // A piece with no type has no catalogue entry: the requested index is stored as given and no
    // picture is found.
    unknown->setAssetIndex(7);
    EXPECT_EQ(unknown->assetIndex(), 7);
    EXPECT_EQ(unknown->image(), nullptr);
}

TEST_F(AccessoryTest, AnEatenUpCookieShowsItsCrumbsAndAModeChangeResetsTheBites)
{
    auto cookie = trayPiece(AccessoryTypeCookie, 1);
    EXPECT_EQ(cookie->animationStages(), 5);
    cookie->setCurrentAnimationStage(5);
    // While the cookie is at its last stage, the picture asked for is replaced by the bite picture
    // of its design.
    cookie->setImage(picture("cookie_table_0.png"));
    EXPECT_EQ(cookie->image(), picture("cookie_bite_11.png")); // 6 * 1 + 5

    // The stage is reset after the new mode's picture was chosen, so the crumbs stay until the next
    // picture change.
    cookie->setMode(AccessoryModeTable);
    EXPECT_EQ(cookie->currentAnimationStage(), 0);
    EXPECT_EQ(cookie->image(), picture("cookie_bite_11.png"));
    // A design change picks a picture afresh. With the stage now back at 0, the table picture
    // replaces the crumbs.
    cookie->setAssetIndex(0);
    EXPECT_EQ(cookie->image(), picture("cookie_table_0.png"));
}

TEST_F(AccessoryTest, ALockedPlateOrCupKeepsItsPicture)
{
    for (auto type : { AccessoryTypePlate, AccessoryTypeCup }) {
        auto item = trayPiece(type);
        auto const before = item->image();
        // Locking means disabling panning. The mode still changes, but the picture stays the one
        // it had.
        item->setPanningEnabled(false);
        item->setMode(AccessoryModeTable);
        EXPECT_EQ(item->mode(), AccessoryModeTable) << type;
        EXPECT_EQ(item->image(), before) << type;
    }
}

TEST_F(AccessoryTest, TouchDownInTheTrayLiftsTheItemUnderTheFingerAndTheLiftGlidesItHome)
{
    auto plate = trayPiece(AccessoryTypePlate, 0, { 200, 100 });
    auto other = trayPiece(AccessoryTypePlate, 1, { 400, 100 });
    // The finger lands 10 right of and 5 below the first plate's home, and far from the second
    // plate at x 400.
    send(1, TouchPhase::Began, { 210, 905 }); // (210, 105) in the tray
    EXPECT_EQ(trace.take(), "should 2, touched");
    EXPECT_EQ(plate->mode(), AccessoryModeLifted);
    EXPECT_TRUE(plate->tracking());
    // The lift moves the centre to the finger and enlarges the piece to 100×100.
    EXPECT_EQ(plate->center(), (Point { 210, 105 }));
    EXPECT_EQ(plate->bounds().size, (ui::Size { 100, 100 }));
    EXPECT_EQ(tray->subviews().back(), plate); // brought to the front

    send(1, TouchPhase::Ended, { 210, 905 });
    // Release asks for menu mode again and sets the model centre back home at once. Within 60 ms
    // the glide shown on screen has reached home too.
    EXPECT_EQ(trace.take(), "should 0, ended");
    EXPECT_FALSE(plate->tracking());
    EXPECT_EQ(plate->mode(), AccessoryModeMenu);
    EXPECT_EQ(plate->center(), (Point { 200, 100 }));
    advance(0.06);
    EXPECT_EQ(plate->layer().presentation().position, (Point { 200, 100 }));
}

TEST_F(AccessoryTest, ACookieLiftedFromAServingPlateGlidesBackButKeepsItsMode)
{
    auto plate = CookiePlate::make();
    // Cookie2 sits at (160, 140) on the plate, which is (460, 440) in the window. The touch at
    // (470, 450) lands 10 right and 10 below it.
    plate->setFrame({ 300, 300, 240, 240 });
    window->addSubview(plate);
    plate->setDelegate(delegate);
    plate->setAssetIndex(0);
    trace.take();
    auto cookie = plate->cookie2(); // at (160, 140) on the plate
    send(1, TouchPhase::Began, { 470, 450 });
    EXPECT_EQ(trace.take(), "should 2, touched");
    EXPECT_EQ(cookie->center(), (Point { 170, 150 }));
    send(1, TouchPhase::Ended, { 470, 450 });
    // Only "ended" is reported, with no mode request, so the cookie stays lifted while its centre
    // goes back to its place on the plate.
    EXPECT_EQ(trace.take(), "ended");
    EXPECT_EQ(cookie->center(), (Point { 160, 140 }));
    EXPECT_EQ(cookie->mode(), AccessoryModeLifted);
}

TEST_F(AccessoryTest, AWashedPieceLeavesWhenItsPositionAnimationFinishes)
{
    auto cup = trayPiece(AccessoryTypeCup);
    ui::BasicAnimation toBowl("position");
    toBowl.setToValue(Point { 400, 50 });
    toBowl.setDuration(std::chrono::milliseconds(300));
    // Both animations have the cup as their delegate. Only the 300 ms position animation decides
    // when the cup leaves.
    toBowl.setDelegate(cup);
    cup->layer().addAnimation(toBowl, "wash");
    ui::BasicAnimation fade("opacity");
    fade.setToValue(0.0);
    fade.setDuration(std::chrono::seconds(5));
    fade.setDelegate(cup);
    cup->layer().addAnimation(fade, "fade");
    advance(0.2);
    EXPECT_EQ(cup->superview(), tray);
    advance(0.2);
    // By 0.4 seconds the position animation has ended. The cup is out of the tray, and the
    // unfinished five-second fade is gone with it.
    EXPECT_EQ(cup->superview(), nullptr);
    EXPECT_FALSE(cup->layer().hasAnimations());
}

TEST_F(AccessoryTest, AnItemOnAMatOrABittenCookieIsNotLiftedButTheTouchIsReported)
{
    auto mat = PlaceMat::make({ 0, 0, 380, 380 });
    window->addSubview(mat);
    auto plate = trayPiece(AccessoryTypePlate);
    // A piece on a mat is no longer in the tray, and a touch on it is reported without a lift.
    mat->addSubview(plate);
    plate->setCenter({ 100, 100 });
    send(1, TouchPhase::Began, { 100, 100 });
    EXPECT_EQ(trace.take(), "touched");
    EXPECT_EQ(plate->mode(), AccessoryModeMenu);
    EXPECT_EQ(plate->center(), (Point { 100, 100 }));
    send(1, TouchPhase::Ended, { 100, 100 });
    trace.take();

    auto cookie = trayPiece(AccessoryTypeCookie, 0, { 500, 100 });
    // Any bite, even the first stage, stops the lift. (500, 900) in the window is the cookie's
    // home (500, 100) in the tray.
    cookie->setCurrentAnimationStage(1);
    send(2, TouchPhase::Began, { 500, 900 });
    EXPECT_EQ(trace.take(), "touched");
    EXPECT_EQ(cookie->mode(), AccessoryModeMenu);
}

TEST_F(AccessoryTest, APanReportsItsStartEachStepAndItsEndInOrder)
{
    auto scene = window;
    auto plate = trayPiece(AccessoryTypePlate, 0, { 200, 100 });
    // Like the controller, the pan's start takes the piece out of the tray into the scene.
    delegate->onPan = [&](Accessory& item, ui::PanGestureRecognizer& pan) {
        if (pan.state() == ui::GestureRecognizerState::Began)
            item.moveToView(scene);
    };
    send(1, TouchPhase::Began, { 200, 900 });
    send(1, TouchPhase::Moved, { 215, 900 });
    EXPECT_TRUE(plate->tracking());
    send(1, TouchPhase::Moved, { 240, 880 });
    send(1, TouchPhase::Ended, { 240, 880 });
    // The view's touch is cancelled once the pan has begun: no lift report, and no cancel report
    // while the pan runs.
    EXPECT_EQ(trace.take(), "should 2, touched, gesture, didPan began, didPan changed, should 1, didPan ended");
    EXPECT_EQ(plate->mode(), AccessoryModeTable);
    EXPECT_FALSE(plate->tracking());
    // The move at the pan's start left the piece in the window, and it ends in table mode.
    EXPECT_EQ(plate->superview(), window);
}

TEST_F(AccessoryTest, ALockedItemReportsOnlyTheStartOfItsPan)
{
    auto plate = trayPiece(AccessoryTypePlate, 0, { 200, 100 });
    plate->setPanningEnabled(false);
    send(1, TouchPhase::Began, { 200, 900 });
    send(1, TouchPhase::Moved, { 215, 900 });
    send(1, TouchPhase::Moved, { 230, 900 });
    send(1, TouchPhase::Ended, { 230, 900 });
    // Touch-down lifts (the picture stays locked) and the cancel at the pan's start asks for menu mode
    // again; of the pan itself only its start is reported.
    EXPECT_EQ(trace.take(), "should 2, touched, gesture, should 0");
    EXPECT_FALSE(plate->tracking());
}

TEST_F(AccessoryTest, ATouchCancelledWithoutAPanIsReportedAndEndsTheTracking)
{
    auto plate = trayPiece(AccessoryTypePlate, 0, { 200, 100 });
    send(1, TouchPhase::Began, { 200, 900 });
    // The cancel comes at one second, well after the touch, and goes through the window to every
    // live touch.
    window->cancelAllTouches(core::TimePoint(core::seconds(1)));
    EXPECT_EQ(trace.take(), "should 2, touched, should 0, cancelled");
    EXPECT_FALSE(plate->tracking());
    EXPECT_EQ(plate->mode(), AccessoryModeMenu);
}

TEST_F(AccessoryTest, TheFirstDelegateInstallsOnePanRecognizerAndTheDishTakesItAway)
{
    auto cookie = trayPiece(AccessoryTypeCookie);
    // A second setDelegate must not add another recognizer: the count stays at one.
    cookie->setDelegate(delegate);
    ASSERT_EQ(cookie->gestureRecognizers().size(), 1u);
    auto pan = std::dynamic_pointer_cast<ui::PanGestureRecognizer>(cookie->gestureRecognizers()[0]);
    ASSERT_TRUE(pan);
    EXPECT_EQ(pan->minimumNumberOfTouches(), 1u);
    EXPECT_EQ(pan->maximumNumberOfTouches(), 2u);
    EXPECT_TRUE(pan->cancelsTouchesInView());

    // Preparing a cookie for the dish removes its recognizer. The next setDelegate installs
    // exactly one again.
    cookie->prepareCookieForDish();
    EXPECT_TRUE(cookie->gestureRecognizers().empty());
    cookie->setDelegate(delegate);
    EXPECT_EQ(cookie->gestureRecognizers().size(), 1u);
}

TEST_F(AccessoryTest, TheHighlightPulsesUntilRemoved)
{
    auto cookie = trayPiece(AccessoryTypeCookie, 1);
    cookie->initializeHighlight();
    auto const& highlight = *cookie->highlight();
    EXPECT_EQ(highlight.image(), picture("cookie_highlight_1.png"));
    // The highlight is 91×91 and sits 28 points up and left of the cookie's origin. It starts
    // hidden.
    EXPECT_EQ(highlight.frame(), (Rect { -28, -28, 91, 91 }));
    EXPECT_TRUE(highlight.isHidden());

    cookie->showHighlight();
    EXPECT_FALSE(highlight.isHidden());
    auto pulse = std::dynamic_pointer_cast<ui::BasicAnimation const>(highlight.layer().animationForKey("animateOpacity"));
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath(), "opacity");
    EXPECT_TRUE(pulse->autoreverses());
    EXPECT_TRUE(pulse->isEndless());
    advance(0.5);
    // The pulse runs from full to nothing in half a second and back in the next half, so the
    // opacity swings between 1 and 0 every 0.5 seconds.
    EXPECT_NEAR(highlight.layer().presentation().opacity, 0.0, 0.01);
    advance(0.5);
    EXPECT_NEAR(highlight.layer().presentation().opacity, 1.0, 0.01);
    advance(0.5);
    EXPECT_NEAR(highlight.layer().presentation().opacity, 0.0, 0.01);

    cookie->removeHighlight();
    EXPECT_TRUE(highlight.isHidden());
    // Removing the highlight hides it and takes every animation off its layer, not only the pulse.
    EXPECT_FALSE(highlight.layer().hasAnimations());
}

// updateWithGravity moves a plate by 4·gravity and a cup by 2·gravity, with y against gravity's y.
// A cookie does not move. The result is then clamped to the table rect, here x and y between 250
// and 400.
TEST_F(AccessoryTest, TheTiltSlidesPlatesFourAndCupsTwiceTheGravityWithinTheTable)
{
    struct Case {
        AccessoryType type;
        Point start;
        Point gravity;
        Point expected;
    } const cases[] = {
        { AccessoryTypePlate, { 300, 300 }, { 1, 1 }, { 304, 296 } },
        { AccessoryTypeCup, { 300, 300 }, { 1, 1 }, { 302, 298 } },
        { AccessoryTypeCookie, { 300, 300 }, { 1, 1 }, { 300, 300 } },
        { AccessoryTypePlate, { 300, 300 }, { 100, -100 }, { 400, 400 } }, // clamped to the far edges
        { AccessoryTypeCup, { 300, 300 }, { -100, 100 }, { 250, 250 } },
        { AccessoryTypeCookie, { 10, 900 }, { 0, 0 }, { 250, 400 } }, // only clamped
    };
    for (auto const& c : cases) {
        auto item = Accessory::make();
        item->setType(c.type);
        item->setCenter(c.start);
        // For example, a plate at (300, 300) with gravity (100, -100) would go to (700, 700) and
        // is clamped to (400, 400). A cup with (-100, 100) would reach (100, 100) and stops at
        // (250, 250).
        item->updateWithGravity(c.gravity, { 250, 250, 150, 150 });
        EXPECT_EQ(item->center(), c.expected) << c.type << " " << c.gravity.x;
    }
}

TEST_F(AccessoryTest, MovingKeepsThePlaceOnScreenAndIntoTheTraySetsMenuMode)
{
    auto plate = trayPiece(AccessoryTypePlate, 0, { 200, 100 });
    plate->setMode(AccessoryModeTable);
    trace.take();
    plate->moveToView(window);
    // Moving to the window keeps the on-screen place: tray (200, 100) becomes window (200, 900),
    // and the mode is unchanged.
    EXPECT_EQ(plate->center(), (Point { 200, 900 }));
    EXPECT_EQ(plate->mode(), AccessoryModeTable);
    plate->moveToView(window); // already there: nothing
    EXPECT_EQ(trace.take(), "");
    plate->moveToView(tray);
    EXPECT_EQ(plate->center(), (Point { 200, 100 }));
    // Moving into the tray converts the centre back and asks for menu mode: "should 0".
    EXPECT_EQ(trace.take(), "should 0");
    EXPECT_EQ(plate->mode(), AccessoryModeMenu);
}

TEST_F(AccessoryTest, TheTrayOrderNeverAnswersSame)
{
    auto piece = [](AccessoryType type, Point home) {
        auto item = Accessory::make();
        item->setType(type);
        item->setMenuPosition(home);
        return item;
    };
    auto low = piece(AccessoryTypeCookie, { 50, 10 });
    auto high = piece(AccessoryTypeCookie, { 10, 20 });
    auto right = piece(AccessoryTypeCookie, { 60, 10 });
    // Returning -1 means "before" and 1 means "after"; 0 is never returned. Cookies order by
    // smaller y and then by smaller x, and a piece compared with itself answers 1.
    EXPECT_EQ(low->menuPositionCompare(*high), -1); // smaller y first
    EXPECT_EQ(high->menuPositionCompare(*low), 1);
    EXPECT_EQ(low->menuPositionCompare(*right), -1); // then smaller x
    EXPECT_EQ(low->menuPositionCompare(*low), 1);

    auto plateLow = piece(AccessoryTypePlate, { 0, 10 });
    auto plateHigh = piece(AccessoryTypePlate, { 0, 20 });
    // Plates order the other way, by larger y first, and equal positions also answer 1.
    EXPECT_EQ(plateHigh->menuPositionCompare(*plateLow), -1); // larger y first
    EXPECT_EQ(plateLow->menuPositionCompare(*plateHigh), 1);
    EXPECT_EQ(plateLow->menuPositionCompare(*plateLow), 1);
}

} // namespace
