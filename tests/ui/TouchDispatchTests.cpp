// Touch routing through the window: hit testing at touch-down, sets, multiple and exclusive touch,
// the responder chain up to a controller, and changes of the tree during delivery.

#include "UiTestSupport.h"

#include "ui/Event.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using ui::Point;
using ui::Rect;
using ui::TouchPhase;
using Raw = ui::Window::RawTouch;

// Writes each touch callback to the shared trace as the phase, the view's name, "x" and the touch
// count, e.g. "began-ax2" for two touches delivered together to view "a".
class RecordingView : public ui::View {
public:
    RecordingView(Rect frame, std::string name, uitest::Trace& trace) : View(frame), m_name(std::move(name)), m_trace(trace) {}
    void touchesBegan(ui::TouchSet const& t, ui::Event const*) override { record("began", t); }
    void touchesMoved(ui::TouchSet const& t, ui::Event const*) override { record("moved", t); }
    void touchesEnded(ui::TouchSet const& t, ui::Event const*) override { record("ended", t); }
    void touchesCancelled(ui::TouchSet const& t, ui::Event const*) override { record("cancelled", t); }
    // Optional hook run after a began entry is recorded, letting a test change the tree while the
    // window is still delivering.
    std::function<void()> onBegan;

private:
    void record(char const* what, ui::TouchSet const& touches)
    {
        m_trace.add(std::string(what) + "-" + m_name + "x" + std::to_string(touches.size()));
        // Only the began phase runs the hook; the C string is wrapped in std::string so the
        // comparison is by content.
        if (std::string(what) == "began" && onBegan)
            onBegan();
    }
    std::string m_name;
    uitest::Trace& m_trace;
};

// Overrides only began and ended, so the trace shows touches that no view handled reaching it
// through the responder chain.
class RecordingController : public ui::ViewController {
public:
    explicit RecordingController(uitest::Trace& trace) : m_trace(trace) {}
    void touchesBegan(ui::TouchSet const&, ui::Event const*) override { m_trace.add("began-controller"); }
    void touchesEnded(ui::TouchSet const&, ui::Event const*) override { m_trace.add("ended-controller"); }

private:
    uitest::Trace& m_trace;
};

// Each test gets a 768 by 1024 window; add puts a recording view under the given parent, or
// straight into the window when none is given.
class TouchDispatch : public uitest::LoopTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    // Turns seconds on the manual clock into the time point stamped on each batch of touches.
    core::TimePoint at(double s) { return core::TimePoint(core::seconds(s)); }
    std::shared_ptr<RecordingView> add(Rect frame, std::string name, ui::View* parent = nullptr)
    {
        auto view = std::make_shared<RecordingView>(frame, std::move(name), trace);
        (parent ? parent : window.get())->addSubview(view);
        return view;
    }
};

TEST_F(TouchDispatch, FingersThatGoDownTogetherArriveAsOneSetAndStayWithTheirView)
{
    auto a = add({ 0, 0, 100, 100 }, "a");
    a->setMultipleTouchEnabled(true);
    // Both fingers begin in one batch inside a, and with multiple touch enabled they arrive as one
    // began set of two.
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } }, { 2, TouchPhase::Began, { 20, 20 } } }, at(0));
    // A move outside the view still goes to the view the touch was bound to.
    window->sendTouches({ { 1, TouchPhase::Moved, { 500, 500 } } }, at(0.1));
    // Both end in one batch, so a gets a single ended set of two even though finger 1 is far
    // outside it; the count of 0 shows the window dropped both fingers.
    window->sendTouches({ { 1, TouchPhase::Ended, { 500, 500 } }, { 2, TouchPhase::Ended, { 20, 20 } } }, at(0.2));
    EXPECT_EQ(trace.take(), "began-ax2, moved-ax1, ended-ax2");
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(TouchDispatch, TwoFingersOnTwoViewsGoToEachView)
{
    add({ 0, 0, 100, 100 }, "a");
    add({ 200, 0, 100, 100 }, "b");
    // Each finger is hit-tested on its own at touch-down, so a and b each get a set of one, and
    // later phases go only to the view each finger is bound to.
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } }, { 2, TouchPhase::Began, { 210, 10 } } }, at(0));
    window->sendTouches({ { 2, TouchPhase::Moved, { 215, 10 } } }, at(0.1));
    window->sendTouches({ { 1, TouchPhase::Ended, { 10, 10 } } }, at(0.2));
    window->sendTouches({ { 2, TouchPhase::Cancelled, { 215, 10 } } }, at(0.3));
    EXPECT_EQ(trace.take(), "began-ax1, began-bx1, moved-bx1, ended-ax1, cancelled-bx1");
}

TEST_F(TouchDispatch, AViewWithoutMultipleTouchGetsOnlyItsFirstFinger)
{
    add({ 0, 0, 100, 100 }, "a");
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } } }, at(0));
    // a never enables multiple touch, so finger 2 landing on it is dropped, and its end is never
    // delivered either.
    window->sendTouches({ { 2, TouchPhase::Began, { 20, 20 } } }, at(0.1));
    window->sendTouches({ { 2, TouchPhase::Ended, { 20, 20 } } }, at(0.2));
    window->sendTouches({ { 1, TouchPhase::Ended, { 10, 10 } } }, at(0.3));
    EXPECT_EQ(trace.take(), "began-ax1, ended-ax1");
}

TEST_F(TouchDispatch, AnExclusiveTouchViewKeepsOtherFingersOut)
{
    auto a = add({ 0, 0, 100, 100 }, "a");
    a->setExclusiveTouch(true);
    add({ 200, 0, 100, 100 }, "b");
    // While finger 1 is down on the exclusive view a, finger 2 on b is kept out entirely, its end
    // included.
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } } }, at(0));
    window->sendTouches({ { 2, TouchPhase::Began, { 210, 10 } } }, at(0.1));
    window->sendTouches({ { 1, TouchPhase::Ended, { 10, 10 } }, { 2, TouchPhase::Ended, { 210, 10 } } }, at(0.2));
    // And a finger already down elsewhere keeps the exclusive view from taking a new one.
    window->sendTouches({ { 3, TouchPhase::Began, { 210, 10 } } }, at(0.3));
    // Finger 4 is refused by a because finger 3 is already down on b, so only b's two entries
    // follow.
    window->sendTouches({ { 4, TouchPhase::Began, { 10, 10 } } }, at(0.4));
    window->sendTouches({ { 3, TouchPhase::Ended, { 210, 10 } }, { 4, TouchPhase::Ended, { 10, 10 } } }, at(0.5));
    EXPECT_EQ(trace.take(), "began-ax1, ended-ax1, began-bx1, ended-bx1");
}

TEST_F(TouchDispatch, UnhandledTouchesClimbThroughTheControllerOfARootView)
{
    auto controller = std::make_shared<RecordingController>(trace);
    window->setRootViewController(controller);
    // A plain view with no touch overrides passes the touches up through the controller's root
    // view to the controller.
    auto plain = ui::View::make({ 0, 0, 100, 100 });
    controller->view()->addSubview(plain);
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } } }, at(0));
    window->sendTouches({ { 1, TouchPhase::Ended, { 10, 10 } } }, at(0.1));
    EXPECT_EQ(trace.take(), "began-controller, ended-controller");
}

TEST_F(TouchDispatch, AViewRemovedAndReleasedDuringATouchIsNotCalledAgain)
{
    auto a = add({ 0, 0, 100, 100 }, "a");
    std::weak_ptr<RecordingView> weak = a;
    // The hook detaches a during its own began delivery; after the reset drops the test's
    // reference the view is freed (weak expires), yet the later move and end for finger 1 must
    // neither reach it nor leave the touch active.
    a->onBegan = [&] { a->removeFromSuperview(); };
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } } }, at(0));
    a->onBegan = nullptr;
    a.reset();
    EXPECT_TRUE(weak.expired());
    window->sendTouches({ { 1, TouchPhase::Moved, { 20, 10 } } }, at(0.1));
    window->sendTouches({ { 1, TouchPhase::Ended, { 20, 10 } } }, at(0.2));
    EXPECT_EQ(trace.take(), "began-ax1");
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

TEST_F(TouchDispatch, HitTestingSkipsHiddenViewsAndUnknownFingersAreIgnored)
{
    add({ 0, 0, 100, 100 }, "back");
    auto front = add({ 0, 0, 100, 100 }, "front");
    // The hidden front view is skipped even though it was added last and covers the same area, so
    // back takes the touch.
    front->setHidden(true);
    // Finger 9 never began, so its move is ignored and leaves no trace entry.
    window->sendTouches({ { 9, TouchPhase::Moved, { 10, 10 } } }, at(0));
    window->sendTouches({ { 1, TouchPhase::Began, { 10, 10 } } }, at(0));
    // cancelAllTouches delivers a cancelled set to the view that finger 1 is bound to.
    window->cancelAllTouches(at(0.1));
    EXPECT_EQ(trace.take(), "began-backx1, cancelled-backx1");
}

} // namespace
