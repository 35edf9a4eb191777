// Tests of the real window. They need a display: ctest runs them under Xvfb
// (shell_display_tests_under_xvfb); without one they fail.

#include "DisplayTestSupport.h"

#include "shell/Canvas.h"
#include "shell/ShellWindow.h"

#include "ui/Accelerometer.h"
#include "ui/Window.h"

#include "core/Device.h"
#include "core/GLibRunLoopDriver.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace shell;

namespace {

// Follows the finger that touches it.
class FollowingView : public ui::View {
public:
    using View::View;
    // The finger's movement since the previous event, measured in the superview's coordinates, is
    // added to the centre, which uses those same coordinates.
    void touchesMoved(ui::TouchSet const& touches, ui::Event const*) override
    {
        auto parent = superview();
        auto const& touch = touches.front();
        setCenter(center() + (touch->locationInView(parent.get()) - touch->previousLocationInView(parent.get())));
    }
    void touchesBegan(ui::TouchSet const&, ui::Event const*) override { ++downs; }
    void touchesEnded(ui::TouchSet const&, ui::Event const*) override { ++ups; }
    int downs = 0;
    int ups = 0;
};

using displaytest::spinUntil;

// The canvas as drawn, read back from the window's renderer.
GdkTexture* renderCanvas(Canvas& canvas)
{
    // The widget is snapshotted at its own size and rendered by the window's own renderer, so the
    // pixels are the ones that renderer draws. The result is null when nothing was snapshotted;
    // otherwise the caller unrefs it.
    GtkWidget* widget = canvas.widget();
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(gtk_widget_get_width(widget)), float(gtk_widget_get_height(widget)));
    GdkTexture* texture = node ? gsk_renderer_render_texture(renderer, node, &viewport) : nullptr;
    if (node)
        gsk_render_node_unref(node);
    g_object_unref(paintable);
    return texture;
}

// Downloads the whole texture as rows of ARGB words, width x 4 bytes each; x and y must lie within
// the texture.
std::uint32_t pixelAt(GdkTexture* texture, int x, int y)
{
    int width = gdk_texture_get_width(texture);
    int height = gdk_texture_get_height(texture);
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), std::size_t(width) * 4);
    return pixels[std::size_t(y) * width + x];
}

// A tablet scene of 768 x 1024 at scale 1: a blue backdrop and a red following box at (100, 100),
// 200 x 200, shown in a real letterboxed shell window.
class ShellWindowDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(displaytest::haveDisplay()) << "needs a display: run it under tests/scripts/under-xvfb.sh (ctest does)";
        core::Device::current().setScreen({ 768, 1024 }, 1, core::Idiom::Tablet);
        driver = std::make_unique<core::GLibRunLoopDriver>(core::RunLoop::main());
        // External frames let the canvas's frame clock, not a timer, step the main run loop.
        driver->setExternalFrames(true);
        window = ui::Window::make();
        auto backdrop = ui::View::make({ 0, 0, 768, 1024 });
        backdrop->setBackgroundColor(ui::Color::rgba(0, 0, 1));
        window->addSubview(backdrop);
        box = std::make_shared<FollowingView>(ui::Rect { 100, 100, 200, 200 });
        box->setBackgroundColor(ui::Color::rgba(1, 0, 0));
        window->addSubview(box);
        window->makeKeyAndVisible();
        shell = std::make_unique<ShellWindow>(nullptr);
        ASSERT_TRUE(displaytest::presentLetterboxed(*shell));
    }
    // The shell goes first, then the window, then the driver that runs the loop.
    void TearDown() override
    {
        shell.reset();
        window.reset();
        driver.reset();
    }

    std::unique_ptr<core::GLibRunLoopDriver> driver;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FollowingView> box;
    std::unique_ptr<ShellWindow> shell;
};

} // namespace

TEST_F(ShellWindowDisplay, OpensAndShowsTheTreeLetterboxedWithTheFrameClockDrivingTheLoop)
{
    Canvas& canvas = shell->canvas();
    Letterbox box = canvas.letterbox();
    // A 384 x 600 canvas scales the screen by 384 / 768 = 0.5; the screen is 512 tall, which
    // leaves a bar of (600 - 512) / 2 = 44 above and below.
    EXPECT_NEAR(box.scale, 384.0 / 768, 1e-9);
    EXPECT_NEAR(box.offsetY, (600 - 512) / 2.0, 1e-9);
    auto framesBefore = core::RunLoop::main().frameCount();
    canvas.requestFrames(3);
    ASSERT_TRUE(spinUntil([&] { return core::RunLoop::main().frameCount() > framesBefore + 2; }));

    GdkTexture* texture = renderCanvas(canvas);
    ASSERT_TRUE(texture);
    // Screen point (200, 200) lies in the red box, and (600, 800) lies outside it on the blue
    // backdrop.
    auto red = canvas.letterbox().toWidget({ 200, 200 });
    auto blue = canvas.letterbox().toWidget({ 600, 800 });
    EXPECT_EQ(pixelAt(texture, int(red.x), int(red.y)), 0xffff0000u);
    EXPECT_EQ(pixelAt(texture, int(blue.x), int(blue.y)), 0xff0000ffu);
    // y = 10 is above the 44-pixel offset.
    EXPECT_EQ(pixelAt(texture, 10, 10), 0xff000000u); // the bar above the screen
    g_object_unref(texture);
}

TEST_F(ShellWindowDisplay, TakesAMouseDragThroughTheLetterbox)
{
    Canvas& canvas = shell->canvas();
    Letterbox letterbox = canvas.letterbox();
    ui::Point start = letterbox.toWidget({ 200, 200 });
    auto const frames = core::RunLoop::main().frameCount();
    canvas.pointer(PointerAction::Press, start.x, start.y);
    EXPECT_EQ(box->downs, 0); // not inside the event: fingers that arrive with it may follow
    ASSERT_TRUE(spinUntil([&] { return box->downs == 1; }));
    EXPECT_EQ(core::RunLoop::main().frameCount(), frames); // nor at the next frame: as soon as the loop is idle
    for (int step = 1; step <= 5; ++step)
        canvas.pointer(PointerAction::Motion, start.x + step * 10, start.y + step * 5); // 100 x 50 widget units in all
    canvas.pointer(PointerAction::Release, start.x + 50, start.y + 25);
    // Once the press has been delivered, the motions and the release reach the view within the
    // calls themselves.
    EXPECT_EQ(box->ups, 1);
    EXPECT_EQ(box->center(), (ui::Point { 300, 250 })); // 100 x 50 points at scale 0.5
}

TEST_F(ShellWindowDisplay, KeysToggleTheTiltControlTiltTheDeviceAndGoFullScreen)
{
    // keyPressed returns whether the key was handled; here the t key leaves the control hidden.
    if (shell->hasAccelerometer()) {
        // A machine with a real accelerometer tilts by it alone: the keys leave the tilt alone.
        shell->keyPressed(GDK_KEY_t, 0);
        EXPECT_FALSE(shell->isTiltControlVisible());
        return;
    }
    EXPECT_FALSE(shell->isTiltControlVisible());
    EXPECT_TRUE(shell->keyPressed(GDK_KEY_t, 0));
    EXPECT_TRUE(shell->isTiltControlVisible());
    // The control stands beside the canvas, never over it: its sliders take no drag from the scene.
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_width(shell->tiltControl()) > 0; }));
    graphene_rect_t control, canvas;
    ASSERT_TRUE(gtk_widget_compute_bounds(shell->tiltControl(), shell->window(), &control));
    ASSERT_TRUE(gtk_widget_compute_bounds(shell->canvas().widget(), shell->window(), &canvas));
    EXPECT_FALSE(graphene_rect_intersection(&control, &canvas, nullptr));
    EXPECT_GT(canvas.size.width, 0);
    // The right arrow holds a tilt of 0.5 on x for as long as the key is down.
    EXPECT_TRUE(shell->keyPressed(GDK_KEY_Right, 0));
    EXPECT_DOUBLE_EQ(ui::Accelerometer::shared().latest().x, 0.5);
    shell->keyReleased(GDK_KEY_Right);
    EXPECT_DOUBLE_EQ(ui::Accelerometer::shared().latest().x, 0);
    EXPECT_TRUE(shell->keyPressed(GDK_KEY_F11, 0));
    // The accelerometer is shared, so its state is reset before the next test.
    ui::Accelerometer::shared().reset();
}

TEST_F(ShellWindowDisplay, NativeWidgetsSitOverTheCanvasAtTheirScreenFrame)
{
    GtkWidget* label = gtk_label_new("native");
    // The screen frame (100, 100, 200, 100) becomes the letterbox offset plus (50, 50) and 100 x
    // 50 at scale 0.5.
    shell->addNativeWidget(label, { 100, 100, 200, 100 });
    Letterbox box = shell->canvas().letterbox();
    auto placed = shell->nativeWidgetAllocation(label);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (ui::Rect { box.offsetX + 50, box.offsetY + 50, 100, 50 }));
    // The allocation is given back at once, but GTK applies the size to the label only after
    // layout.
    ASSERT_TRUE(spinUntil([&] { return gtk_widget_get_width(label) == 100; }));
    EXPECT_EQ(gtk_widget_get_height(label), 50);
    shell->setNativeWidgetFrame(label, { 0, 0, 768, 1024 });
    // A full-screen frame covers exactly the screen's rectangle inside the widget.
    EXPECT_EQ(*shell->nativeWidgetAllocation(label), box.screenRectInWidget());
    shell->removeNativeWidget(label);
    EXPECT_FALSE(shell->nativeWidgetAllocation(label));
}

TEST_F(ShellWindowDisplay, TheFrameClockRestsWhileNothingMovesAndWakesForChangesAndFrameCallbacks)
{
    Canvas& canvas = shell->canvas();
    EXPECT_TRUE(canvas.hasPainted());
    bool painted = false;
    canvas.afterFirstPaint([&] { painted = true; }); // painted already: at once
    EXPECT_TRUE(painted);

    // After presenting, the clock ticks until the screen settles; for two still seconds after
    // that, no frame is counted.
    ASSERT_TRUE(spinUntil([&] { return !canvas.isTicking(); }));
    auto const resting = canvas.framesTicked();
    displaytest::spinFor(std::chrono::seconds(2)); // two seconds of a still screen
    EXPECT_EQ(canvas.framesTicked(), resting);

    // A model change wakes it, and the change is drawn.
    box->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    // A setter on the model starts the clock at once, within the call.
    EXPECT_TRUE(canvas.isTicking());
    auto const tree = canvas.tree();
    // A new render tree shows that the change was drawn, and the clock rests again after it.
    ASSERT_TRUE(spinUntil([&] { return canvas.tree() != tree && !canvas.isTicking(); }));

    // A frame callback keeps it ticking for as long as it is there.
    int calls = 0;
    // While a frame callback is registered, the clock keeps ticking; cancelling it lets the clock
    // rest.
    auto callback = core::RunLoop::main().onFrame([&] { ++calls; });
    ASSERT_TRUE(spinUntil([&] { return calls >= 10; }));
    EXPECT_TRUE(canvas.isTicking());
    callback.cancel();
    ASSERT_TRUE(spinUntil([&] { return !canvas.isTicking(); }));
}
