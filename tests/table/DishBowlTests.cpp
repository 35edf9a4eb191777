// The dish bowl: its layers and wobble, the slide in and out with its delegate calls, touches while
// in sight and out of sight, washing a piece, and the rising bubbles.

#include "TableTestSupport.h"

#include "table/Cup.h"
#include "table/DishBowl.h"

#include "core/RandomSource.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Records each of the four appear and disappear calls in the shared trace, stamped with the
// clock's time when the call arrives, so a test can check the order of the calls and when each one
// came.
class RecorderBowlDelegate : public DishBowlDelegate {
public:
    // The clock is a callback, so every call reads the test's current time rather than the time
    // the delegate was made.
    RecorderBowlDelegate(uitest::Trace& trace, std::function<double()> now) : m_trace(trace), m_now(std::move(now)) {}
    void dishBowlWillAppear(std::shared_ptr<DishBowl> const&) override { add("will-appear"); }
    void dishBowlDidAppear(std::shared_ptr<DishBowl> const&) override { add("did-appear"); }
    void dishBowlWillDisappear(std::shared_ptr<DishBowl> const&) override { add("will-disappear"); }
    void dishBowlDidDisappear(std::shared_ptr<DishBowl> const&) override { add("did-disappear"); }

private:
    // "did-appear 4.0": the call and the time it came.
    void add(std::string const& what)
    {
        char at[32];
        // One decimal and a leading space, so a call at 4.0 s adds "did-appear 4.0"; snprintf
        // writes at most sizeof at bytes.
        std::snprintf(at, sizeof at, " %.1f", m_now());
        m_trace.add(what + at);
    }
    uitest::Trace& m_trace;
    std::function<double()> m_now;
};

// Puts a 350 by 300 bowl at (200, 700) inside a 768 by 1024 root view and hands it a recording
// delegate.
class DishBowlTest : public tabletest::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        root = ui::View::make({ 0, 0, 768, 1024 });
        // The bowl is made and added before the delegate is set, so nothing it does while being
        // made reaches the trace; the first test checks that the trace is empty.
        bowl = DishBowl::make({ 200, 700, 350, 300 });
        root->addSubview(bowl);
        delegate = std::make_shared<RecorderBowlDelegate>(trace, [this] { return now(); });
        bowl->setDelegate(delegate);
    }
    void TearDown() override
    {
        bowl.reset();
        root.reset();
        delegate.reset();
        TableTest::TearDown();
    }

    // Reads the presentation layer, so mid-slide it gives where the bowl is drawn, not the model
    // value; 350 (the bowl's height 300 plus 50) is fully out of sight and 0 is fully in sight.
    double shownDrop() const { return bowl->layer().presentation().transform.ty; }

    std::shared_ptr<ui::View> root;
    std::shared_ptr<DishBowl> bowl;
    std::shared_ptr<RecorderBowlDelegate> delegate;
};

TEST_F(DishBowlTest, StartsOutOfSightWithItsLayersInOrderAndWobbling)
{
    EXPECT_TRUE(bowl->isBowlHidden());
    EXPECT_FALSE(bowl->isHidden()) << "the view itself is never hidden, only moved";
    // Out of sight is a downward translation of the height plus 50: 300 + 50 = 350.
    EXPECT_EQ(bowl->layer().transform().ty, 300 + 50);
    // Back foam, front foam, rim: each bubble layer sits inside its foam, and the rim is drawn
    // over both.
    EXPECT_EQ(bowl->subviews(), (std::vector<std::shared_ptr<ui::View>> { bowl->foamBack(), bowl->foamFront(), bowl->rim() }));
    EXPECT_EQ(bowl->bubblesBack()->superview(), bowl->foamBack());
    EXPECT_EQ(bowl->bubblesFront()->superview(), bowl->foamFront());
    for (auto const& layer : { bowl->foamBack(), bowl->foamFront() }) {
        EXPECT_EQ(layer->frame(), bowl->bounds());
        EXPECT_EQ(layer->autoresizingMask(), unsigned(ui::FlexibleWidth | ui::FlexibleHeight));
    }
    // The front wall hangs below the bowl's bottom edge and out at both sides, by its picture's
    // shares (a fifth each in the tests' pictures), at any size of the bowl.
    auto const rim = bowl->rim();
    // The rim's frame comes from the pictures' shares, so without both pictures the checks below
    // mean nothing.
    ASSERT_TRUE(rim->image() && bowl->image());
    for (double const shrink : { 1.0, 0.5 }) {
        auto const b = bowl->bounds();
        // Keeps the origin and scales the size, so the rim's frame has to follow a change of
        // bounds.
        bowl->setBounds({ b.origin, ui::Size { 350, 300 } * shrink });
        auto const size = bowl->bounds().size;
        // At full size the width is 350, so the rim starts at -70 and is 490 wide and 360 high; at
        // half size it starts at -35 and is 245 wide and 180 high.
        EXPECT_NEAR(rim->frame().minX(), -size.width * 0.2, 1e-9);
        EXPECT_NEAR(rim->frame().minY(), 0, 1e-9);
        EXPECT_NEAR(rim->frame().width(), size.width * 1.4, 1e-9);
        EXPECT_NEAR(rim->frame().height(), size.height * 1.2, 1e-9);
    }
    EXPECT_EQ(trace.take(), "") << "made before it had a delegate";

    // The front foam bobs down and squeezes at the top of its 2.0 s swing and is back after 4.0 s;
    // the back foam squeezes across first.
    auto const front = bowl->foamFront();
    auto const back = bowl->foamBack();
    advance(1.0);
    // At 1.0 s the back foam is narrower (a < 1) but keeps its full height (d == 1).
    EXPECT_LT(back->layer().presentation().transform.a, 1.0);
    EXPECT_EQ(back->layer().presentation().transform.d, 1.0);
    advance(1.0);
    // The expected ty comes from the same composed transform instead of a literal, so it holds
    // whichever order concat applies.
    auto const bobbed = ui::AffineTransform::makeTranslation(0, 10).concat(ui::AffineTransform::makeScale(1.0, 0.9));
    EXPECT_NEAR(front->layer().presentation().transform.ty, bobbed.ty, 1e-9);
    EXPECT_NEAR(front->layer().presentation().transform.d, 0.9, 1e-9);
    advance(2.0);
    // At 4.0 s the front foam's swing has come back to no shift.
    EXPECT_NEAR(front->layer().presentation().transform.ty, 0, 1e-9);
    // Neither ever stops.
    advance(60);
    EXPECT_NE(back->layer().animationForKey("wobble"), nullptr);
    EXPECT_NE(front->layer().animationForKey("wobble"), nullptr);
}

TEST_F(DishBowlTest, AnAnimatedShowWaitsTwoSecondsThenSlidesForTwo)
{
    // Shows the bowl with animation. will-appear is reported at once and isBowlHidden turns false
    // at once, though the bowl only moves after the wait.
    bowl->setHidden(false, true);
    EXPECT_EQ(trace.take(), "will-appear 0.0");
    EXPECT_FALSE(bowl->isBowlHidden());
    advance(1.9);
    // At 1.9 s the two-second wait has not ended, so the presentation still stands at the hidden
    // 350.
    EXPECT_EQ(shownDrop(), 350) << "it holds where it was during the wait";
    advance(1.0);
    EXPECT_GT(shownDrop(), 0);
    EXPECT_LT(shownDrop(), 350);
    advance(1.2);
    // The report is stamped 4.0: a 2 s wait plus a 2 s slide, not the 4.1 at which the clock was
    // read.
    EXPECT_EQ(trace.take(), "did-appear 4.0");
    EXPECT_EQ(shownDrop(), 0);
    // The finished slide is taken off the layer and the model transform carries the end state.
    EXPECT_EQ(bowl->layer().animationForKey("transform"), nullptr);

    bowl->setHidden(true, true);
    advance(4.1);
    // The hide follows the same timing: asked for at 4.1, with the end reported at 4.1 + 2 + 2 =
    // 8.1.
    EXPECT_EQ(trace.take(), "will-disappear 4.1, did-disappear 8.1");
    EXPECT_EQ(shownDrop(), 350);
}

TEST_F(DishBowlTest, AnUnanimatedSlideTellsWillThenDidAtOnceAndTakesAWaitingSlideAway)
{
    bowl->setHidden(false, true);
    advance(1.0);
    // At 1.0 the show is still waiting. Each unanimated request reports its will and did calls
    // together at that moment.
    bowl->setHidden(true, false);
    bowl->setHidden(false, false);
    EXPECT_EQ(trace.take(), "will-appear 0.0, will-disappear 1.0, did-disappear 1.0, will-appear 1.0, did-appear 1.0");
    EXPECT_EQ(bowl->layer().transform().ty, 0);
    advance(5);
    // Removing the waiting slide also drops its did-appear, which would otherwise come at 4.0.
    EXPECT_EQ(trace.take(), "") << "the slide that was taken away reports nothing";
    EXPECT_EQ(shownDrop(), 0);
}

TEST_F(DishBowlTest, ARequestTheWayTheBowlAlreadyGoesChangesNothing)
{
    // A new bowl is already out of sight, so neither an animated nor an unanimated hide reports
    // anything or adds a slide.
    bowl->setHidden(true, true); // already out of sight
    bowl->setHidden(true, false);
    EXPECT_EQ(trace.take(), "");
    EXPECT_EQ(bowl->layer().animationForKey("transform"), nullptr);

    bowl->setHidden(false, true);
    auto const slide = bowl->layer().animationForKey("transform");
    advance(1.0); // waiting
    // A repeat request during the wait, and again at 3.0 while sliding, keeps the running slide.
    // An unanimated repeat does not jump it to the end either.
    bowl->setHidden(false, true);
    advance(2.0); // sliding
    bowl->setHidden(false, false);
    EXPECT_EQ(bowl->layer().animationForKey("transform"), slide) << "not restarted";
    advance(1.1);
    // At 4.1 the bowl is in sight, so another show is a no-op and only the first show's two calls
    // are traced.
    bowl->setHidden(false, true); // there
    advance(5);
    EXPECT_EQ(trace.take(), "will-appear 0.0, did-appear 4.0");
}

TEST_F(DishBowlTest, AHideThatReplacesAHalfDoneShowHoldsWhereItIsThenSlidesBack)
{
    bowl->setHidden(false, true);
    advance(3.0); // half-way in
    auto const halfWay = shownDrop();
    ASSERT_GT(halfWay, 0);
    ASSERT_LT(halfWay, 350);
    // The hide is asked for at 3.0 and starts from the drawn half-way point, not from 0.
    bowl->setHidden(true, true);
    advance(1.0);
    // At 4.0 the hide is still in its two-second wait, so the bowl holds half-way.
    EXPECT_NEAR(shownDrop(), halfWay, 1e-9) << "no jump during the wait";
    advance(3.1);
    // The show that was cut off never reports did-appear. The hide ends at 3.0 + 2 + 2 = 7.0.
    EXPECT_EQ(trace.take(), "will-appear 0.0, will-disappear 3.0, did-disappear 7.0") << "only the hide reports its end";
    EXPECT_EQ(shownDrop(), 350);
}

TEST_F(DishBowlTest, TakesTouchesEverywhereOnlyWhileInSight)
{
    // (-130, -580), used below, is the centre of this 40-point piece in the bowl's coordinates.
    auto piece = ui::View::make({ -150, -600, 40, 40 }); // far outside the bowl's frame
    bowl->addSubview(piece);
    EXPECT_FALSE(bowl->pointInside({ 10, 10 }, nullptr));
    // While the bowl is out of sight the hit test does not reach the piece.
    EXPECT_NE(root->hitTest(root->convertPointFromView({ -130, -580 }, bowl.get()), nullptr), piece);
    bowl->setHidden(false, false);
    // In sight, any point counts as inside, even one far outside its bounds, so subviews outside
    // the frame can be hit.
    EXPECT_TRUE(bowl->pointInside({ -500, -500 }, nullptr));
    EXPECT_EQ(root->hitTest(root->convertPointFromView({ -130, -580 }, bowl.get()), nullptr), piece);
    bowl->setHidden(true, true);
    EXPECT_FALSE(bowl->pointInside({ 10, 10 }, nullptr)) << "from the moment a hide is asked for";
    advance(4.1);
}

TEST_F(DishBowlTest, AWashedPieceSplashesLocksSinksBehindTheFoamAndGoes)
{
    auto cup = Cup::make();
    cup->setCenter({ 100, 100 });
    root->addSubview(cup);
    ASSERT_TRUE(cup->panningEnabled());
    auto const onScreen = root->convertPointToView(cup->center(), nullptr);
    // The cup is moved from the root into the bowl, and its centre is converted so its place on
    // screen stays the same.
    bowl->washAccessory(cup);
    EXPECT_EQ(tabletest::takeSounds(), "play dish_splash.wav");
    EXPECT_EQ(cup->superview(), bowl);
    EXPECT_EQ(bowl->convertPointToView(cup->center(), nullptr), onScreen) << "it keeps its place on the screen";
    EXPECT_FALSE(cup->panningEnabled());
    // The cup is inserted between the two foams, so the front foam and rim cover it as it sinks.
    EXPECT_EQ(bowl->subviews(), (std::vector<std::shared_ptr<ui::View>> { bowl->foamBack(), cup, bowl->foamFront(), bowl->rim() }));
    advance(3.45);
    EXPECT_EQ(cup->superview(), bowl);
    // 175 is half the bowl's width of 350, and 380 is its height of 300 plus 80, below the bottom
    // edge.
    EXPECT_NEAR(cup->layer().presentation().position.x, 175, 1);
    EXPECT_NEAR(cup->layer().presentation().position.y, 300 + 80, 1);
    advance(0.2);
    // By 3.65 s the sink has ended and the cup is taken out of the view tree.
    EXPECT_EQ(cup->superview(), nullptr);
    EXPECT_FALSE(cup->layer().hasAnimations());
}

TEST_F(DishBowlTest, BubblesRiseInBurstsMoreThanSixTenthsOfASecondApart)
{
    // The scripted random draws fix how many bubbles come and how long they fly, so the counts and
    // durations below repeat from run to run.
    core::RandomSource::shared().script({ 0, 4, 1, 2 });
    bowl->animateBubbles();
    ASSERT_EQ(bowl->bubbleViews().size(), 2u);
    auto const first = bowl->bubbleViews()[0];
    auto const second = bowl->bubbleViews()[1];
    // Standing on the bottom edge either side of the centre line, behind the front foam.
    EXPECT_EQ(first->frame().maxX(), 175);
    EXPECT_EQ(second->frame().minX(), 175);
    EXPECT_EQ(first->frame().maxY(), 300);
    EXPECT_EQ(second->frame().maxY(), 300);
    // Bubbles go right after the back foam, ahead of the front foam.
    EXPECT_EQ(bowl->subviews(), (std::vector<std::shared_ptr<ui::View>> { bowl->foamBack(), first, second, bowl->foamFront(), bowl->rim() }));
    EXPECT_EQ(first->layer().animationForKey("bubble1")->duration(), core::seconds(0.7));
    EXPECT_EQ(second->layer().animationForKey("bubble2")->duration(), core::seconds(1.1));

    advance(0.5);
    bowl->animateBubbles();
    EXPECT_EQ(bowl->bubbleViews().size(), 2u) << "0.5 s after a burst: none";
    advance(0.1);
    bowl->animateBubbles();
    // The gap must be more than 0.6 s; exactly 0.6 s is still refused.
    EXPECT_EQ(bowl->bubbleViews().size(), 2u) << "exactly 0.6 s after: none";
    advance(0.1);
    bowl->animateBubbles();
    advance(0.05);
    // Read at 0.75 s, after the first bubble's 0.7 s flight.
    EXPECT_EQ(first->superview(), nullptr) << "the first bubble's 0.7 s flight has ended";
    EXPECT_EQ(second->superview(), bowl);
    EXPECT_EQ(bowl->bubbleViews().size(), 3u) << "0.7 s after: a second burst";
    advance(1.2);
    EXPECT_TRUE(bowl->bubbleViews().empty());
    // Once every flight is over, only the two foams and the rim are left.
    EXPECT_EQ(bowl->subviews().size(), 3u);
}

} // namespace
