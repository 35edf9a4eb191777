// The pool through which frames reach an X11 window, in a real window (ctest runs it under Xvfb with
// GSK's cairo renderer).

#include "DisplayTestSupport.h"

#include "shell/UploadPool.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#include <sys/resource.h>
#endif

namespace {

#ifdef GDK_WINDOWING_X11

long faultsSoFar()
{
    rusage use {};
    getrusage(RUSAGE_THREAD, &use);
    return use.ru_minflt;
}

// Copies a whole-window picture to the X server as a frame's end does (through cairo's shared memory),
// into a picture of the server's beside the window, and answers the pages faulted in meanwhile.
long faultsOfOneCopy(GtkWidget* window, cairo_surface_t* frame)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    GdkDisplay* display = gdk_surface_get_display(surface);
    int const width = cairo_image_surface_get_width(frame), height = cairo_image_surface_get_height(frame);
    cairo_surface_t* onWindow = cairo_xlib_surface_create(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface),
        DefaultVisualOfScreen(gdk_x11_display_get_xscreen(display)), width, height);
    cairo_surface_t* target = cairo_surface_create_similar(onWindow, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    cairo_surface_destroy(onWindow);
    long const before = faultsSoFar();
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    gdk_display_sync(display);
    long const faults = faultsSoFar() - before;
    cairo_surface_destroy(target);
    return faults;
}

// A picture of `width` x `height` whose pages are all in already.
cairo_surface_t* paintedFrame(int width, int height)
{
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(frame);
    cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    return frame;
}

#endif

} // namespace

TEST(UploadPoolDisplay, FramesCopiedToTheWindowReuseTheSamePagesUntilLetGoAlsoOnceTheWindowHasGrown)
{
    ASSERT_TRUE(displaytest::haveDisplay()) << "needs a display: run it under tests/scripts/under-xvfb.sh (ctest does)";
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        GTEST_SKIP() << "not an X11 display";
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 500, 600);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(displaytest::spinUntil([&] { return gtk_widget_get_width(window) == 500; }));
    long const pages = 500L * 600 * 4 / 4096;
    shell::UploadPool pool;
    if (!GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window)))) {
        // Another renderer draws into the window itself: nothing to hold.
        pool.keepFor(window);
        EXPECT_FALSE(pool.isKept());
        gtk_window_destroy(GTK_WINDOW(window));
        GTEST_SKIP() << "the window is not drawn by GSK's cairo renderer (GSK_RENDERER=cairo)";
    }

    cairo_surface_t* frame = paintedFrame(500, 600);
    faultsOfOneCopy(window, frame);
    if (faultsOfOneCopy(window, frame) < pages / 2) {
        cairo_surface_destroy(frame);
        gtk_window_destroy(GTK_WINDOW(window));
        GTEST_SKIP() << "this display's copies do not go through fresh shared memory";
    }

    pool.keepFor(window);
    EXPECT_TRUE(pool.isKept());
    faultsOfOneCopy(window, frame);
    EXPECT_LT(faultsOfOneCopy(window, frame), pages / 10);
    EXPECT_LT(faultsOfOneCopy(window, frame), pages / 10);

    // Let go (a still screen), the pool goes with its pages: each copy faults them in again.
    pool.release();
    EXPECT_FALSE(pool.isKept());
    faultsOfOneCopy(window, frame);
    EXPECT_GE(faultsOfOneCopy(window, frame), pages / 2);
    cairo_surface_destroy(frame);

    // A larger window needs a larger pool.
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 1000);
    ASSERT_TRUE(displaytest::spinUntil([&] { return gtk_widget_get_width(window) == 900; }));
    pool.keepFor(window);
    frame = paintedFrame(900, 1000);
    faultsOfOneCopy(window, frame);
    EXPECT_LT(faultsOfOneCopy(window, frame), 900L * 1000 * 4 / 4096 / 10);
    cairo_surface_destroy(frame);
    gtk_window_destroy(GTK_WINDOW(window));
#endif
}
