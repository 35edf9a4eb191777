// The kit's full-screen movie screen tells its delegate, once per going away, after the platform's
// own handling, whichever way it goes.
#include "KeluBrimble/CustomPlayerController.h"

#include "ui/Button.h"
#include "ui/Window.h"

#include "core/ManualRunLoopDriver.h"

#include <gtest/gtest.h>

namespace {

// Counts delegate calls. onDismiss runs inside the callback, so a test can act at the very moment
// the delegate is told.
class DismissRecorder final : public CustomPlayerControllerDelegate {
public:
    void didDismissCustomPlayerController() override
    {
        ++dismissals;
        if (onDismiss)
            onDismiss();
    }
    int dismissals = 0;
    std::function<void()> onDismiss;
};

// Each test starts with the screen already presented by the root of a key window. The main run
// loop runs on a manual clock.
class CustomPlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The delegate is set before presenting, so every way of going away reaches it.
        screen->setCustomDelegate(recorder);
        root->presentViewController(screen, false);
        // The presentation is not animated. A tenth of a second on the loop settles it before the
        // test runs.
        advance(0.1);
    }
    void TearDown() override
    {
        // The window is released first, then two frames run, so work queued by its teardown
        // finishes before the next test.
        window.reset();
        driver.stepFrames(2);
    }
    void advance(double s) { driver.advance(core::seconds(s)); }

    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    // The driver is built from `clock`, which is why `clock` must stay declared above it; members
    // initialise in declaration order.
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<CustomPlayerController> screen = std::make_shared<CustomPlayerController>();
    std::shared_ptr<DismissRecorder> recorder = std::make_shared<DismissRecorder>();
};

} // namespace

TEST_F(CustomPlayerControllerTest, DoneTellsTheDelegateOnce)
{
    ASSERT_EQ(root->presentedViewController(), screen);
    EXPECT_EQ(recorder->dismissals, 0);
    // The count is already 1 before any loop time passes, so the delegate is told at once. It is
    // still 1 after a second, so no second notice follows.
    screen->doneButton()->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(recorder->dismissals, 1);
    advance(1);
    EXPECT_EQ(recorder->dismissals, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(CustomPlayerControllerTest, ADismissalByThePresenterTellsTheDelegateWhichMayLetGoOfTheScreen)
{
    std::weak_ptr<CustomPlayerController> weakScreen = screen;
    // Dropping the fixture's reference inside the callback must not disturb the dismissal. The
    // expired weak pointer after a second shows nothing else kept the screen alive.
    recorder->onDismiss = [&] { screen.reset(); };
    root->dismissViewController(false);
    EXPECT_EQ(recorder->dismissals, 1);
    advance(1);
    EXPECT_TRUE(weakScreen.expired());
}

TEST_F(CustomPlayerControllerTest, AScreenWhoseDelegateIsGoneStillCloses)
{
    recorder.reset();
    // The null here shows that the screen does not keep its delegate alive.
    EXPECT_EQ(screen->customDelegate(), nullptr);
    // done() is called directly rather than through the button.
    screen->done();
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}
