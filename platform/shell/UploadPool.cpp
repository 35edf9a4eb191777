#include "shell/UploadPool.h"

#include <gtk/gtk.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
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
    // cairo's pool is a buddy allocator of eight blocks, each the power of two above its first
    // picture's size, and a copy of the whole window takes a block to itself. The keeper is a picture
    // of just over half a block: it makes the pool with blocks that fit the window's copy, and takes a
    // whole block, so every copy, of the whole window or of a part, splits or takes the same other
    // block and reuses its pages (a small keeper would split a block of its own, which the smaller
    // copies would then use while the whole window's went to another: two copies' worth touched).
    std::size_t const copy = std::size_t(size[0]) * std::size_t(size[1]) * 4;
    std::size_t block = std::size_t(1) << 16;
    while (block <= copy)
        block <<= 1;
    int const rowBytes = 4096 * 4;
    int const rows = int(block / 2 / rowBytes) + 1;
    m_keeper = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, 4096, rows);
    cairo_surface_destroy(window);
    // cairo cleared the keeper's pages; nothing reads them again, so they go back to the system. A
    // keeper outside shared memory (no MIT-SHM: cairo then makes a picture in the heap) cannot be
    // given back like that, and would hold nothing: it is let go.
    bool givenBack = false;
    if (cairo_surface_status(m_keeper) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(m_keeper);
        auto const page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        auto const data = reinterpret_cast<std::uintptr_t>(cairo_image_surface_get_data(m_keeper));
        std::uintptr_t const start = (data + page - 1) / page * page;
        std::uintptr_t const end = (data + std::size_t(rows) * rowBytes) / page * page;
        givenBack = data && end > start && madvise(reinterpret_cast<void*>(start), end - start, MADV_REMOVE) == 0;
    }
    if (!givenBack) {
        release();
        return;
    }
    m_size = size;
#else
    (void)surface;
#endif
}

} // namespace shell
