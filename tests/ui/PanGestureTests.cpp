// The pan recognizer: states in order, Began before the view's touches-cancelled, translation in a
// rotated view, the delegate, and a recognizer whose view goes away.

#include "UiTestSupport.h"

#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ui::GestureRecognizerState;
using ui::Point;
using ui::Rect;
using ui::TouchPhase;

// Writes one word into the fixture's shared trace for each touch callback, so a test can compare
// the order of the view's own touch events with the recognizer's actions in a single string.
class TracingView : public ui::View {
public:
    TracingView(Rect frame, uitest::Trace& trace) : View(frame), m_trace(trace) {}
    void touchesBegan(ui::TouchSet const&, ui::Event const*) override { m_trace.add("began-view"); }
    void touchesMoved(ui::TouchSet const&, ui::Event const*) override { m_trace.add("moved-view"); }
    void touchesEnded(ui::TouchSet const&, ui::Event const*) override { m_trace.add("ended-view"); }
    void touchesCancelled(ui::TouchSet const&, ui::Event const*) override { m_trace.add("cancelled-view"); }

private:
    uitest::Trace& m_trace;
};

// Gives the lowercase word that the pan action writes into the trace; "?" is returned only for a
// value that matches none of the listed states.
std::string stateName(GestureRecognizerState state)
{
    switch (state) {
    case GestureRecognizerState::Possible: return "possible";
    case GestureRecognizerState::Began: return "began";
    case GestureRecognizerState::Changed: return "changed";
    case GestureRecognizerState::Ended: return "ended";
    case GestureRecognizerState::Cancelled: return "cancelled";
    case GestureRecognizerState::Failed: return "failed";
    }
    return "?";
}

// The flags are the delegate's two answers: by default the recognizer may start and does not share
// its touches with another recognizer.
class Delegate : public ui::GestureRecognizerDelegate {
public:
    bool begin = true;
    bool together = false;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return begin; }
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&, ui::GestureRecognizer&) override { return together; }
};

// The view's frame spans 100 to 300 on both axes of the window, so every touch sent below lands on
// it; the pan action writes "<state>-pan" on every call, so one gesture leaves began, changed and
// ended entries in the trace.
class PanGesture : public uitest::LoopTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    std::shared_ptr<TracingView> view = std::make_shared<TracingView>(Rect { 100, 100, 200, 200 }, trace);
    std::shared_ptr<ui::PanGestureRecognizer> pan = ui::PanGestureRecognizer::make([this](ui::PanGestureRecognizer& r) {
        trace.add(stateName(r.state()) + "-pan");
    });
    double t = 0;

    // The recognizer is attached to the view, not to the window, so it only sees touches that hit
    // the view.
    void SetUp() override
    {
        window->addSubview(view);
        view->addGestureRecognizer(pan);
    }
    // Each call moves the clock forward by 10 ms, which gives the velocity checks known time
    // steps: three sends fall at 0.01, 0.02 and 0.03 s. Each call carries a single touch.
    void send(std::uint64_t finger, TouchPhase phase, Point p)
    {
        t += 0.01;
        window->sendTouches({ { finger, phase, p } }, core::TimePoint(core::seconds(t)));
    }
};

// A 3 point move stays below the pan's movement threshold and only reaches the view; the move to
// 165 (15 points from the start) begins the pan, and the view's touch is cancelled only after the
// Began action has run. The next move reports Changed, and once the lift reports Ended the state
// reads Possible again.
TEST_F(PanGesture, BeganRunsBeforeTheViewsTouchesAreCancelled)
{
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 153, 150 });
    send(1, TouchPhase::Moved, { 165, 150 });
    send(1, TouchPhase::Moved, { 170, 150 });
    send(1, TouchPhase::Ended, { 170, 150 });
    EXPECT_EQ(trace.take(), "began-view, moved-view, began-pan, cancelled-view, changed-pan, ended-pan");
    EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
}

// With cancelling off the view is never cancelled, and it still gets its move and its end, each
// right after the pan's action for the same event.
TEST_F(PanGesture, WithoutCancellingTheViewKeepsItsTouches)
{
    pan->setCancelsTouchesInView(false);
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 170, 150 });
    send(1, TouchPhase::Ended, { 170, 150 });
    EXPECT_EQ(trace.take(), "began-view, began-pan, moved-view, ended-pan, ended-view");
}

// A 5 point move is below the threshold, so the pan never calls its action and the view ends its
// touch normally.
TEST_F(PanGesture, ALiftBeforeTheMoveThresholdFailsWithoutAnAction)
{
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 155, 150 });
    send(1, TouchPhase::Ended, { 155, 150 });
    EXPECT_EQ(trace.take(), "began-view, moved-view, ended-view");
}

// A quarter turn about the view's centre (200, 200). The first move of 30 points along the
// window's x axis reads as (30, 0) in the window and (0, -30) in the view. Setting the view-space
// translation to zero also zeroes the window-space one, so the next 10 point move reads as 10 in
// both spaces.
TEST_F(PanGesture, TranslationIsTurnedIntoARotatedView)
{
    view->setTransform(ui::AffineTransform::makeRotation(M_PI / 2));
    send(1, TouchPhase::Began, { 200, 200 });
    send(1, TouchPhase::Moved, { 230, 200 });
    auto inWindow = pan->translationInView(nullptr);
    auto inView = pan->translationInView(view.get());
    EXPECT_NEAR(inWindow.x, 30, 1e-9);
    EXPECT_NEAR(inWindow.y, 0, 1e-9);
    // The view is turned a quarter clockwise: the screen's right is the view's up.
    EXPECT_NEAR(inView.x, 0, 1e-9);
    EXPECT_NEAR(inView.y, -30, 1e-9);
    pan->setTranslation({ 0, 0 }, view.get());
    send(1, TouchPhase::Moved, { 240, 200 });
    EXPECT_NEAR(pan->translationInView(view.get()).y, -10, 1e-9);
    EXPECT_NEAR(pan->translationInView(nullptr).x, 10, 1e-9);
    // 40 points in 20 ms along the window's x axis (resetting the translation keeps the velocity);
    // in the turned view that is upwards.
    EXPECT_NEAR(pan->velocityInView(nullptr).x, 2000, 1e-6);
    EXPECT_NEAR(pan->velocityInView(view.get()).y, -2000, 1e-6);
    auto location = pan->locationInView(window.get());
    EXPECT_EQ(location, (Point { 240, 200 }));
}

// The delegate refuses, so the pan stays out of the gesture completely: it calls no action and the
// view keeps its touches.
TEST_F(PanGesture, TheDelegateCanRefuseTheStart)
{
    auto delegate = std::make_shared<Delegate>();
    delegate->begin = false;
    pan->setDelegate(delegate);
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 170, 150 });
    send(1, TouchPhase::Ended, { 170, 150 });
    EXPECT_EQ(trace.take(), "began-view, moved-view, ended-view");
}

// A second pan on the window. At first only the inner pan acts, and the outer one never calls its
// action. Once the inner pan's delegate allows both, the outer pan also begins and ends. The
// second round uses finger 2 because finger 1 has already lifted.
TEST_F(PanGesture, OneRecognizerTakesTheTouchesUnlessTheDelegateAllowsBoth)
{
    auto outer = ui::PanGestureRecognizer::make([this](ui::TouchGestureRecognizer& r) { trace.add(stateName(r.state()) + "-outer"); });
    window->addGestureRecognizer(outer);
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 170, 150 });
    send(1, TouchPhase::Ended, { 170, 150 });
    EXPECT_EQ(trace.take(), "began-view, began-pan, cancelled-view, ended-pan");

    auto delegate = std::make_shared<Delegate>();
    delegate->together = true;
    pan->setDelegate(delegate);
    send(2, TouchPhase::Began, { 150, 150 });
    send(2, TouchPhase::Moved, { 170, 150 });
    send(2, TouchPhase::Ended, { 170, 150 });
    EXPECT_EQ(trace.take(), "began-view, began-pan, cancelled-view, began-outer, ended-pan, ended-outer");
}

// Multiple touch is turned on so the second finger also reaches the view (the second began-view).
// A 30 point move with one finger is not a pan, because the minimum is two touches.
TEST_F(PanGesture, TwoFingersWithAMinimumOfTwo)
{
    pan->setMinimumNumberOfTouches(2);
    pan->setMaximumNumberOfTouches(2);
    view->setMultipleTouchEnabled(true);
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 180, 150 }); // one finger does not pan
    send(2, TouchPhase::Began, { 150, 200 });
    // Both fingers move in one event with an explicit timestamp. The centroid goes from (165, 175)
    // to (175, 175), and that move begins the pan.
    window->sendTouches({ { 1, TouchPhase::Moved, { 190, 150 } }, { 2, TouchPhase::Moved, { 160, 200 } } }, core::TimePoint(core::seconds(1)));
    EXPECT_EQ(trace.take(), "began-view, moved-view, began-view, began-pan, cancelled-view");
    // The centroid moved by 10 in x since the second finger joined.
    EXPECT_NEAR(pan->translationInView(nullptr).x, 10, 1e-9);
    // Lifting one finger drops the count below the minimum of two, which ends the pan; after the
    // cancellation the view gets no ended-view for the last finger.
    send(2, TouchPhase::Ended, { 160, 200 });
    EXPECT_EQ(trace.take(), "ended-pan");
    send(1, TouchPhase::Ended, { 190, 150 });
    EXPECT_EQ(trace.take(), "");
}

// The pan has already begun when its view is removed, detached from the recognizer and released.
// The later move and lift produce no action and no view callback, and the recognizer is back in
// Possible without having reported Ended or Cancelled.
TEST_F(PanGesture, ARemovedViewEndsNothingAndCallsNothing)
{
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 170, 150 });
    EXPECT_EQ(trace.take(), "began-view, began-pan, cancelled-view");
    view->removeFromSuperview();
    view->removeGestureRecognizer(*pan);
    view.reset();
    send(1, TouchPhase::Moved, { 180, 150 });
    send(1, TouchPhase::Ended, { 180, 150 });
    EXPECT_EQ(trace.take(), "");
    EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
}

} // namespace
