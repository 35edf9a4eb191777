// The tap recognizer: recognized on lift (the view's touch cancelled), no tap after a drag, double
// taps within the interval only, and a tap beside a pan on the same view.

#include "UiTestSupport.h"

#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using ui::Point;
using ui::Rect;
using ui::TouchPhase;

// Records each touch callback in the shared trace, as in the pan tests.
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

// Every tap calls the action, which writes "tap". send stamps each touch with the clock's current
// time, so time between events passes only through advance.
class TapGesture : public uitest::LoopTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    std::shared_ptr<TracingView> view = std::make_shared<TracingView>(Rect { 100, 100, 200, 200 }, trace);
    std::shared_ptr<ui::TapGestureRecognizer> tap = ui::TapGestureRecognizer::make([this](ui::TouchGestureRecognizer&) { trace.add("tap"); });

    void SetUp() override
    {
        window->addSubview(view);
        view->addGestureRecognizer(tap);
    }
    void send(std::uint64_t finger, TouchPhase phase, Point p) { window->sendTouches({ { finger, phase, p } }, clock->now()); }
    // Lifts at the same point and the same instant it went down.
    void tapAt(Point p)
    {
        send(1, TouchPhase::Began, p);
        send(1, TouchPhase::Ended, p);
    }
};

// A 2 point slip on lift still counts as a tap, and the view's touch is cancelled after the tap
// action. A 40 point drag gives no tap, and the view ends its touch normally.
TEST_F(TapGesture, RecognizedOnLiftAndNotAfterADrag)
{
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Ended, { 152, 150 });
    EXPECT_EQ(trace.take(), "began-view, tap, cancelled-view");
    send(2, TouchPhase::Began, { 150, 150 });
    send(2, TouchPhase::Moved, { 190, 150 });
    send(2, TouchPhase::Ended, { 190, 150 });
    EXPECT_EQ(trace.take(), "began-view, moved-view, ended-view");
}

// Cancelling is off, so the view sees every begin and end. Taps 0.2 s apart make a double tap on
// the second lift; taps 0.5 s apart do not, which puts the allowed interval between those two
// values. The 1 s pause first lets the earlier sequence lapse.
TEST_F(TapGesture, ADoubleTapNeedsTheSecondTapInTime)
{
    tap->setNumberOfTapsRequired(2);
    tap->setCancelsTouchesInView(false);
    tapAt({ 150, 150 });
    advance(0.2);
    tapAt({ 150, 150 });
    EXPECT_EQ(trace.take(), "began-view, ended-view, began-view, tap, ended-view");
    advance(1);
    tapAt({ 150, 150 });
    advance(0.5); // too late: the first tap's recognizer has failed
    tapAt({ 150, 150 });
    EXPECT_EQ(trace.take(), "began-view, ended-view, began-view, ended-view");
}

// Both recognizers share the view. The drag begins the pan with no tap, and the short tap fires
// the tap. The pan's action writes only Began, so the tap round shows nothing from the pan.
TEST_F(TapGesture, APanOnTheSameViewWinsADragAndTheTapWinsATap)
{
    auto pan = ui::PanGestureRecognizer::make([this](ui::TouchGestureRecognizer& r) {
        if (r.state() == ui::GestureRecognizerState::Began)
            trace.add("pan-began");
    });
    view->addGestureRecognizer(pan);
    send(1, TouchPhase::Began, { 150, 150 });
    send(1, TouchPhase::Moved, { 190, 150 });
    send(1, TouchPhase::Ended, { 190, 150 });
    EXPECT_EQ(trace.take(), "began-view, pan-began, cancelled-view");
    tapAt({ 150, 150 });
    EXPECT_EQ(trace.take(), "began-view, tap, cancelled-view");
}

} // namespace
