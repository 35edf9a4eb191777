// Replacing a presented controller: the new one takes the old one's place at once, the presenter
// gets no appearance callbacks in between, and the old one goes once its did-disappear has come.

#include "UiTestSupport.h"

#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

class Screen : public ui::ViewController {
public:
    Screen(std::string name, uitest::Trace& trace) : m_name(std::move(name)), m_trace(trace) {}
    void viewWillAppear(bool a) override { ViewController::viewWillAppear(a); m_trace.add("will-appear-" + m_name); }
    void viewDidAppear(bool a) override { ViewController::viewDidAppear(a); m_trace.add("did-appear-" + m_name); }
    void viewWillDisappear(bool a) override { ViewController::viewWillDisappear(a); m_trace.add("will-disappear-" + m_name); }
    void viewDidDisappear(bool a) override { ViewController::viewDidDisappear(a); m_trace.add("did-disappear-" + m_name); }
    ~Screen() override { m_trace.add("gone-" + m_name); }

private:
    std::string m_name;
    uitest::Trace& m_trace;
};

class ReplacePresented : public uitest::LoopTest {
protected:
    void SetUp() override
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto first = std::make_shared<Screen>("first", trace);
        weakFirst = first;
        root->presentViewController(first, false);
        advance(0.1);
        trace.take();
    }
    void TearDown() override
    {
        window.reset();
        root.reset();
        LoopTest::TearDown();
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect { 0, 0, 768, 1024 });
    std::shared_ptr<Screen> root = std::make_shared<Screen>("root", trace);
    std::weak_ptr<Screen> weakFirst;
};

} // namespace

TEST_F(ReplacePresented, TheNewControllerTakesThePlaceWithoutThePresenterAppearing)
{
    auto second = std::make_shared<Screen>("second", trace);
    auto firstView = weakFirst.lock()->view();
    auto const index = window->subviews().size() - 1;
    ASSERT_EQ(window->subviews()[index], firstView);
    root->replacePresentedViewController(second, [&] { trace.add("replaced"); });
    EXPECT_EQ(trace.take(), "will-disappear-first, will-appear-second");
    // On screen at once, in the old view's place; the old view is gone from the window.
    EXPECT_EQ(window->subviews()[index], second->view());
    EXPECT_EQ(firstView->superview(), nullptr);
    EXPECT_EQ(second->view()->frame(), window->bounds());
    EXPECT_EQ(root->presentedViewController(), second);
    EXPECT_EQ(second->presentingViewController(), root);
    firstView.reset();
    advance(0.1);
    EXPECT_EQ(trace.take(), "did-disappear-first, did-appear-second, replaced, gone-first");
    EXPECT_TRUE(weakFirst.expired());

    // The new one is presented as any other: it dismisses normally and the presenter comes back.
    second->dismissViewController(false);
    advance(0.1);
    EXPECT_EQ(trace.take(), "will-disappear-second, will-appear-root, did-disappear-second, did-appear-root");
}

TEST_F(ReplacePresented, IsIgnoredWithNothingPresentedOrDuringATransition)
{
    auto second = std::make_shared<Screen>("second", trace);
    weakFirst.lock()->dismissViewController(true);
    trace.take();
    root->replacePresentedViewController(second); // the dismissal runs
    EXPECT_EQ(trace.take(), "");
    advance(1.0);
    EXPECT_EQ(trace.take(), "did-disappear-first, did-appear-root, gone-first");
    root->replacePresentedViewController(second); // nothing presented
    EXPECT_EQ(trace.take(), "");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(second->presentingViewController(), nullptr);
}
