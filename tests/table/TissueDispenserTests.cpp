// The tissue dispenser and its tissues, driven by real touches through a window: one finger pulls one
// tissue, fingers landing together pull none, pans carry tissues into the scene and fade them, and
// wiping a tipped-over cup's spill counts swipe by swipe through the real hit test.

#include "TableTestSupport.h"

#include "table/Cup.h"
#include "table/PlaceMat.h"
#include "table/Tissue.h"
#include "table/TissueDispenser.h"
#include "table/TissuePanGestureRecognizer.h"

#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using tabletest::picture;
using ui::Point;
using ui::Rect;
using ui::TouchPhase;

class TissueDispenserTest : public tabletest::TableTest {
protected:
    std::shared_ptr<tabletest::RecorderDelegate> delegate = std::make_shared<tabletest::RecorderDelegate>(trace);
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::View> scene = ui::View::make({ 0, 0, 768, 1024 });
    std::shared_ptr<TissueDispenser> dispenser = TissueDispenser::make(picture("servetthallare_mini.png"));
    double t = 0;

    static constexpr Point kOnDispenser { 384, 968 };

    void SetUp() override
    {
        TableTest::SetUp();
        if (!Cup::firstCupMade())
            Cup::make();
        scene->setUserInteractionEnabled(true);
        window->addSubview(scene);
        dispenser->setFrame({ 324, 920, 120, 96 });
        dispenser->setPanningView(scene);
        scene->addSubview(dispenser);
    }
    void TearDown() override
    {
        window.reset();
        scene.reset();
        dispenser.reset();
        TableTest::TearDown();
    }

    void send(std::uint64_t finger, TouchPhase phase, Point p)
    {
        t += 0.01;
        window->sendTouches({ { finger, phase, p } }, core::TimePoint(core::seconds(t)));
    }
    // A finger that goes down at `from` and drags to `to` in a few steps, staying down.
    void drag(std::uint64_t finger, Point from, Point to)
    {
        send(finger, TouchPhase::Began, from);
        for (int i = 1; i <= 4; ++i)
            send(finger, TouchPhase::Moved, from + (to - from) * (i / 4.0));
    }

    std::vector<std::shared_ptr<Tissue>> tissuesIn(ui::View const& view) const
    {
        std::vector<std::shared_ptr<Tissue>> found;
        for (auto const& child : view.subviews())
            if (auto tissue = std::dynamic_pointer_cast<Tissue>(child))
                found.push_back(tissue);
        return found;
    }
    std::size_t waitingPans() const
    {
        std::size_t count = 0;
        for (auto const& recognizer : dispenser->gestureRecognizers()) {
            auto pan = std::dynamic_pointer_cast<TissuePanGestureRecognizer>(recognizer);
            if (pan && pan->isEnabled() && pan->state() == ui::GestureRecognizerState::Possible)
                ++count;
        }
        return count;
    }

    // A cup of the right guest, tipped over (turned three eighths of a turn, its spill well beside it).
    std::shared_ptr<Cup> tippedCup(LiquidType drink)
    {
        auto mat = PlaceMat::make({ 453, 280, 380, 380 });
        mat->setDirection(PlaceMatDirectionRight);
        scene->insertSubviewBelow(mat, *dispenser);
        auto cup = Cup::make();
        cup->setType(AccessoryTypeCup);
        cup->setAssetIndex(0);
        cup->setLiquidType(drink);
        cup->setDelegate(delegate);
        mat->addSubview(cup);
        cup->setCurrentPlaceMat(PlaceMatDirectionRight);
        cup->setCenter({ 130, 150 });
        cup->setAnimation(CupAnimationTippedOver);
        tabletest::takeSounds();
        return cup;
    }
    // The middle of the cup's spill, and a point on the table well off the cup, in window points.
    static Point onSpill(Cup const& cup)
    {
        auto const b = cup.spill()->bounds();
        return cup.spill()->convertPointToView({ b.midX(), b.midY() }, nullptr);
    }
    static constexpr Point kOffEverything { 200, 600 };
};

TEST_F(TissueDispenserTest, OneFingerPullsOneCleanTissueThatFadesWhenItLifts)
{
    send(1, TouchPhase::Began, kOnDispenser);
    auto tissues = tissuesIn(*dispenser);
    ASSERT_EQ(tissues.size(), 1u);
    auto const tissue = tissues.front();
    EXPECT_EQ(tissue->image(), picture("servett_ren.png"));
    EXPECT_EQ(tissue->bounds().size, picture("servett_ren.png")->size());
    EXPECT_EQ(tissue->center(), (Point { 60, 48 }));
    EXPECT_EQ(tissue->dirtyAlpha(), 0.0);
    EXPECT_EQ(tissue->dirtyImage()->image(), picture("servett_smutsig.png"));
    EXPECT_EQ(tabletest::takeSounds(), "play takeTissue.wav");

    send(2, TouchPhase::Began, kOnDispenser + Point { 20, 0 }); // a second finger, in its own event
    EXPECT_EQ(tissuesIn(*dispenser).size(), 2u);
    tabletest::takeSounds();

    send(1, TouchPhase::Ended, kOnDispenser);
    advance(0.1);
    EXPECT_EQ(tissuesIn(*dispenser).size(), 2u); // still fading
    advance(0.15);
    tissues = tissuesIn(*dispenser);
    ASSERT_EQ(tissues.size(), 1u); // only the lifted finger's tissue went
    EXPECT_NE(tissues.front(), tissue);
    EXPECT_EQ(tissues.front()->alpha(), 1.0);
    EXPECT_EQ(tabletest::takeSounds(), "");
}

TEST_F(TissueDispenserTest, FingersLandingInOneTouchEventPullNone)
{
    window->sendTouches({ { 1, TouchPhase::Began, kOnDispenser }, { 2, TouchPhase::Began, kOnDispenser + Point { 30, 0 } } },
        core::TimePoint(core::seconds(0.01)));
    EXPECT_TRUE(tissuesIn(*dispenser).empty());
    EXPECT_EQ(tabletest::takeSounds(), "");
    // Dragging them pulls nothing either, and leaves the dispenser ready for the next finger.
    for (int i = 1; i <= 3; ++i)
        window->sendTouches({ { 1, TouchPhase::Moved, kOnDispenser - Point { 0, 30.0 * i } }, { 2, TouchPhase::Moved, kOnDispenser + Point { 30, -30.0 * i } } },
            core::TimePoint(core::seconds(0.01 + 0.01 * i)));
    window->sendTouches({ { 1, TouchPhase::Ended, kOnDispenser - Point { 0, 90 } }, { 2, TouchPhase::Ended, kOnDispenser + Point { 30, -90 } } },
        core::TimePoint(core::seconds(0.05)));
    advance(0.3);
    EXPECT_TRUE(tissuesIn(*scene).empty());
    EXPECT_EQ(waitingPans(), 1u);
    t = 1;
    send(3, TouchPhase::Began, kOnDispenser);
    EXPECT_EQ(tissuesIn(*dispenser).size(), 1u);
}

TEST_F(TissueDispenserTest, APanCarriesTheNewestTissueAndAnotherFingerCanPullASecondMeanwhile)
{
    send(1, TouchPhase::Began, kOnDispenser);
    auto const first = tissuesIn(*dispenser).back();
    send(2, TouchPhase::Began, kOnDispenser + Point { 20, 0 });
    auto const newest = tissuesIn(*dispenser).back();
    // Finger 1 drags: it takes the newest tissue, whichever finger made it.
    for (int i = 1; i <= 4; ++i)
        send(1, TouchPhase::Moved, kOnDispenser - Point { 0, 50.0 * i });
    ASSERT_EQ(tissuesIn(*scene).size(), 1u);
    EXPECT_EQ(tissuesIn(*scene).front(), newest);
    EXPECT_EQ(newest->center(), (kOnDispenser - Point { 0, 200 }));
    EXPECT_EQ(tissuesIn(*dispenser), std::vector { first });
    EXPECT_EQ(waitingPans(), 1u);

    // A third finger lands and pulls its own tissue out while finger 1 holds on.
    drag(3, kOnDispenser + Point { 30, 0 }, { 600, 700 });
    ASSERT_EQ(tissuesIn(*scene).size(), 2u);
    auto const third = tissuesIn(*scene).back();
    EXPECT_EQ(third->center(), (Point { 600, 700 }));
    EXPECT_EQ(newest->center(), (kOnDispenser - Point { 0, 200 })); // each follows its own finger
    EXPECT_EQ(tissuesIn(*dispenser), std::vector { first });

    // Lifting: finger 2's tissue was pulled away, so nothing fades for it; finger 1's own tissue in
    // the dispenser fades with the one it carried; each tissue goes 0.2 s later with its pan.
    send(2, TouchPhase::Ended, kOnDispenser + Point { 20, 0 });
    send(1, TouchPhase::Ended, kOnDispenser - Point { 0, 200 });
    send(3, TouchPhase::Ended, { 600, 700 });
    advance(0.1);
    EXPECT_EQ(tissuesIn(*scene).size(), 2u);
    EXPECT_EQ(tissuesIn(*dispenser).size(), 1u);
    advance(0.15);
    EXPECT_TRUE(tissuesIn(*scene).empty());
    EXPECT_TRUE(tissuesIn(*dispenser).empty());
    EXPECT_EQ(dispenser->gestureRecognizers().size(), 1u);
    EXPECT_EQ(waitingPans(), 1u);
    EXPECT_EQ(tabletest::takeSounds(), "play takeTissue.wav, play takeTissue.wav, play takeTissue.wav");
}

TEST_F(TissueDispenserTest, AnEndedPanTakesNoNewFingerWhileItsTissueFades)
{
    drag(1, kOnDispenser, { 384, 700 });
    send(1, TouchPhase::Ended, { 384, 700 });
    // Within the fade a new finger pulls a second tissue; the fading pan must not take it.
    drag(2, kOnDispenser, { 500, 700 });
    auto carried = tissuesIn(*scene);
    ASSERT_EQ(carried.size(), 2u);
    auto const second = carried.back();
    advance(0.3);
    ASSERT_EQ(tissuesIn(*scene).size(), 1u);
    EXPECT_EQ(tissuesIn(*scene).front(), second);
    EXPECT_EQ(second->alpha(), 1.0);
    send(2, TouchPhase::Moved, { 520, 640 });
    EXPECT_EQ(second->center(), (Point { 520, 640 }));
    send(2, TouchPhase::Ended, { 520, 640 });
    advance(0.3);
    EXPECT_TRUE(tissuesIn(*scene).empty());
    EXPECT_EQ(dispenser->gestureRecognizers().size(), 1u);
}

TEST_F(TissueDispenserTest, EachEntryOntoATippedCupsSpillIsOneSwipeAndFiveStandItUp)
{
    auto const cup = tippedCup(LiquidTypeLemonade);
    auto const spill = onSpill(*cup);
    // The spill lies well away from the cup's own picture, through the mat's and the cup's turn.
    EXPECT_GT(std::hypot(spill.x - cup->superview()->convertPointToView(cup->center(), nullptr).x,
                  spill.y - cup->superview()->convertPointToView(cup->center(), nullptr).y),
        60);

    drag(1, kOnDispenser, kOffEverything);
    auto const tissue = tissuesIn(*scene).front();
    EXPECT_TRUE(dispenser->swipeCheck());

    send(1, TouchPhase::Moved, spill);
    EXPECT_EQ(cup->swipeCount(), 1);
    EXPECT_EQ(tissue->liquidType(), LiquidTypeLemonade);
    EXPECT_EQ(tissue->dirtyImage()->image(), picture("servett_saft.png"));
    EXPECT_NEAR(tissue->dirtyAlpha(), 0.2, 1e-9);
    send(1, TouchPhase::Moved, spill + Point { 4, 3 }); // staying on the spill counts once
    EXPECT_EQ(cup->swipeCount(), 1);
    EXPECT_FALSE(dispenser->swipeCheck());

    for (int swipe = 2; swipe <= 4; ++swipe) {
        send(1, TouchPhase::Moved, kOffEverything);
        send(1, TouchPhase::Moved, spill);
        EXPECT_EQ(cup->swipeCount(), swipe);
    }
    EXPECT_EQ(tabletest::takeSounds(), "play takeTissue.wav, play wipe_right.caf, play wipe_left.caf, play wipe_right.caf, play wipe_left.caf");
    EXPECT_EQ(cup->animation(), CupAnimationTippedOver);

    send(1, TouchPhase::Moved, kOffEverything);
    send(1, TouchPhase::Moved, spill);
    EXPECT_EQ(cup->animation(), CupAnimationUpright);
    EXPECT_NEAR(tissue->dirtyAlpha(), 1.0, 1e-9);
    EXPECT_EQ(tabletest::takeSounds(), "play wipe_right.caf");

    // Rubbing over the cup now that it stands counts nothing and leaves the arm as it was.
    auto const body = cup->superview()->convertPointToView(cup->center(), nullptr);
    send(1, TouchPhase::Moved, kOffEverything);
    send(1, TouchPhase::Moved, body);
    EXPECT_TRUE(dispenser->swipeCheck());
    EXPECT_EQ(cup->swipeCount(), 0);
    EXPECT_EQ(tabletest::takeSounds(), "");

    // A sixth wipe, over the cup spilled again, leaves a fully dirty tissue at full dirt.
    cup->setAnimation(CupAnimationTippedOver);
    send(1, TouchPhase::Moved, kOffEverything);
    send(1, TouchPhase::Moved, onSpill(*cup));
    EXPECT_EQ(cup->swipeCount(), 1);
    EXPECT_EQ(tissue->dirtyAlpha(), 1.0);
}

TEST_F(TissueDispenserTest, TheArmIsSharedByAllTissuesAndOnlyStartsOnceAFingerWasOffTheSpills)
{
    auto const cup = tippedCup(LiquidTypeTea);
    auto const spill = onSpill(*cup);
    EXPECT_FALSE(dispenser->swipeCheck());

    // A disabled dispenser's pans move nothing and count nothing.
    dispenser->setEnabled(false);
    drag(1, kOnDispenser, spill);
    EXPECT_TRUE(tissuesIn(*scene).empty());
    EXPECT_FALSE(dispenser->swipeCheck());
    send(1, TouchPhase::Ended, spill);
    advance(0.3);
    dispenser->setEnabled(true);

    // Finger 2 arms on the way and wipes once; while it rests on the spill, finger 3 passing over the
    // table arms the dispenser again, so finger 2's next step on the spill is a second swipe.
    drag(2, kOnDispenser, spill);
    EXPECT_EQ(cup->swipeCount(), 1);
    auto const first = tissuesIn(*scene).back();
    send(2, TouchPhase::Moved, spill + Point { 3, 3 });
    EXPECT_EQ(cup->swipeCount(), 1);
    drag(3, kOnDispenser, kOffEverything);
    auto const second = tissuesIn(*scene).back();
    EXPECT_NE(first, second);
    send(2, TouchPhase::Moved, spill);
    EXPECT_EQ(cup->swipeCount(), 2);
    EXPECT_NEAR(first->dirtyAlpha(), 0.4, 1e-9);
    EXPECT_EQ(first->dirtyImage()->image(), picture("servett_te.png"));
    EXPECT_EQ(second->dirtyAlpha(), 0.0);
}

TEST_F(TissueDispenserTest, ACancelledTouchLeavesItsTissueForTheNextPan)
{
    send(1, TouchPhase::Began, kOnDispenser);
    send(1, TouchPhase::Cancelled, kOnDispenser);
    advance(0.3);
    ASSERT_EQ(tissuesIn(*dispenser).size(), 1u);
    auto const left = tissuesIn(*dispenser).front();
    window->sendTouches({ { 2, TouchPhase::Began, kOnDispenser }, { 3, TouchPhase::Began, kOnDispenser + Point { 30, 0 } } },
        core::TimePoint(core::seconds(t += 0.01)));
    send(2, TouchPhase::Ended, kOnDispenser);
    send(3, TouchPhase::Ended, kOnDispenser);
    drag(4, kOnDispenser + Point { 30, 0 }, { 300, 500 });
    // The new finger made its own tissue, and the pan took the newest: the new one.
    EXPECT_EQ(tissuesIn(*dispenser).size(), 1u);
    EXPECT_EQ(tissuesIn(*dispenser).front(), left);
}

TEST(TissueTest, TheDirtTakesThePictureOfTheLastDrinkWiped)
{
    auto tissue = Tissue::make();
    struct Case {
        LiquidType drink;
        char const* picture;
    } const cases[] = {
        { LiquidTypeLemonade, "servett_saft.png" },
        { LiquidTypeTea, "servett_te.png" },
        { LiquidType(7), "servett_te.png" }, // an unknown drink keeps the picture
    };
    for (auto const& c : cases) {
        tissue->setLiquidType(c.drink);
        EXPECT_EQ(tissue->liquidType(), c.drink);
        EXPECT_EQ(tissue->dirtyImage()->image(), picture(c.picture));
    }
    EXPECT_EQ(tissue->dirtyImage()->frame(), tissue->bounds());
    tissue->setDirtyAlpha(0.6);
    EXPECT_DOUBLE_EQ(tissue->dirtyAlpha(), 0.6);
}

} // namespace
