#pragma once
// Pictures for tests that serve or decode one: the PNG bytes of a plain picture or of noise.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>

namespace testsupport {

// The PNG bytes of `pixbuf`, which it takes.
inline std::string pngBytesOf(GdkPixbuf* pixbuf)
{
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

// A PNG of one colour (0xRRGGBBAA), `width` x `height` pixels, with alpha.
inline std::string pngBytes(int width, int height, std::uint32_t rgba = 0xff8000ff)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    return pngBytesOf(pixbuf);
}

// A PNG of `width` x `height` pixels of noise, which does not compress: cut short, it holds the first
// rows only.
inline std::string noisyPngBytes(int width, int height)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 4; ++x) {
            state = state * 1664525u + 1013904223u;
            pixels[y * gdk_pixbuf_get_rowstride(pixbuf) + x] = guint8(state >> 24);
        }
    }
    return pngBytesOf(pixbuf);
}

} // namespace testsupport
