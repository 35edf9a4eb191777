#include "shell/UploadPool.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#endif

namespace shell {

UploadPool::~UploadPool()
{
    release();
}

void UploadPool::release()
{
    if (m_keeper)
        cairo_surface_destroy(m_keeper);
    m_keeper = nullptr;
    m_size = {};
}

void UploadPool::keepFor(GtkWidget* widget)
{
    GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
    if (!native || !gtk_widget_get_realized(GTK_WIDGET(native)))
        return;
    // Only GSK's cairo renderer copies frames through cairo's pool; under another the pool would be
    // a window of shared memory that nothing uses.
    GskRenderer* renderer = gtk_native_get_renderer(native);
    if (!renderer || !GSK_IS_CAIRO_RENDERER(renderer)) {
        release();
        return;
    }
    keepFor(gtk_native_get_surface(native));
}

void UploadPool::keepFor(GdkSurface* surface)
{
#ifdef GDK_WINDOWING_X11
    if (!surface || !GDK_IS_X11_SURFACE(surface))
        return;
    int const scale = gdk_surface_get_scale_factor(surface);
    std::array<int, 2> const size { gdk_surface_get_width(surface) * scale, gdk_surface_get_height(surface) * scale };
    if (size[0] <= 0 || size[1] <= 0 || (m_keeper && size[0] <= m_size[0] && size[1] <= m_size[1]))
        return;
    release();
    GdkDisplay* display = gdk_surface_get_display(surface);
    Screen* screen = gdk_x11_display_get_xscreen(display);
    // A surface of our own on the window: cairo keeps one pool of segments per X connection.
    cairo_surface_t* window = cairo_xlib_surface_create(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface),
        DefaultVisualOfScreen(screen), size[0], size[1]);
    // A picture of the window's size makes a pool that a frame's copy fits in; a small one made
    // while it lives goes into the same pool, and keeps it once the large one is let go.
    cairo_surface_t* large = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, size[0], size[1]);
    m_keeper = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, 64, 64);
    cairo_surface_destroy(large);
    cairo_surface_destroy(window);
    if (cairo_surface_status(m_keeper) != CAIRO_STATUS_SUCCESS) {
        release();
        return;
    }
    m_size = size;
#else
    (void)surface;
#endif
}

} // namespace shell
