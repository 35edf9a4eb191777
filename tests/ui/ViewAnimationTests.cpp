/*
 * Tests view animations on a view whose layer keeps a model value and a separate presentation
 * value. Both the begin/commit form and the block form are covered. Each test moves the main run
 * loop's manual clock with advance or settle and records did-stop reports in the trace as the id
 * followed by finished or unfinished. The tests pin down when reports come: never inside commit,
 * exactly once, and also after superseding, removal or release of the view. They also cover
 * curves, delays, nested blocks, beginning from the shown state, and how long the context and
 * delegate are kept.
 */
#include "UiTestSupport.h"

#include "core/Context.h"

#include "ui/Layer.h"
#include "ui/TimingFunction.h"
#include "ui/View.h"

using namespace ui;
using core::seconds;

namespace {

class ViewAnimation : public uitest::LoopTest {
protected:
    std::shared_ptr<View> view = View::make({ 0, 0, 100, 100 }); // centre (50, 50)

    // The returned callback ignores the context argument and writes one trace entry per report,
    // such as "move finished".
    View::DidStopCallback recordStop()
    {
        return [this](std::string const& id, bool finished, std::shared_ptr<core::Object> const&) {
            trace.add(id + (finished ? " finished" : " unfinished"));
        };
    }
    // Linear is the default curve here so that midway positions are exact fractions of the
    // distance; the block is committed before returning, so the model centre has already changed
    // when this returns.
    void moveCenter(std::string id, Point to, double duration, AnimationCurve curve = AnimationCurve::Linear)
    {
        View::beginAnimations(std::move(id));
        View::setAnimationDuration(seconds(duration));
        View::setAnimationCurve(curve);
        View::setAnimationDidStopCallback(recordStop());
        view->setCenter(to);
        View::commitAnimations();
    }
    // Reads the layer's presentation position, which these tests compare with centre values.
    Point presentedCenter() const { return view->layer().presentation().position; }
    void TearDown() override
    {
        // The view is released before the base TearDown steps its two frames, so reports from
        // animations it left behind are delivered during those frames.
        view.reset();
        LoopTest::TearDown();
    }
};

} // namespace

TEST_F(ViewAnimation, ModelChangesAtOnceWhilePresentationInterpolates)
{
    moveCenter("move", { 150, 50 }, 1.0);
    EXPECT_EQ(view->center(), (Point { 150, 50 }));
    EXPECT_EQ(view->frame(), (Rect { 100, 0, 100, 100 }));
    EXPECT_DOUBLE_EQ(presentedCenter().x, 50);
    // Linear from x 50 to 150 over one second: after 0.25 s the shown x is 50 + 100 × 0.25 = 75,
    // after 0.75 s it is 125, and at 1.25 s it rests on the target with no animation keys left.
    advance(0.25);
    EXPECT_NEAR(presentedCenter().x, 75, 1e-6);
    advance(0.5);
    EXPECT_NEAR(presentedCenter().x, 125, 1e-6);
    advance(0.5);
    EXPECT_EQ(presentedCenter(), (Point { 150, 50 }));
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(ViewAnimation, DidStopComesExactlyOnceAfterTheEnd)
{
    moveCenter("move", { 150, 50 }, 1.0);
    // Empty right after commit, because the report is never delivered synchronously.
    EXPECT_EQ(trace.take(), "") << "never inside commit";
    // 0.99 s is still short of the one-second duration; the next 0.02 s passes the end and yields
    // one report, and the further two seconds yield none.
    advance(0.99);
    EXPECT_EQ(trace.take(), "");
    advance(0.02);
    EXPECT_EQ(trace.take(), "move finished");
    advance(2);
    EXPECT_EQ(trace.take(), "");
}

TEST_F(ViewAnimation, BlocksThatAnimateNothingStillReportLater)
{
    struct Case {
        char const* name;
        double duration;
        Point to;
    } cases[] = {
        { "zero-duration", 0, { 10, 10 } },
        { "no-change", 1.0, { 10, 10 } },
        { "zero-duration-no-change", 0, { 10, 10 } },
    };
    // The first case moves the centre from (50, 50) to (10, 10), so the later cases ask for the
    // centre the view already has; every case must still report finished, but only after settle
    // and not inside commit.
    for (auto const& c : cases) {
        moveCenter(c.name, c.to, c.duration);
        EXPECT_EQ(view->center(), c.to);
        EXPECT_EQ(trace.take(), "") << c.name;
        driver.settle();
        EXPECT_EQ(trace.take(), std::string(c.name) + " finished");
        EXPECT_EQ(presentedCenter(), c.to);
    }
}

TEST_F(ViewAnimation, ANewAnimationOfTheSamePropertySupersedesTheOld)
{
    // Halfway through, a second block animates the same centre; the first is reported unfinished
    // on the next settle, and the second still runs its full second.
    moveCenter("first", { 150, 50 }, 1.0);
    advance(0.5);
    moveCenter("second", { 50, 150 }, 1.0);
    EXPECT_EQ(trace.take(), "");
    driver.settle();
    EXPECT_EQ(trace.take(), "first unfinished");
    advance(1.1);
    EXPECT_EQ(trace.take(), "second finished");
}

TEST_F(ViewAnimation, OtherPropertiesDoNotSupersede)
{
    moveCenter("move", { 150, 50 }, 1.0);
    // The fade animates alpha only, so the move keeps running; by 1.1 s both have ended, and the
    // expected order lists the shorter fade first.
    View::beginAnimations("fade");
    View::setAnimationDuration(seconds(0.5));
    View::setAnimationDidStopCallback(recordStop());
    view->setAlpha(0);
    View::commitAnimations();
    advance(1.1);
    EXPECT_EQ(trace.take(), "fade finished, move finished");
}

TEST_F(ViewAnimation, ChangingOnePropertyTwiceInOneBlockStillFinishes)
{
    View::beginAnimations("twice");
    View::setAnimationDuration(seconds(0.5));
    View::setAnimationDidStopCallback(recordStop());
    // The second set of the centre replaces the first within the same block, yet the block must
    // still finish with a single report.
    view->setCenter({ 10, 10 });
    view->setCenter({ 20, 20 });
    View::commitAnimations();
    advance(0.6);
    EXPECT_EQ(trace.take(), "twice finished");
}

TEST_F(ViewAnimation, RemovingTheAnimationReportsUnfinished)
{
    moveCenter("move", { 150, 50 }, 1.0);
    // Removing every animation snaps the presentation to the model value at once; the unfinished
    // report waits for the next settle.
    view->layer().removeAllAnimations();
    EXPECT_EQ(presentedCenter(), (Point { 150, 50 }));
    driver.settle();
    EXPECT_EQ(trace.take(), "move unfinished");
}

TEST_F(ViewAnimation, NestedBlocksReportSeparately)
{
    View::beginAnimations("outer");
    View::setAnimationDuration(seconds(1.0));
    View::setAnimationDidStopCallback(recordStop());
    view->setAlpha(0.5);
    View::beginAnimations("inner"); // inherits one second...
    View::setAnimationDuration(seconds(0.5)); // ...until told otherwise
    View::setAnimationDidStopCallback(recordStop());
    view->setCenter({ 0, 0 });
    View::commitAnimations();
    view->setTransform(AffineTransform::makeScale(2, 2)); // joins the outer block again
    View::commitAnimations();
    EXPECT_FALSE(View::isInAnimationBlock());
    // The inner block ends at 0.5 s, within the first 0.55 s; the outer one ends at 1.0 s, within
    // the total of 1.05 s.
    advance(0.55);
    EXPECT_EQ(trace.take(), "inner finished");
    advance(0.5);
    EXPECT_EQ(trace.take(), "outer finished");
}

TEST_F(ViewAnimation, DefaultCurveIsEaseInEaseOut)
{
    View::beginAnimations("default");
    View::setAnimationDuration(seconds(1.0));
    view->setCenter({ 150, 50 });
    View::commitAnimations();
    advance(0.25);
    // The expected x comes from the same ease-in-ease-out function; it must stay below the linear
    // 75 because this curve starts slower.
    double expected = 50 + 100 * TimingFunction::easeInEaseOut().value(0.25);
    EXPECT_NEAR(presentedCenter().x, expected, 1e-6);
    EXPECT_LT(presentedCenter().x, 75);
}

TEST_F(ViewAnimation, DelayHoldsTheStartValueUntilItBegins)
{
    View::beginAnimations("late");
    View::setAnimationDuration(seconds(1.0));
    // With a 0.5 s delay, opacity is still 1 at 0.25 s; at 1.0 s the run is half done, so 1 − 0.5
    // = 0.5; it ends at 1.5 s, so 1.45 s reports nothing and 1.55 s reports finished.
    View::setAnimationDelay(seconds(0.5));
    View::setAnimationCurve(AnimationCurve::Linear);
    View::setAnimationDidStopCallback(recordStop());
    view->setAlpha(0);
    View::commitAnimations();
    advance(0.25);
    EXPECT_DOUBLE_EQ(view->layer().presentation().opacity, 1);
    advance(0.75);
    EXPECT_NEAR(view->layer().presentation().opacity, 0.5, 1e-6);
    advance(0.45);
    EXPECT_EQ(trace.take(), "");
    advance(0.1);
    EXPECT_EQ(trace.take(), "late finished");
}

TEST_F(ViewAnimation, BeginningFromCurrentStateStartsWhereTheViewIsShown)
{
    moveCenter("first", { 150, 50 }, 1.0);
    advance(0.5);
    View::beginAnimations("second");
    View::setAnimationDuration(seconds(1.0));
    View::setAnimationCurve(AnimationCurve::Linear);
    // The first linear move from 50 to 150 is shown at x 100 after 0.5 s, and the second block
    // starts there; after half of its second it is at 100 + 20 × 0.5 = 110. The third block lacks
    // the flag, so it starts from the model value 120 instead.
    View::setAnimationBeginsFromCurrentState(true);
    view->setCenter({ 120, 50 });
    View::commitAnimations();
    EXPECT_NEAR(presentedCenter().x, 100, 1e-6); // starts where it is shown
    advance(0.5);
    EXPECT_NEAR(presentedCenter().x, 110, 1e-6);
    moveCenter("third", { 200, 50 }, 1.0);
    EXPECT_NEAR(presentedCenter().x, 120, 1e-6) << "without it the animation starts at the old model value";
}

TEST_F(ViewAnimation, ContextAndDelegateLiveUntilDidStop)
{
    // Token is an empty core::Object used only for its identity and lifetime.
    struct Token : core::Object { };
    auto context = std::make_shared<Token>();
    auto delegate = std::make_shared<Token>();
    std::weak_ptr<Token> weakContext = context, weakDelegate = delegate;
    View::beginAnimations("keep", context);
    View::setAnimationDuration(seconds(0.2));
    View::setAnimationDelegate(delegate);
    View::setAnimationDidStopCallback([&](std::string const&, bool, std::shared_ptr<core::Object> const& got) {
        trace.add(got == weakContext.lock() && weakDelegate.lock() ? "context alive" : "context lost");
    });
    view->setAlpha(0);
    View::commitAnimations();
    // The test drops its own references before the end; the callback checks through weak pointers
    // that the block kept both alive and handed back the same context, and both expire once the
    // report is done.
    context.reset();
    delegate.reset();
    advance(0.3);
    EXPECT_EQ(trace.take(), "context alive");
    EXPECT_TRUE(weakContext.expired());
    EXPECT_TRUE(weakDelegate.expired());
}

TEST_F(ViewAnimation, BlockFormCompletesOnceWithFinished)
{
    // One frame change animates both the bounds and position keys; the completion runs once with
    // true, not yet at 0.2 s and done by 0.4 s, past the 0.3 s duration.
    View::animate(seconds(0.3), [&] { view->setFrame({ 10, 10, 50, 50 }); }, [&](bool finished) { trace.add(finished ? "done" : "cut"); });
    EXPECT_EQ(view->frame(), (Rect { 10, 10, 50, 50 }));
    EXPECT_EQ(view->layer().animationKeys(), (std::vector<std::string> { "bounds", "position" }));
    advance(0.2);
    EXPECT_EQ(trace.take(), "");
    advance(0.2);
    EXPECT_EQ(trace.take(), "done");
}

TEST_F(ViewAnimation, DestroyedViewStillReportsItsBlock)
{
    moveCenter("gone", { 0, 0 }, 1.0);
    // Releasing the view mid-animation still yields one unfinished report on the next settle.
    view.reset();
    driver.settle();
    EXPECT_EQ(trace.take(), "gone unfinished");
}

// Animations still running when a context closes never finish; what their blocks keep must not
// outlive the context (a piece sliding home keeps itself as its block's context).
TEST(ViewAnimationAtClose, AViewItsOwnRunningBlockKeepsGoesWithTheContext)
{
    std::weak_ptr<View> weakView;
    bool reported = false;
    {
        // The view and its running ten-second block are made while inner is alive; once the scope
        // closes, the expired weak pointer shows the block let go of the view it held as context,
        // and reported staying false shows no stop callback ran.
        core::Context inner;
        auto sliding = View::make({ 0, 0, 100, 100 });
        weakView = sliding;
        View::beginAnimations("slide", sliding);
        View::setAnimationDuration(seconds(10));
        View::setAnimationDidStopCallback([&](std::string const&, bool, std::shared_ptr<core::Object> const&) { reported = true; });
        sliding->setCenter({ 0, 0 });
        View::commitAnimations();
    }
    EXPECT_TRUE(weakView.expired());
    EXPECT_FALSE(reported); // nothing runs while the context goes
}
