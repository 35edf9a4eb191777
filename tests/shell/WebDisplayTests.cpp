// Web views in the real window (needs a display: ctest runs these under Xvfb): the engine's widget
// sits over the canvas at its view's place and follows it, takes the
// clicks on the page, and the views above the web view are drawn over it by the upper canvas, which
// takes the clicks only where they are.

#include "DisplayTestSupport.h"

#include "shell/ShellWindow.h"
#include "shell/UpperCanvas.h"
#include "shell/WebWidgetHost.h"

#include "web/WebView.h"

#include "ui/Window.h"

#include "core/Device.h"
#include "core/GLibRunLoopDriver.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

// The engine's threads in a process with a shown window make the leak checker itself crash at exit
// ("LeakSanitizer has encountered a fatal error"), so the leak-checked build has none of these tests;
// the page tests (tests/web) run the engine under the checker instead.
#if !defined(__SANITIZE_ADDRESS__)

using namespace shell;

namespace {

using displaytest::spinUntil;

class WebDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(displaytest::haveDisplay()) << "needs a display: run it under tests/scripts/under-xvfb.sh (ctest does)";
        core::Device::current().setScreen({ 768, 1024 }, 1, core::Idiom::Tablet);
        driver = std::make_unique<core::GLibRunLoopDriver>(core::RunLoop::main());
        driver->setExternalFrames(true);
        window = ui::Window::make();
        below = ui::View::make({ 0, 0, 768, 1024 });
        window->addSubview(below);
        window->makeKeyAndVisible();
        shell = std::make_unique<ShellWindow>(nullptr);
        ASSERT_TRUE(displaytest::presentLetterboxed(*shell));
        WebWidgetHost::install(*shell);
    }
    void TearDown() override
    {
        webView.reset();
        WebWidgetHost::uninstall();
        shell.reset();
        window.reset();
        below.reset();
        driver.reset();
    }

    ui::Rect expectedPlace(ui::Rect screenFrame)
    {
        Letterbox box = shell->canvas().letterbox();
        ui::Point origin = box.toWidget(screenFrame.origin);
        return { origin.x, origin.y, screenFrame.size.width * box.scale, screenFrame.size.height * box.scale };
    }
    std::optional<ui::Rect> widgetPlace() { return shell->nativeWidgetAllocation(webView->engineWidget()); }
    GtkWidget* pickAt(ui::Point screenPoint)
    {
        ui::Point p = shell->canvas().letterbox().toWidget(screenPoint);
        return gtk_widget_pick(shell->window(), p.x, p.y, GTK_PICK_DEFAULT);
    }
    bool isInside(GtkWidget* picked, GtkWidget* ancestor) { return picked && (picked == ancestor || gtk_widget_is_ancestor(picked, ancestor)); }

    std::unique_ptr<core::GLibRunLoopDriver> driver;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> below;
    std::unique_ptr<ShellWindow> shell;
    std::shared_ptr<web::WebView> webView;
};

TEST_F(WebDisplay, TheEngineWidgetSitsOverItsViewAndFollowsIt)
{
    webView = web::WebView::make({ 100, 100, 400, 600 });
    EXPECT_FALSE(widgetPlace()) << "not in a window yet";
    below->addSubview(webView);
    ASSERT_TRUE(spinUntil([&] { return widgetPlace() == expectedPlace({ 100, 100, 400, 600 }) && gtk_widget_get_visible(webView->engineWidget()); }));
    // The page is laid out in screen points.
    double zoom = 0;
    g_object_get(webView->engineWidget(), "zoom-level", &zoom, nullptr);
    EXPECT_DOUBLE_EQ(zoom, shell->canvas().letterbox().scale);

    webView->setCenter({ 384, 512 });
    ASSERT_TRUE(spinUntil([&] { return widgetPlace() == expectedPlace({ 184, 212, 400, 600 }); }));
    webView->setHidden(true);
    ASSERT_TRUE(spinUntil([&] { return !gtk_widget_get_visible(webView->engineWidget()); }));
    webView->setHidden(false);
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_visible(webView->engineWidget()); }));

    webView->removeFromSuperview();
    EXPECT_FALSE(widgetPlace()) << "taken off the window";
}

TEST_F(WebDisplay, ViewsAboveThePageAreDrawnOverItAndTakeClicksOnlyWhereTheyAre)
{
    auto screenView = ui::View::make({ 0, 0, 768, 1024 });
    webView = web::WebView::make({ 0, 0, 768, 1024 });
    screenView->addSubview(webView);
    auto button = ui::View::make({ 16, 16, 56, 56 });
    button->setBackgroundColor(ui::Color::rgba(1, 0, 0, 1));
    screenView->addSubview(button);
    below->addSubview(screenView);
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_visible(webView->engineWidget()) && gtk_widget_get_width(webView->engineWidget()) > 0; }));
    ASSERT_TRUE(spinUntil([&] { return shell->upperCanvas().firstNode() < shell->canvas().tree()->nodes().size(); }));

    // The button's node is the only one drawn above; the page's own area goes to the engine.
    EXPECT_EQ(shell->canvas().tree()->nodes()[shell->upperCanvas().firstNode()].viewId, button->viewId());
    EXPECT_EQ(pickAt({ 40, 40 }), shell->upperCanvas().widget());
    EXPECT_TRUE(isInside(pickAt({ 384, 512 }), webView->engineWidget()));

    // Gone from the tree, the button no longer takes clicks there.
    button->removeFromSuperview();
    ASSERT_TRUE(spinUntil([&] { return isInside(pickAt({ 40, 40 }), webView->engineWidget()); }));

    // Without a web view on the screen the upper canvas takes nothing.
    webView->removeFromSuperview();
    ASSERT_TRUE(spinUntil([&] { return pickAt({ 384, 512 }) == shell->canvas().widget(); }));
}

} // namespace

#endif
