#pragma once
// Pictures for tests that serve or decode one: the PNG bytes of a plain picture.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <string>

namespace testsupport {

// A PNG of one colour (0xRRGGBBAA), `width` x `height` pixels, with alpha.
inline std::string pngBytes(int width, int height, std::uint32_t rgba = 0xff8000ff)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    gchar* buffer = nullptr;
    gsize size = 0;
    gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
    std::string bytes(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

} // namespace testsupport
