// Where the movie widget goes: a view's place on the screen from presentation values (no display).
#include "shell/MoviePlacement.h"

#include "ui/View.h"
#include "ui/Window.h"

#include "core/Device.h"
#include "core/ManualRunLoopDriver.h"

#include <gtest/gtest.h>

using shell::MoviePlacement;

namespace {

// A tablet screen of 768 x 1024 points at scale 1 with one key, visible window; the manual clock
// drives the main loop, so animations move only when the test calls driver.advance.
class MoviePlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        core::Device::current().setScreen({ 768, 1024 }, 1, core::Idiom::Tablet);
        window = ui::Window::make();
        window->makeKeyAndVisible();
    }
    // The view and the window are dropped before the two frames are stepped, so those frames run
    // without them.
    void TearDown() override
    {
        view.reset();
        window.reset();
        driver.stepFrames(2);
    }
    // Placement is asked for at the manual clock's current time, so during an animation it reads
    // where the view is on screen at that moment, not its model values.
    std::optional<MoviePlacement> placement() const { return MoviePlacement::of(*view, clock->now()); }

    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> view = ui::View::make();
};

} // namespace

TEST_F(MoviePlacementTest, IsTheViewsScreenFrameOnlyWhileInTheKeyWindowAndVisible)
{
    view->setFrame({ 0, 0, 768, 1024 });
    EXPECT_FALSE(placement()) << "not in a window";

    auto holder = ui::View::make({ 100, 50, 400, 300 });
    holder->addSubview(view);
    view->setFrame({ 10, 20, 200, 100 });
    window->addSubview(holder);
    // The holder's origin (100, 50) plus the view's (10, 20) gives (110, 70); both alphas are 1.
    EXPECT_EQ(placement(), (MoviePlacement { { 110, 70, 200, 100 }, 1 }));

    // Scaling by 0.5 about (300, 200) takes (110, 70) to (300 - 95, 200 - 65) = (205, 135) and
    // halves the size to 100 x 50; the opacity is the product of the alphas, 0.5 x 0.5 = 0.25.
    holder->setTransform(ui::AffineTransform::makeScale(0.5, 0.5)); // about the holder's centre (300, 200)
    holder->setAlpha(0.5);
    view->setAlpha(0.5);
    EXPECT_EQ(placement(), (MoviePlacement { { 205, 135, 100, 50 }, 0.25 }));

    holder->setHidden(true);
    EXPECT_FALSE(placement()) << "a hidden superview";
    holder->setHidden(false);
    view->setAlpha(0);
    EXPECT_FALSE(placement()) << "transparent";
    view->setAlpha(1);
    EXPECT_TRUE(placement());

    // The view is still in its window, but another window has become key, so it has no placement.
    auto other = ui::Window::make();
    other->makeKeyAndVisible();
    EXPECT_FALSE(placement()) << "its window is no longer the key window";
    window->makeKeyAndVisible();
    holder->removeFromSuperview();
    EXPECT_FALSE(placement()) << "removed from the window";
}

TEST_F(MoviePlacementTest, FollowsAnAnimatedMoveAsItIsOnScreen)
{
    view->setFrame({ 0, 0, 768, 1024 });
    window->addSubview(view);
    // A linear one-second move of the centre down by a screen height: the origin's y goes from 0
    // to 1024, about 512 at half a second.
    ui::View::animate(core::seconds(1), core::Duration {}, ui::AnimationOptionCurveLinear, [&] { view->setCenter({ 384, 512 + 1024 }); });
    EXPECT_EQ(placement()->screenFrame, (ui::Rect { 0, 0, 768, 1024 })) << "on screen nothing moved yet";
    driver.advance(core::seconds(0.5));
    ASSERT_TRUE(placement());
    EXPECT_NEAR(placement()->screenFrame.origin.y, 512, 1);
    driver.advance(core::seconds(1));
    EXPECT_EQ(placement()->screenFrame, (ui::Rect { 0, 1024, 768, 1024 }));
}
