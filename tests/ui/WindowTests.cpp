// The window: screen-sized, one key window held weakly, the root controller's view at the back, and
// key input only for a focused field.

#include "UiTestSupport.h"

#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

class WindowBasics : public uitest::LoopTest {
};

TEST_F(WindowBasics, IsAsBigAsTheScreenAndTheKeyWindowIsHeldWeakly)
{
    auto window = ui::Window::make();
    EXPECT_EQ(window->frame(), (ui::Rect { 0, 0, 768, 1024 }));
    window->makeKeyAndVisible();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(ui::Window::keyWindow(), window);
    auto other = ui::Window::make();
    other->makeKeyAndVisible();
    EXPECT_FALSE(window->isKeyWindow());
    other.reset();
    EXPECT_EQ(ui::Window::keyWindow(), nullptr);
}

TEST_F(WindowBasics, TheRootControllersViewStaysAtTheBackAndIsReplacedWhole)
{
    auto window = ui::Window::make();
    auto overlay = ui::View::make({ 0, 0, 10, 10 });
    window->addSubview(overlay);
    auto first = std::make_shared<ui::ViewController>();
    window->setRootViewController(first);
    EXPECT_EQ(window->subviews().front(), first->view());
    EXPECT_EQ(first->view()->frame(), window->bounds());
    EXPECT_TRUE(first->view()->window());
    auto second = std::make_shared<ui::ViewController>();
    window->setRootViewController(second);
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews().back(), overlay);
}

TEST_F(WindowBasics, TextAndKeysReachOnlyTheFocusedField)
{
    auto window = ui::Window::make();
    auto field = ui::TextField::make({ 0, 0, 100, 30 });
    window->addSubview(field);
    window->sendText("12");
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(field->becomeFirstResponder());
    window->sendText("ab€");
    window->sendKey(ui::Key::Backspace); // removes the whole euro sign
    EXPECT_EQ(field->text(), "ab");
    window->sendKey(ui::Key::Escape);
    EXPECT_FALSE(field->isFirstResponder());
    window->sendText("c");
    EXPECT_EQ(field->text(), "ab");
    // A field outside any window cannot take the focus.
    EXPECT_FALSE(ui::TextField::make()->becomeFirstResponder());
}

TEST_F(WindowBasics, AFingerThatGoesDownAgainEndsItsOldTouchAsCancelled)
{
    auto window = ui::Window::make();
    struct Counter : ui::View {
        explicit Counter(std::string& log) : View({ 0, 0, 100, 100 }), log(log) {}
        void touchesBegan(ui::TouchSet const&, ui::Event const*) override { log += "b"; }
        void touchesCancelled(ui::TouchSet const&, ui::Event const*) override { log += "c"; }
        void touchesEnded(ui::TouchSet const&, ui::Event const*) override { log += "e"; }
        std::string& log;
    };
    std::string log;
    window->addSubview(std::make_shared<Counter>(log));
    window->sendTouches({ { 5, ui::TouchPhase::Began, { 10, 10 } } }, clock->now());
    window->sendTouches({ { 5, ui::TouchPhase::Began, { 20, 20 } } }, clock->now());
    window->sendTouches({ { 5, ui::TouchPhase::Ended, { 20, 20 } } }, clock->now());
    EXPECT_EQ(log, "bcbe");
    EXPECT_EQ(window->activeTouchCount(), 0u);
}

} // namespace
