#pragma once
// ui::Image: a decoded picture, immutable once made and shared by std::shared_ptr<Image const>.
// Pixels are premultiplied ARGB32 in native byte order, as cairo keeps them (held in a cairo image
// surface that renderers draw from directly); on a little-endian machine the bytes of a pixel are
// B, G, R, A - the premultiplied BGRA memory format GDK textures take. A picture has a pixel size and a scale; its size in
// points is pixels / scale ("cup@2x.png" has scale 2 and shows at half its pixel size).
//
// Decoding goes through gdk-pixbuf and may run on any thread. Image::named() is the app's named-picture
// cache over the main bundle; it is thread-safe (background jobs preload through it). Its pictures are
// made on demand: the lookup reads only the file's size, the pixels are decoded the first time someone
// asks for them (the first draw, on the main thread), and discardPixels() lets them go again while the
// picture is not shown - they are decoded anew when it is. The cache holds its pictures weakly: a
// picture nobody holds any more is read again when asked for.

#include "ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image {
public:
    // A picture from a file; nothing when the file is missing or not a picture (which is one system log
    // line with the reason, as is a picture that cannot be drawn). With scale 0 the scale
    // comes from the file name: "name@2x.png" is 2, "name@3x.png" 3, anything else 1.
    static std::shared_ptr<Image const> fromFile(std::filesystem::path const& path, double scale = 0);
    // The same picture made on demand: only the size is read now (nothing when the file is missing or
    // its size cannot be read); the pixels are decoded at first use. A file that then fails to decode
    // is one system log line and shows as a transparent picture of its size.
    static std::shared_ptr<Image const> fromFileOnDemand(std::filesystem::path const& path, double scale = 0);
    // A picture from encoded bytes (PNG, JPEG, ... as gdk-pixbuf reads them); nothing for bad data.
    static std::shared_ptr<Image const> fromBytes(std::string_view bytes, double scale = 1);
    // A picture from straight (not premultiplied) 8-bit RGB or RGBA rows, as a decoder gives them;
    // nothing when the rows are too short for the size.
    static std::shared_ptr<Image const> fromRgbRows(int pixelWidth, int pixelHeight, int rowStride, bool hasAlpha,
        std::uint8_t const* bytes, std::size_t byteCount, double scale = 1);
    // A picture of one colour (premultiplied on the way in), for tests and generated fills.
    static std::shared_ptr<Image const> filled(int pixelWidth, int pixelHeight, std::uint32_t argb, double scale = 1);
    // Takes over a cairo image surface in ARGB32 format (the reference passes to the image).
    static std::shared_ptr<Image const> adoptSurface(cairo_surface_t* surface, double scale = 1);

    // The named-picture cache: "cup" means "cup.png". On a device of scale 2 or more "cup@2x.png" is
    // preferred (scale 2) and the plain file is the fallback (scale 1). A file carrying the device's
    // idiom modifier ("cup~phone@2x.png", "cup~phone.png" on a phone; "~tablet" on a tablet) comes
    // before the shared ones. Names are looked up in core::Bundle::main(); nothing when no file exists
    // or decodes.
    static std::shared_ptr<Image const> named(std::string_view name);
    // Forgets every cached picture (tests that change the bundle or the device scale).
    static void clearNamedCache();

    ~Image();
    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    int pixelWidth() const { return m_pixelWidth; }
    int pixelHeight() const { return m_pixelHeight; }
    double scale() const { return m_scale; }
    // Size in points.
    Size size() const { return { m_pixelWidth / m_scale, m_pixelHeight / m_scale }; }

    // Bytes per row, and the premultiplied ARGB32 pixel rows (pixel (x, y) is the 32-bit word at
    // pixels() + y * stride() + 4 * x). An on-demand picture decodes here; the pointer stays valid until
    // discardPixels() (main thread), so it is used at once, never kept.
    int stride() const;
    std::uint8_t const* pixels() const;
    // The premultiplied ARGB word of one pixel; 0 outside the picture.
    std::uint32_t pixelAt(int x, int y) const;

    // The file name a picture was read from ("cup@2x.png"); empty for pictures made otherwise.
    std::string const& name() const { return m_name; }

    // The surface renderers draw from; owned by the image (decoded here when it is on demand). Valid
    // until discardPixels(); take a cairo reference to keep it longer.
    cairo_surface_t* cairoSurface() const;
    // A new surface of the picture at another pixel size (the caller owns it), decoded from the file
    // when the picture is on demand - its own pixels are then neither decoded nor kept - else scaled
    // from its pixels. Nothing for a size below one pixel or a file that no longer decodes. Any thread.
    cairo_surface_t* surfaceAtPixelSize(int pixelWidth, int pixelHeight) const;

    // Whether the picture can let its pixels go and decode them again (made on demand from a file).
    bool isOnDemand() const { return !m_source.empty(); }
    // Whether the pixels are decoded now.
    bool hasPixels() const;
    // Main thread only: an on-demand picture drops its decoded pixels (a surface someone referenced
    // stays alive with them); the next use decodes again. Nothing for other pictures.
    void discardPixels() const;

private:
    struct Token {};

public:
    Image(Token, cairo_surface_t* surface, double scale);
    Image(Token, std::filesystem::path source, int pixelWidth, int pixelHeight, double scale);

private:
    cairo_surface_t* surface() const;
    // The same with a reference taken for the caller before the lock is let go.
    cairo_surface_t* surfaceReference() const;
    // Decodes when needed; the caller holds m_lock.
    cairo_surface_t* decodedSurface() const;

    mutable std::mutex m_lock; // guards the decoded surface
    mutable cairo_surface_t* m_surface = nullptr;
    std::filesystem::path m_source; // on-demand pictures only
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    double m_scale = 1;
    std::string m_name;
};

} // namespace ui
