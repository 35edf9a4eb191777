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

#include <fstream>
#include <string>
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

// Resident bytes of this process's System V shared memory (cairo's pool), from smaps.
long sharedMemoryResident()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    long kib = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && !(line[0] >= 'A' && line[0] <= 'Z'))
            inside = line.find("SYSV") != std::string::npos;
        else if (inside && line.rfind("Rss:", 0) == 0)
            kib += std::stol(line.substr(4));
    }
    return kib * 1024;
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

// Frames copy the whole window or only the part that changed; all of them should reuse one window's
// worth of the pool's pages, not one for the whole window and another for the parts.
TEST(UploadPoolDisplay, CopiesOfTheWholeWindowAndOfItsPartsShareOneWindowsWorthOfPages)
{
    ASSERT_TRUE(displaytest::haveDisplay()) << "needs a display: run it under tests/scripts/under-xvfb.sh (ctest does)";
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default()))
        GTEST_SKIP() << "not an X11 display";
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 800);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(displaytest::spinUntil([&] { return gtk_widget_get_width(window) == 640; }));
    if (!GSK_IS_CAIRO_RENDERER(gtk_native_get_renderer(GTK_NATIVE(window)))) {
        gtk_window_destroy(GTK_WINDOW(window));
        GTEST_SKIP() << "the window is not drawn by GSK's cairo renderer (GSK_RENDERER=cairo)";
    }
    long const copy = 640L * 800 * 4;
    long const before = sharedMemoryResident();
    shell::UploadPool pool;
    pool.keepFor(window);
    ASSERT_TRUE(pool.isKept());
    // Holding the pool costs no resident pages of its own.
    EXPECT_LT(sharedMemoryResident() - before, copy / 10);

    // The whole window, a part just under half of it, a quarter, a little one; twice over.
    std::array<std::array<int, 2>, 4> const sizes { { { 640, 800 }, { 640, 390 }, { 320, 400 }, { 120, 90 } } };
    long faultsSecondRound = 0;
    for (int round = 0; round < 2; ++round) {
        for (auto const& size : sizes) {
            cairo_surface_t* frame = paintedFrame(size[0], size[1]);
            long const faults = faultsOfOneCopy(window, frame);
            if (round == 1)
                faultsSecondRound += faults;
            cairo_surface_destroy(frame);
        }
    }
    if (sharedMemoryResident() - before < copy / 2) {
        gtk_window_destroy(GTK_WINDOW(window));
        GTEST_SKIP() << "this display's copies do not go through shared memory";
    }
    EXPECT_LT(sharedMemoryResident() - before, copy * 5 / 4);
    EXPECT_LT(faultsSecondRound, copy / 4096 / 10);
    pool.release();
    gtk_window_destroy(GTK_WINDOW(window));
#endif
}
