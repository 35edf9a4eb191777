// View controllers: loading, appearance callbacks once per appearance, modal presentation and
// dismissal in order, ignored requests during a transition, the cross-dissolve timing, containment
// and the navigation controller.

#include "UiTestSupport.h"

#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;

// Logs load, appearance and destruction with its name; each appearance override calls the base
// version first so the controller's own bookkeeping still runs.
class Screen : public ui::ViewController {
public:
    Screen(std::string name, uitest::Trace& trace) : m_name(std::move(name)), m_trace(trace) {}
    void viewDidLoad() override { m_trace.add("load-" + m_name); }
    void viewWillAppear(bool a) override { ViewController::viewWillAppear(a); m_trace.add("will-appear-" + m_name); }
    void viewDidAppear(bool a) override { ViewController::viewDidAppear(a); m_trace.add("did-appear-" + m_name); }
    void viewWillDisappear(bool a) override { ViewController::viewWillDisappear(a); m_trace.add("will-disappear-" + m_name); }
    void viewDidDisappear(bool a) override { ViewController::viewDidDisappear(a); m_trace.add("did-disappear-" + m_name); }
    ~Screen() override { m_trace.add("gone-" + m_name); }

private:
    std::string m_name;
    uitest::Trace& m_trace;
};

// A navigation controller holding only menu is the root of a 768 by 1024 window; TearDown releases
// the window, navigation and menu before the base steps its frames.
class ViewControllerFlow : public uitest::LoopTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::NavigationController> navigation = ui::NavigationController::make();
    std::shared_ptr<Screen> menu = std::make_shared<Screen>("menu", trace);

    void SetUp() override
    {
        // Installing the root already loads the menu's view, which is why the trace starts with
        // load-menu, but nothing appears until the window is made visible.
        navigation->setViewControllers({ menu });
        window->setRootViewController(navigation);
    }
    void TearDown() override
    {
        window.reset();
        navigation.reset();
        menu.reset();
        LoopTest::TearDown();
    }
};

TEST_F(ViewControllerFlow, TheRootAppearsOnceWhenTheWindowBecomesVisible)
{
    EXPECT_EQ(trace.take(), "load-menu");
    window->makeKeyAndVisible();
    // The second call must not repeat the appearance callbacks.
    window->makeKeyAndVisible();
    EXPECT_EQ(trace.take(), "will-appear-menu, did-appear-menu");
    EXPECT_EQ(menu->view()->superview(), navigation->view());
    EXPECT_EQ(navigation->view()->superview().get(), window.get());
    EXPECT_EQ(menu->navigationController(), navigation);
}

TEST_F(ViewControllerFlow, PresentingAndDismissingInThePlatformsOrder)
{
    window->makeKeyAndVisible();
    trace.take();
    auto scene = std::make_shared<Screen>("scene", trace);
    std::weak_ptr<Screen> weakScene = scene;
    scene->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    navigation->presentViewController(scene, true, [&] { trace.add("presented"); });
    // From here the presentation holds the only strong reference; weakScene is used to check it is
    // still alive.
    scene.reset(); // the presentation keeps it alive
    EXPECT_EQ(trace.take(), "load-scene, will-disappear-menu, will-appear-scene");
    // Cross-dissolve: the scene fades in over the transition.
    advance(0.2);
    // Loose bounds: midway through a cross-dissolve, opacity has left 0 and not yet reached 1.
    EXPECT_GT(weakScene.lock()->view()->layer().presentation().opacity, 0.2);
    EXPECT_LT(weakScene.lock()->view()->layer().presentation().opacity, 0.8);
    EXPECT_EQ(trace.take(), "");
    // A second request while the transition runs is ignored.
    navigation->presentViewController(std::make_shared<Screen>("other", trace), true);
    navigation->dismissViewController(true);
    EXPECT_EQ(trace.take(), "gone-other");
    // After 0.5 s the transition is over: did-disappear of the presenter, then did-appear of the
    // presented screen, then the completion.
    advance(0.3);
    EXPECT_EQ(trace.take(), "did-disappear-menu, did-appear-scene, presented");

    // The presented screen dismisses itself.
    weakScene.lock()->dismissViewController(true, [&] { trace.add("dismissed"); });
    EXPECT_EQ(trace.take(), "will-disappear-scene, will-appear-menu");
    advance(0.5);
    // The completion runs before the scene goes, and gone-scene comes last because the
    // presentation held the last reference.
    EXPECT_EQ(trace.take(), "did-disappear-scene, did-appear-menu, dismissed, gone-scene");
    EXPECT_TRUE(weakScene.expired());
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(ViewControllerFlow, APresentationCoversViewsAddedLaterToTheRootView)
{
    window->makeKeyAndVisible();
    auto scene = std::make_shared<Screen>("scene", trace);
    navigation->presentViewController(scene, false);
    auto tile = ui::View::make({ 0, 0, 50, 50 });
    // The tile is added to the root view after presenting, yet the presented view stays last among
    // the window's subviews and wins the hit test.
    navigation->view()->addSubview(tile);
    EXPECT_EQ(window->hitTest({ 10, 10 }, nullptr), scene->view());
    EXPECT_EQ(window->subviews().back(), scene->view());
    // Without animation the did-callbacks still come on a later turn.
    trace.take();
    // Even without animation the did-callbacks wait for a later run loop turn.
    driver.settle();
    EXPECT_EQ(trace.take(), "did-disappear-menu, did-appear-scene");
    // Dismissed without animation the screen leaves at once; the did-callbacks come a turn later.
    navigation->dismissViewController(false);
    EXPECT_EQ(scene->view()->superview(), nullptr);
    EXPECT_EQ(trace.take(), "will-disappear-scene, will-appear-menu");
    driver.settle();
    EXPECT_EQ(trace.take(), "did-disappear-scene, did-appear-menu");
}

TEST_F(ViewControllerFlow, APresentationBeforeTheWindowIsVisibleAppearsWithTheWindow)
{
    trace.take();
    auto intro = std::make_shared<Screen>("intro", trace);
    // Presenting before the window is visible only loads the screen; the appearance callbacks come
    // for intro, not menu, once the window is shown.
    navigation->presentViewController(intro, false);
    driver.settle();
    EXPECT_EQ(trace.take(), "load-intro");
    window->makeKeyAndVisible();
    EXPECT_EQ(trace.take(), "will-appear-intro, did-appear-intro");
    intro.reset();
    navigation->dismissViewController(true);
    advance(0.5);
    // The test's reference was dropped before dismissing, so gone-intro follows the did-callbacks.
    EXPECT_EQ(trace.take(), "will-disappear-intro, will-appear-menu, did-disappear-intro, did-appear-menu, gone-intro");
}

TEST_F(ViewControllerFlow, AChildAppearsWithItsParentAndLeavesOnRemoval)
{
    window->makeKeyAndVisible();
    trace.take();
    auto tile = std::make_shared<Screen>("tile", trace);
    // The containment steps run in order: add the child, insert its view, then didMove. The tile
    // gets its appearance callbacks because its parent is already on screen.
    navigation->addChildViewController(tile);
    navigation->view()->addSubview(tile->view());
    tile->didMoveToParentViewController(navigation);
    EXPECT_EQ(trace.take(), "load-tile, will-appear-tile, did-appear-tile");
    auto scene = std::make_shared<Screen>("scene", trace);
    navigation->presentViewController(scene, false);
    driver.settle();
    // Presenting over the parent makes both of its on-screen children disappear, menu before tile
    // in each phase.
    EXPECT_EQ(trace.take(), "load-scene, will-disappear-menu, will-disappear-tile, will-appear-scene, did-disappear-menu, did-disappear-tile, did-appear-scene");
    navigation->dismissViewController(false);
    driver.settle();
    trace.take();
    // The removal steps run in order: willMove to null, detach the view, then remove. The tile's
    // disappear callbacks come during these steps.
    tile->willMoveToParentViewController(nullptr);
    tile->view()->removeFromSuperview();
    tile->removeFromParentViewController();
    EXPECT_EQ(trace.take(), "will-disappear-tile, did-disappear-tile");
    // Only menu is left as a child.
    EXPECT_TRUE(navigation->childViewControllers().size() == 1);
    scene.reset();
    tile.reset();
    // Nothing else holds scene or tile after dismissal and removal, so each goes when the test
    // drops it.
    EXPECT_EQ(trace.take(), "gone-scene, gone-tile");
}

TEST(ViewControllerView, APlainControllerBuildsAScreenSizedViewOnFirstUse)
{
    // The view is built on first access; it names the controller as its view controller and next
    // responder, and the test expects it to be 768 wide.
    auto controller = std::make_shared<ui::ViewController>();
    EXPECT_FALSE(controller->isViewLoaded());
    auto view = controller->view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->viewController(), controller);
    EXPECT_EQ(view->nextResponder(), controller);
    EXPECT_EQ(view->bounds().size.width, 768);
}

} // namespace
