// The blocking view: touches on it do nothing and reach neither its superview nor the views behind it.

#include "GateTestSupport.h"

#include "KeluBrimble/KDBlockingView.h"

#include <gtest/gtest.h>

namespace {

// A view that takes touches and counts every handler call.
class Recorder final : public ui::View {
public:
    using ui::View::View;
    void touchesBegan(ui::TouchSet const&, ui::Event const*) override { ++calls; }
    void touchesMoved(ui::TouchSet const&, ui::Event const*) override { ++calls; }
    void touchesEnded(ui::TouchSet const&, ui::Event const*) override { ++calls; }
    void touchesCancelled(ui::TouchSet const&, ui::Event const*) override { ++calls; }
    int calls = 0;
};

class BlockingViewTest : public gatetest::GateTest {
protected:
    void press(ui::Point at, bool cancel)
    {
        window->sendTouches({ { 7, ui::TouchPhase::Began, at } }, core::TimePoint {});
        window->sendTouches({ { 7, ui::TouchPhase::Moved, at + ui::Point { 3, 3 } } }, core::TimePoint {});
        if (cancel)
            window->cancelAllTouches(core::TimePoint {});
        else
            window->sendTouches({ { 7, ui::TouchPhase::Ended, at } }, core::TimePoint {});
    }
};

} // namespace

TEST_F(BlockingViewTest, SwallowsEveryTouchPhase)
{
    auto behind = std::make_shared<Recorder>(ui::Rect { 0, 0, 300, 300 });
    auto parent = std::make_shared<Recorder>(ui::Rect { 0, 0, 300, 300 });
    window->addSubview(behind);
    window->addSubview(parent);
    // Without a blocking view the touches reach the parent (its handlers are the ones that count).
    press({ 50, 50 }, false);
    EXPECT_EQ(parent->calls, 3);

    parent->calls = 0;
    parent->addSubview(KDBlockingView::make({ 0, 0, 100, 100 }));
    for (bool const cancel : { false, true })
        press({ 50, 50 }, cancel);
    EXPECT_EQ(parent->calls, 0);
    EXPECT_EQ(behind->calls, 0);
    // Beside it the parent still takes touches.
    press({ 200, 200 }, false);
    EXPECT_EQ(parent->calls, 3);
}
