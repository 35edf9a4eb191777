// The alert view: shown in front of everything in the key window, swallowing touches; a button tap
// tells the delegate the index, and did-dismiss comes once the alert has faded out.

#include "UiTestSupport.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/RenderTree.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using ui::TouchPhase;

// Listener records the button index from both the click callback and the dismiss callback.
class Listener : public ui::AlertViewDelegate {
public:
    explicit Listener(uitest::Trace& trace) : m_trace(trace) {}
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { m_trace.add("clicked " + std::to_string(index)); }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int index) override { m_trace.add("dismissed " + std::to_string(index)); }

private:
    uitest::Trace& m_trace;
};

class AlertViewFlow : public uitest::LoopTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<Listener> listener = std::make_shared<Listener>(trace);
    void SetUp() override { window->makeKeyAndVisible(); }
    // A tap is a began and an ended touch, with id 1, at the same point and time. Both are sent
    // through the window, so they land on whichever view is in front there.
    void tap(ui::Point p, double t)
    {
        window->sendTouches({ { 1, TouchPhase::Began, p } }, core::TimePoint(core::seconds(t)));
        window->sendTouches({ { 1, TouchPhase::Ended, p } }, core::TimePoint(core::seconds(t)));
    }
};

TEST_F(AlertViewFlow, AButtonTapDismissesAfterTheFade)
{
    auto below = ui::Button::make({ 0, 0, 768, 1024 });
    below->addAction(ui::ControlEvent::TouchUpInside, [&](ui::Button&) { trace.add("button below"); });
    window->addSubview(below);
    auto alert = ui::AlertView::make("Error", "The page could not be loaded.", listener, "OK", { "Retry" });
    std::weak_ptr<ui::AlertView> weak = alert;
    alert->show();
    // After this reset only the window holds the alert, and the weak pointer tracks whether it
    // still lives.
    alert.reset(); // the window keeps it while it is shown
    ASSERT_FALSE(weak.expired());
    // The alert is the window's last subview, so it sits in front of the full-screen button.
    EXPECT_EQ(window->subviews().back(), weak.lock());
    EXPECT_EQ(weak.lock()->buttonTitles(), (std::vector<std::string> { "OK", "Retry" }));
    advance(0.3);

    // This point lies inside the button below, yet "button below" never appears in the trace.
    tap({ 5, 5 }, 1); // the backdrop swallows it
    auto retry = weak.lock()->buttonAtIndex(1);
    // Converting to a null view gives the Retry button's centre in window coordinates, which is
    // the form tap needs.
    tap(retry->convertPointToView(retry->bounds().center(), nullptr), 1.1);
    EXPECT_EQ(trace.take(), "clicked 1");
    // The delegate hears the click at once, but the dismiss comes between 0.1 s and 0.3 s later.
    // After that the window has let go of the alert, so the weak pointer expires.
    advance(0.1);
    EXPECT_EQ(trace.take(), "");
    advance(0.2);
    EXPECT_EQ(trace.take(), "dismissed 1");
    EXPECT_TRUE(weak.expired());
}

TEST_F(AlertViewFlow, TheIndicatorSpinsThroughTheRenderNodesPhase)
{
    auto indicator = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
    window->addSubview(indicator);
    // The indicator stays hidden until it starts and hides again when it stops.
    EXPECT_TRUE(indicator->isHidden());
    indicator->startAnimating();
    EXPECT_FALSE(indicator->isHidden());
    advance(0.25);
    auto tree = ui::RenderTree::build(*window, clock->now());
    // The test reads the last render node as the indicator's, since the indicator was added last.
    // After 0.25 s its phase is 0.25, within 0.02.
    auto const& node = tree->nodes().back();
    EXPECT_TRUE(node.activity.present);
    EXPECT_TRUE(node.activity.large);
    EXPECT_NEAR(node.activity.phase, 0.25, 0.02);
    indicator->stopAnimating();
    EXPECT_TRUE(indicator->isHidden());
}

} // namespace
