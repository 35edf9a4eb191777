/*
 * Tests layer animations on the test run loop: BasicAnimation, KeyframeAnimation and
 * AnimationGroup installed on a Layer under a key, delegate start and stop reports, fill and
 * removal rules, begin times, repetition and autoreverse, and Transaction completion blocks.
 * advance() moves the simulated clock, and presentation() shows what would be drawn, while the
 * layer's own properties remain the model. The delegate writes into the trace, and the tests show
 * its reports arrive on a later turn of the loop (settle or advance), never inside the call that
 * caused them.
 */
#include "UiTestSupport.h"

#include "ui/AnimationGroup.h"
#include "ui/BasicAnimation.h"
#include "ui/KeyframeAnimation.h"
#include "ui/Layer.h"
#include "ui/Transaction.h"

#include <cmath>

using namespace ui;
using core::seconds;

namespace {

// Records the delegate calls, naming animations by the order it first saw them.
class RecordingDelegate : public AnimationDelegate {
public:
    explicit RecordingDelegate(uitest::Trace& trace) : m_trace(trace) {}
    // An optional hook run after the stop is recorded, so a test can inspect state at the moment
    // the report arrives.
    std::function<void(std::shared_ptr<Animation const> const&, bool)> onStop;

    void animationDidStart(std::shared_ptr<Animation const> const&) override { m_trace.add("start"); }
    void animationDidStop(std::shared_ptr<Animation const> const& animation, bool finished) override
    {
        m_trace.add(finished ? "stop finished" : "stop unfinished");
        if (onStop)
            onStop(animation, finished);
    }

private:
    uitest::Trace& m_trace;
};

class LayerAnimation : public uitest::LoopTest {
protected:
    std::shared_ptr<Layer> layer = std::make_shared<Layer>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>(trace);

    // No from value is set, so the slide starts from the model transform, which is the identity
    // here.
    BasicAnimation slide(double toY, double duration = 1.0)
    {
        BasicAnimation a("transform");
        a.setToValue(AffineTransform::makeTranslation(0, toY));
        a.setDuration(seconds(duration));
        a.setDelegate(delegate);
        return a;
    }
    double shownY() const { return layer->presentation().transform.ty; }
    void TearDown() override
    {
        layer.reset();
        LoopTest::TearDown();
    }
};

} // namespace

TEST_F(LayerAnimation, ReplacedAnimationHearsAfterItsSuccessorIsInstalled)
{
    layer->addAnimation(slide(100), "transform");
    auto first = layer->animationForKey("transform");
    ASSERT_TRUE(first);
    advance(0.3);
    EXPECT_EQ(trace.take(), "start");
    // The hook checks that the stop report carries the very object animationForKey returned, and
    // that its successor is already installed when the report arrives.
    delegate->onStop = [&](std::shared_ptr<Animation const> const& animation, bool) {
        trace.add(animation == first ? "same object" : "other object");
        trace.add(layer->animationForKey("transform") != first ? "successor installed" : "still old");
    };
    layer->addAnimation(slide(-100), "transform");
    EXPECT_EQ(trace.take(), "") << "never inside addAnimation";
    driver.settle();
    EXPECT_EQ(trace.take(), "stop unfinished, same object, successor installed");
    delegate->onStop = nullptr;
    // The successor then runs its full second and reports both start and finish.
    advance(1.1);
    EXPECT_EQ(trace.take(), "start, stop finished");
}

TEST_F(LayerAnimation, AddingCopiesTheAnimation)
{
    auto a = slide(100);
    layer->addAnimation(a, "transform");
    // Changing the local animation after adding it must not reach the installed copy, whose to
    // value stays 100.
    a.setToValue(AffineTransform::makeTranslation(0, 999));
    advance(1.0 / 60);
    EXPECT_LT(shownY(), 100);
    auto installed = std::dynamic_pointer_cast<BasicAnimation const>(layer->animationForKey("transform"));
    ASSERT_TRUE(installed);
    EXPECT_EQ(std::get<AffineTransform>(installed->toValue()).ty, 100);
}

TEST_F(LayerAnimation, HeldAtItsEndWhenNotRemovedOnCompletion)
{
    auto a = slide(100);
    // A Forwards fill, together with not removing the animation on completion, keeps the end value
    // in the presentation after the second is up.
    a.setFillMode(FillMode::Forwards);
    a.setRemovedOnCompletion(false);
    layer->addAnimation(a, "transform");
    advance(1.5);
    EXPECT_EQ(trace.take(), "start, stop finished");
    EXPECT_DOUBLE_EQ(shownY(), 100);
    EXPECT_TRUE(layer->transform().isIdentity()) << "the model is unchanged";
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "transform" });
    layer->removeAnimationForKey("transform");
    // Removing a finished animation sends no second report, and the presentation falls back to the
    // model's 0.
    driver.settle();
    EXPECT_EQ(trace.take(), "") << "a finished animation reports once";
    EXPECT_DOUBLE_EQ(shownY(), 0);
}

TEST_F(LayerAnimation, RemovedOnCompletionShowsTheModelAgain)
{
    layer->addAnimation(slide(100, 0.5), "transform");
    advance(0.25);
    // Halfway through, the layer shows some offset; 0.55 s in, the animation is gone and the model
    // shows again.
    EXPECT_GT(shownY(), 0);
    advance(0.3);
    EXPECT_TRUE(layer->animationKeys().empty());
    EXPECT_DOUBLE_EQ(shownY(), 0);
}

TEST_F(LayerAnimation, AutoreverseAndRepeat)
{
    BasicAnimation fade("opacity");
    fade.setFromValue(1.0);
    fade.setToValue(0.0);
    fade.setDuration(seconds(0.5));
    fade.setAutoreverses(true);
    fade.setRepeatCount(2);
    fade.setDelegate(delegate);
    layer->addAnimation(fade, "fade");
    struct Sample {
        double at;
        double opacity;
    } samples[] = { { 0.25, 0.5 }, { 0.5, 0 }, { 0.75, 0.5 }, { 1.125, 0.75 }, { 1.5, 0 } };
    double t = 0;
    for (auto s : samples) {
        advance(s.at - t);
        t = s.at;
        EXPECT_NEAR(layer->presentation().opacity, s.opacity, 1e-6) << "at " << s.at;
    }
    // At 1.99 s only the earlier start is in the trace; the finish lands between 1.99 and 2.01 s.
    advance(0.49);
    EXPECT_EQ(trace.take(), "start");
    advance(0.02);
    EXPECT_EQ(trace.take(), "stop finished");
}

TEST_F(LayerAnimation, EndlessAnimationsRunUntilRemoved)
{
    BasicAnimation pulse("opacity");
    pulse.setToValue(0.0);
    pulse.setDuration(seconds(0.5));
    pulse.setAutoreverses(true);
    pulse.setRepeatCount(Animation::kRepeatForever);
    pulse.setFillMode(FillMode::Forwards);
    pulse.setDelegate(delegate);
    layer->addAnimation(pulse, "animateOpacity");
    // Each cycle lasts 1 s, so 100.25 s is a quarter into a forward run, halfway from the model's
    // 1 to 0. Removal reports unfinished, and the Forwards fill does not hold a removed animation.
    advance(100.25);
    EXPECT_EQ(trace.take(), "start");
    EXPECT_NEAR(layer->presentation().opacity, 0.5, 1e-6);
    layer->removeAllAnimations();
    driver.settle();
    EXPECT_EQ(trace.take(), "stop unfinished");
    EXPECT_DOUBLE_EQ(layer->presentation().opacity, 1);
}

TEST_F(LayerAnimation, BeginTimeInTheFutureWaits)
{
    auto a = slide(100, 2.0);
    // The begin time is absolute media time, 2 s from now: the start is reported between 1.9 and
    // 2.1 s, and with a 2 s duration the finish comes between 3.9 and 4.1 s.
    a.setBeginTime(mediaTime() + seconds(2.0));
    a.setTimingFunction(TimingFunction::easeInEaseOut());
    a.setFillMode(FillMode::Forwards);
    a.setRemovedOnCompletion(false);
    layer->addAnimation(a, "transform");
    advance(1.9);
    EXPECT_EQ(trace.take(), "");
    EXPECT_DOUBLE_EQ(shownY(), 0);
    advance(0.2);
    EXPECT_EQ(trace.take(), "start");
    advance(1.8);
    EXPECT_EQ(trace.take(), "");
    advance(0.2);
    EXPECT_EQ(trace.take(), "stop finished");
    EXPECT_DOUBLE_EQ(shownY(), 100);
}

TEST_F(LayerAnimation, KeyframesFollowTheirTimesAndSegmentCurves)
{
    // The menu panel's swing in: -w, 0, -50, 0 at even times over 0.7 s.
    double w = 300;
    KeyframeAnimation swing("transform.translation.x");
    // Four values with no key times give three segments of a third each, and each segment has its
    // own curve. At 1/6 the animation is halfway through the ease-out segment, and at 0.5 it is
    // halfway through the second segment, from 0 to -50.
    swing.setValues({ -w, 0.0, -50.0, 0.0 });
    swing.setTimingFunctions({ TimingFunction::easeOut(), TimingFunction::easeInEaseOut(), TimingFunction::easeInEaseOut() });
    swing.setDuration(seconds(0.7));
    swing.setFillMode(FillMode::Forwards);
    swing.setRemovedOnCompletion(false);
    struct Sample {
        double progress;
        double x;
    } samples[] = {
        { 0, -w },
        { 1.0 / 6, -w + w * TimingFunction::easeOut().value(0.5) },
        { 1.0 / 3, 0 },
        { 0.5, -50 * TimingFunction::easeInEaseOut().value(0.5) },
        { 2.0 / 3, -50 },
        { 1, 0 },
    };
    for (auto s : samples)
        EXPECT_NEAR(std::get<double>(swing.valueAt(s.progress)), s.x, 1e-6) << s.progress;

    layer->addAnimation(swing, "swing");
    // 0.7 / 3 s is the end of the first segment, where x reaches 0.
    advance(0.7 / 3);
    EXPECT_NEAR(layer->presentation().transform.tx, 0, 1e-6);
    advance(0.7);
    EXPECT_NEAR(layer->presentation().transform.tx, 0, 1e-9);

    KeyframeAnimation timed("opacity");
    timed.setValues({ 0.0, 1.0, 0.5 });
    // Segments run 0..0.8 (0 to 1) and 0.8..1 (1 to 0.5), so 0.4 gives 0.5 and 0.9 gives 0.75.
    // Discrete holds each value until the next key time.
    timed.setKeyTimes({ 0, 0.8, 1 });
    EXPECT_NEAR(std::get<double>(timed.valueAt(0.4)), 0.5, 1e-9);
    EXPECT_NEAR(std::get<double>(timed.valueAt(0.9)), 0.75, 1e-9);
    timed.setCalculationMode(KeyframeAnimation::CalculationMode::Discrete);
    EXPECT_EQ(std::get<double>(timed.valueAt(0.79)), 0);
    EXPECT_EQ(std::get<double>(timed.valueAt(0.85)), 1);
    timed.setCalculationMode(KeyframeAnimation::CalculationMode::Paced); // distances 1 and 0.5
    // Paced ignores key times and spreads progress over the total distance of 1.5, so 2/3 covers
    // distance 1 and lands exactly on the value 1.
    EXPECT_NEAR(std::get<double>(timed.valueAt(2.0 / 3)), 1, 1e-9);
}

TEST_F(LayerAnimation, ShakeInATransactionCompletesWhenTheShakeEnds)
{
    // A card 276 points wide swings between -13.8 and +13.8 four times 0.07 s.
    KeyframeAnimation shake("transform.translation.x");
    // One pass takes 0.07 s and autoreverse doubles it, so two repeats last 0.28 s. At 0.035 s the
    // shake is halfway from -13.8 to 13.8, and frame steps are allowed 0.5 of slack.
    shake.setValues({ -13.8, 13.8 });
    shake.setDuration(seconds(0.07));
    shake.setRepeatCount(2);
    shake.setAutoreverses(true);
    shake.setCalculationMode(KeyframeAnimation::CalculationMode::Paced);
    Transaction::begin();
    // The completion waits for the shake's own 0.28 s, not for the transaction's one-second
    // duration.
    Transaction::setAnimationDuration(seconds(1.0));
    Transaction::setCompletionBlock([&] { trace.add("shaken at " + std::to_string(int(std::lround(now() * 1000)))); });
    layer->addAnimation(shake, "ShakeAnimtaion");
    Transaction::commit();
    advance(0.035);
    EXPECT_NEAR(layer->presentation().transform.tx, 0, 0.5);
    advance(0.5);
    EXPECT_EQ(trace.take(), "shaken at 283"); // the first frame at or after 0.28 s

    Transaction::begin();
    // A transaction with no animations still runs its completion, but on the next settle rather
    // than inside commit.
    Transaction::setCompletionBlock([&] { trace.add("empty done"); });
    Transaction::commit();
    EXPECT_EQ(trace.take(), "");
    driver.settle();
    EXPECT_EQ(trace.take(), "empty done");
}

TEST_F(LayerAnimation, GroupChildrenRunOnTheGroupsTimeline)
{
    BasicAnimation squeezeX("transform.scale.x");
    squeezeX.setToValue(0.9);
    squeezeX.setDuration(seconds(1.0));
    squeezeX.setFillMode(FillMode::Forwards);
    BasicAnimation squeezeY("transform.scale.y");
    squeezeY.setToValue(0.9);
    squeezeY.setDuration(seconds(1.0));
    // This begin time counts on the group's timeline. squeezeY has no fill, so outside 1..2 s it
    // shows the model's scale of 1.
    squeezeY.setBeginTime(seconds(1.0));
    auto group = AnimationGroup::make();
    group->setAnimations({ squeezeX.clone(), squeezeY.clone() });
    group->setDuration(seconds(3.0));
    group->setAutoreverses(true);
    group->setRepeatCount(Animation::kRepeatForever);
    layer->addAnimation(*group, "wobble");
    // At 0.5 s, x is halfway to 0.9 and y has not begun; at 1.5 s, x is held at 0.9 and y is
    // halfway.
    advance(0.5);
    auto parts = layer->presentation().transform.decompose();
    EXPECT_NEAR(parts.scaleX, 0.95, 1e-6);
    EXPECT_NEAR(parts.scaleY, 1, 1e-6);
    advance(1.0);
    parts = layer->presentation().transform.decompose();
    EXPECT_NEAR(parts.scaleX, 0.9, 1e-6);
    EXPECT_NEAR(parts.scaleY, 0.95, 1e-6);
    advance(3.0); // 4.5 s: 1.5 s back into the reversed run
    parts = layer->presentation().transform.decompose();
    EXPECT_NEAR(parts.scaleX, 0.9, 1e-6);
    EXPECT_NEAR(parts.scaleY, 0.95, 1e-6);
}

TEST_F(LayerAnimation, FromToAndByCombinations)
{
    struct Case {
        // The second argument of valueAt is the model value, 1.0. from+to runs from → to; from+by
        // runs from → from+by; to+by runs to−by → to; a lone from runs toward the model; a lone to
        // runs from the model; a lone by runs model → model+by.
        AnimationValue from, to, by;
        double start, end;
    } cases[] = {
        { 0.2, 0.6, {}, 0.2, 0.6 },
        { 0.2, {}, 0.3, 0.2, 0.5 },
        { {}, 0.6, 0.3, 0.3, 0.6 },
        { 0.2, {}, {}, 0.2, 1.0 },
        { {}, 0.6, {}, 1.0, 0.6 },
        { {}, {}, 0.5, 1.0, 1.5 },
    };
    for (auto const& c : cases) {
        BasicAnimation a("opacity");
        a.setFromValue(c.from);
        a.setToValue(c.to);
        a.setByValue(c.by);
        EXPECT_NEAR(std::get<double>(a.valueAt(0, 1.0)), c.start, 1e-9);
        EXPECT_NEAR(std::get<double>(a.valueAt(1, 1.0)), c.end, 1e-9);
    }
}

TEST_F(LayerAnimation, RotationKeyPathTurnsThePresentedTransform)
{
    BasicAnimation spin("transform.rotation.z");
    spin.setFromValue(0.0);
    spin.setToValue(M_PI);
    spin.setDuration(seconds(1.0));
    layer->addAnimation(spin, "spin");
    advance(0.5);
    auto t = layer->presentation().transform;
    // Halfway through, the rotation is pi/2, so cos 0 lands in a and sin 1 in b.
    EXPECT_NEAR(t.a, 0, 1e-6);
    EXPECT_NEAR(t.b, 1, 1e-6);
}

TEST_F(LayerAnimation, DestroyedLayerReportsUnfinished)
{
    layer->addAnimation(slide(100), "transform");
    // Dropping the last reference to the layer while it animates still sends an unfinished stop on
    // the next settle.
    layer.reset();
    driver.settle();
    EXPECT_EQ(trace.take(), "stop unfinished");
}

TEST_F(LayerAnimation, TheAnimationSystemLetsGoOfTheFrameWhenIdle)
{
    std::vector<std::shared_ptr<Layer>> layers;
    for (int i = 0; i < 10; ++i) {
        layers.push_back(std::make_shared<Layer>());
        // Ten slides lasting 0.1 to 1.0 s. Some are still running at 0.5 s, and all have finished
        // by 1.1 s, when the loop must have no frame callbacks left.
        layers.back()->addAnimation(slide(10, 0.1 * (i + 1)), "transform");
    }
    EXPECT_TRUE(core::RunLoop::main().hasFrameCallbacks());
    advance(0.5);
    EXPECT_TRUE(core::RunLoop::main().hasFrameCallbacks());
    advance(0.6);
    EXPECT_FALSE(core::RunLoop::main().hasFrameCallbacks());
    // Only the length is checked: ten "start, stop finished" entries joined with ", ", whatever
    // their order.
    EXPECT_EQ(trace.take().size(), std::string("start, stop finished, ").size() * 10 - 2);
}
