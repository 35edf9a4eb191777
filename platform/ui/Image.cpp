#include "ui/Image.h"

#include "core/Log.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace ui {

namespace {

double scaleFromFileName(std::filesystem::path const& path)
{
    std::string stem = path.stem().string();
    auto at = stem.rfind('@');
    if (at != std::string::npos && stem.size() == at + 3 && stem[at + 2] == 'x' && stem[at + 1] >= '1' && stem[at + 1] <= '9')
        return stem[at + 1] - '0';
    return 1;
}

// Decoders give straight RGB(A) bytes; cairo wants premultiplied native-endian ARGB words.
cairo_surface_t* surfaceFromRgbRows(int width, int height, int srcStride, bool hasAlpha, guchar const* src)
{
    int const channels = hasAlpha ? 4 : 3;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    int dstStride = cairo_image_surface_get_stride(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        guchar const* s = src + std::size_t(y) * srcStride;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * dstStride);
        for (int x = 0; x < width; ++x, s += channels) {
            std::uint32_t a = hasAlpha ? s[3] : 255;
            std::uint32_t r = (s[0] * a + 127) / 255;
            std::uint32_t g = (s[1] * a + 127) / 255;
            std::uint32_t b = (s[2] * a + 127) / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf)
{
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB
        || channels != (hasAlpha ? 4 : 3))
        return nullptr;
    return surfaceFromRgbRows(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), gdk_pixbuf_get_rowstride(pixbuf), hasAlpha,
        gdk_pixbuf_read_pixels(pixbuf));
}

std::shared_ptr<Image const> fromPixbuf(GdkPixbuf* pixbuf, double scale)
{
    if (!pixbuf)
        return nullptr;
    cairo_surface_t* surface = surfaceFromPixbuf(pixbuf);
    g_object_unref(pixbuf);
    if (!surface)
        return nullptr;
    return Image::adoptSurface(surface, scale);
}

} // namespace

Image::Image(Token, cairo_surface_t* surface, double scale)
    : m_surface(surface)
    , m_pixelWidth(cairo_image_surface_get_width(surface))
    , m_pixelHeight(cairo_image_surface_get_height(surface))
    , m_scale(scale > 0 ? scale : 1)
{
}

Image::~Image()
{
    cairo_surface_destroy(m_surface);
}

std::shared_ptr<Image const> Image::fromFile(std::filesystem::path const& path, double scale)
{
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    bool const missing = error && error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT;
    // A missing file is a normal answer (lookups try several names); a file that is there and cannot
    // be used is reported.
    if (error && !missing)
        core::Log::system("Picture " + path.string() + " is not used: " + error->message);
    if (error)
        g_error_free(error);
    bool const decoded = pixbuf != nullptr;
    auto image = fromPixbuf(pixbuf, scale > 0 ? scale : scaleFromFileName(path));
    if (decoded && !image)
        core::Log::system("Picture " + path.string() + " is not used: not an 8-bit RGB picture of a size that can be drawn");
    // Every image is made as a non-const object (adoptSurface); it is named before anyone else holds it.
    if (image)
        std::const_pointer_cast<Image>(image)->m_name = path.filename().string();
    return image;
}

std::shared_ptr<Image const> Image::fromBytes(std::string_view bytes, double scale)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes.data()), bytes.size(), &error);
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
    ok = gdk_pixbuf_loader_close(loader, &error) && ok;
    if (error)
        g_error_free(error);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf)
        g_object_ref(pixbuf);
    g_object_unref(loader);
    return fromPixbuf(pixbuf, scale);
}

std::shared_ptr<Image const> Image::fromRgbRows(int pixelWidth, int pixelHeight, int rowStride, bool hasAlpha,
    std::uint8_t const* bytes, std::size_t byteCount, double scale)
{
    int const channels = hasAlpha ? 4 : 3;
    if (pixelWidth <= 0 || pixelHeight <= 0 || !bytes || rowStride < pixelWidth * channels)
        return nullptr;
    // The last row need not be padded to the full stride.
    std::size_t const needed = std::size_t(rowStride) * std::size_t(pixelHeight - 1) + std::size_t(pixelWidth) * channels;
    if (byteCount < needed)
        return nullptr;
    return adoptSurface(surfaceFromRgbRows(pixelWidth, pixelHeight, rowStride, hasAlpha, bytes), scale);
}

std::shared_ptr<Image const> Image::filled(int pixelWidth, int pixelHeight, std::uint32_t argb, double scale)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0, (argb >> 24) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return adoptSurface(surface, scale);
}

std::shared_ptr<Image const> Image::adoptSurface(cairo_surface_t* surface, double scale)
{
    if (!surface)
        return nullptr;
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Image>(Token {}, surface, scale);
}

int Image::stride() const
{
    return cairo_image_surface_get_stride(m_surface);
}

std::uint8_t const* Image::pixels() const
{
    return cairo_image_surface_get_data(m_surface);
}

std::uint32_t Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return 0;
    std::uint32_t word;
    std::memcpy(&word, pixels() + std::size_t(y) * stride() + 4 * std::size_t(x), 4);
    return word;
}

} // namespace ui
