/*
 * Makes cairo ARGB32 surfaces from picture files, encoded bytes, raw RGB rows or a solid colour,
 * and wraps each in an Image through adoptSurface. Decoding goes through gdk-pixbuf, whose
 * straight RGB(A) rows are converted to premultiplied words. fromFileOnDemand reads only the
 * header's size and leaves the surface empty; decodedSurface fills it on first use under m_lock.
 * discardPixels lets a file-backed image drop its pixels, to be decoded again later. Problems with
 * files that exist are logged, while a missing file stays silent.
 */
#include "ui/Image.h"

#include "core/FileReading.h"
#include "core/Log.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <utility>

namespace ui {

namespace {

double scaleFromFileName(std::filesystem::path const& path)
{
    std::string stem = path.stem().string();
    auto at = stem.rfind('@');
    // Only one digit between '@' and a final 'x' counts: "icon@2x" gives 2, while "icon@10x" or
    // "icon@2x-dark" give 1.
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
    // Flushed before its data is written directly and marked dirty afterwards, so cairo knows the
    // pixels changed outside its drawing calls.
    cairo_surface_flush(surface);
    int dstStride = cairo_image_surface_get_stride(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height; ++y) {
        guchar const* s = src + std::size_t(y) * srcStride;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * dstStride);
        for (int x = 0; x < width; ++x, s += channels) {
            std::uint32_t a = hasAlpha ? s[3] : 255;
            // Premultiplied with rounding to nearest: red 200 at alpha 128 gives (25600 + 127) /
            // 255 = 100.
            std::uint32_t r = (s[0] * a + 127) / 255;
            std::uint32_t g = (s[1] * a + 127) / 255;
            std::uint32_t b = (s[2] * a + 127) / 255;
            // Stored as one 32-bit word, so the byte order in memory follows the machine, as
            // cairo's ARGB32 expects.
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
    // Only 8-bit RGB with 3 channels, or 4 with alpha, matches the byte layout that
    // surfaceFromRgbRows reads.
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
    // The pixbuf reference is given up here whether or not conversion worked, so callers pass in a
    // reference of their own.
    g_object_unref(pixbuf);
    if (!surface)
        return nullptr;
    return Image::adoptSurface(surface, scale);
}

// Decodes a picture file read through the one reader of files (which never waits on a pipe and takes
// regular files only), scaled to `pixelWidth` x `pixelHeight` when they are given. Answers the pixbuf
// and no problem, or nothing and the problem ("" when the file is not there at all: lookups try
// several names, and a missing one is a normal answer).
GdkPixbuf* decodeFile(std::filesystem::path const& path, std::string& problem, int pixelWidth = 0, int pixelHeight = 0)
{
    auto bytes = core::readWholeFile(path);
    if (!bytes) {
        // The empty string marks a missing file, which callers treat as silent.
        problem = core::isMissingFile(bytes.error()) ? std::string() : bytes.error();
        return nullptr;
    }
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (pixelWidth > 0 && pixelHeight > 0)
        gdk_pixbuf_loader_set_size(loader, pixelWidth, pixelHeight);
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes->data()), bytes->size(), &error);
    // After a failed write the error slot is already set, so close gets no slot and cannot
    // overwrite it. The pixbuf is taken only when both steps succeed.
    ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    // The loader owns its pixbuf; the extra reference keeps the pixbuf alive after the loader is
    // released below.
    if (pixbuf)
        g_object_ref(pixbuf);
    else
        problem = error ? error->message : "not a picture that can be decoded";
    if (error)
        g_error_free(error);
    g_object_unref(loader);
    return pixbuf;
}

// The pixel size in a picture file's header, without decoding the picture; nothing when the file is
// not a picture (`problem` says why, "" when it is not there at all).
std::optional<std::pair<int, int>> pixelSizeOfFile(std::filesystem::path const& path, std::string& problem)
{
    auto file = core::RegularFile::open(path);
    if (!file) {
        problem = core::isMissingFile(file.error()) ? std::string() : file.error();
        return std::nullopt;
    }
    std::optional<std::pair<int, int>> size;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    using Size = std::optional<std::pair<int, int>>;
    // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK; it
    // records the size into the optional passed as user data.
    auto prepared = +[](GdkPixbufLoader*, int width, int height, gpointer data) { *static_cast<Size*>(data) = std::pair { width, height }; };
    g_signal_connect(loader, "size-prepared", G_CALLBACK(prepared), &size);
    guchar buffer[4096];
    // Reading stops as soon as the header reports the size, so a large file is not read whole. End
    // of file, a read error or a rejected chunk also end the loop.
    while (!size) {
        ssize_t got = ::read(file->descriptor(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !gdk_pixbuf_loader_write(loader, buffer, gsize(got), nullptr))
            break;
    }
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    // A zero or negative size is treated like no size at all.
    if (!size || size->first <= 0 || size->second <= 0) {
        problem = "its size cannot be read";
        return std::nullopt;
    }
    return size;
}

} // namespace

Image::Image(Token, cairo_surface_t* surface, double scale)
    : m_surface(surface)
    , m_pixelWidth(cairo_image_surface_get_width(surface))
    , m_pixelHeight(cairo_image_surface_get_height(surface))
    , m_scale(scale > 0 ? scale : 1)
{
}

Image::Image(Token, std::filesystem::path source, int pixelWidth, int pixelHeight, double scale)
    : m_source(std::move(source))
    , m_pixelWidth(pixelWidth)
    , m_pixelHeight(pixelHeight)
    , m_scale(scale > 0 ? scale : 1)
{
}

Image::~Image()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<Image const> Image::fromFile(std::filesystem::path const& path, double scale)
{
    std::string problem;
    GdkPixbuf* pixbuf = decodeFile(path, problem);
    // A missing file is a normal answer (lookups try several names); a file that is there and cannot
    // be used is reported.
    if (!problem.empty())
        core::Log::system("Picture " + path.string() + " is not used: " + problem);
    bool const decoded = pixbuf != nullptr;
    // An explicit positive scale wins; otherwise the file name's @Nx suffix decides, with 1 as the
    // default.
    auto image = fromPixbuf(pixbuf, scale > 0 ? scale : scaleFromFileName(path));
    if (decoded && !image)
        core::Log::system("Picture " + path.string() + " is not used: not an 8-bit RGB picture of a size that can be drawn");
    // Every image is made as a non-const object (adoptSurface); it is named before anyone else holds it.
    if (image)
        std::const_pointer_cast<Image>(image)->m_name = path.filename().string();
    return image;
}

std::shared_ptr<Image const> Image::fromFileOnDemand(std::filesystem::path const& path, double scale)
{
    std::string problem;
    auto size = pixelSizeOfFile(path, problem);
    if (!size) {
        if (!problem.empty())
            core::Log::system("Picture " + path.string() + " is not used: " + problem);
        return nullptr;
    }
    // No pixels yet: m_surface stays null until decodedSurface runs.
    auto image = std::make_shared<Image>(Token {}, path, size->first, size->second, scale > 0 ? scale : scaleFromFileName(path));
    image->m_name = path.filename().string();
    return image;
}

std::shared_ptr<Image const> Image::fromBytes(std::string_view bytes, double scale)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(bytes.data()), bytes.size(), &error);
    // The write's error is dropped so the slot is empty again for close, which needs a null slot.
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
    // The word is split into alpha in the top byte, then red, green and blue. SOURCE replaces the
    // blank surface's pixels with this colour rather than blending over them.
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
    // The surface is owned from here on: one of another type or format is destroyed rather than
    // returned.
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return std::make_shared<Image>(Token {}, surface, scale);
}

cairo_surface_t* Image::surface() const
{
    std::lock_guard guard(m_lock);
    return decodedSurface();
}

cairo_surface_t* Image::surfaceReference() const
{
    std::lock_guard guard(m_lock);
    return cairo_surface_reference(decodedSurface());
}

// Callers hold m_lock. A file-backed image decodes its file at full size on first use, and a
// result whose pixel size differs from the size read earlier is dropped.
cairo_surface_t* Image::decodedSurface() const
{
    if (m_surface)
        return m_surface;
    std::string problem;
    // A loader that hands over part of a broken file reports its error too: no picture then.
    if (GdkPixbuf* pixbuf = decodeFile(m_source, problem)) {
        m_surface = surfaceFromPixbuf(pixbuf);
        g_object_unref(pixbuf);
    }
    if (m_surface && (cairo_image_surface_get_width(m_surface) != m_pixelWidth || cairo_image_surface_get_height(m_surface) != m_pixelHeight)) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    if (!m_surface) {
        // The file changed or broke since its size was read: shown as nothing, at the size promised.
        core::Log::system("Picture " + m_source.string() + " is not used: " + (problem.empty() ? "it no longer decodes to its size" : problem));
        // The blank replacement is kept, so a broken file is logged and decoded only once until
        // discardPixels drops it.
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_pixelWidth, m_pixelHeight);
    }
    return m_surface;
}

cairo_surface_t* Image::cairoSurface() const
{
    return surface();
}

bool Image::hasPixels() const
{
    std::lock_guard guard(m_lock);
    return m_surface != nullptr;
}

void Image::discardPixels() const
{
    // Images made from pixels have no file to decode again, so they keep their surface.
    if (m_source.empty())
        return;
    std::lock_guard guard(m_lock);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
}

cairo_surface_t* Image::surfaceAtPixelSize(int pixelWidth, int pixelHeight) const
{
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return nullptr;
    // A file-backed image with no pixels in memory is decoded straight to the asked size instead
    // of full size and then scaled; the result is not kept by the image.
    if (!m_source.empty() && !hasPixels()) {
        std::string problem;
        GdkPixbuf* pixbuf = decodeFile(m_source, problem, pixelWidth, pixelHeight);
        if (!pixbuf)
            return nullptr;
        cairo_surface_t* scaled = surfaceFromPixbuf(pixbuf);
        g_object_unref(pixbuf);
        return scaled;
    }
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    cairo_t* cr = cairo_create(scaled);
    // Example: a 200 x 100 picture asked for at 50 x 50 is scaled by 0.25 across and 0.5 down.
    cairo_scale(cr, double(pixelWidth) / m_pixelWidth, double(pixelHeight) / m_pixelHeight);
    // Referenced under the lock: on another thread, the main thread may let the pixels go meanwhile.
    cairo_surface_t* source = surfaceReference();
    // cairo_set_source_surface keeps its own reference in the pattern, so the extra reference can
    // be dropped right after.
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_surface_destroy(source);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // SOURCE copies the scaled pixels, alpha included, rather than compositing them over the new
    // surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(scaled);
    return scaled;
}

int Image::stride() const
{
    // Asking for the stride or the pixels decodes a file-backed image first.
    return cairo_image_surface_get_stride(surface());
}

std::uint8_t const* Image::pixels() const
{
    return cairo_image_surface_get_data(surface());
}

std::uint32_t Image::pixelAt(int x, int y) const
{
    // Outside the picture the answer is 0, and nothing is decoded.
    if (x < 0 || y < 0 || x >= m_pixelWidth || y >= m_pixelHeight)
        return 0;
    cairo_surface_t* pixels = surface();
    std::uint32_t word;
    // The premultiplied ARGB word at row y and column x: y strides plus 4 bytes per pixel.
    std::memcpy(&word, cairo_image_surface_get_data(pixels) + std::size_t(y) * std::size_t(cairo_image_surface_get_stride(pixels)) + 4 * std::size_t(x), 4);
    return word;
}

} // namespace ui
