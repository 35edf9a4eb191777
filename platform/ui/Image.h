#pragma once
// ui::Image: a decoded picture, immutable once made and shared by std::shared_ptr<Image const>.
// Pixels are premultiplied ARGB32 in native byte order, as cairo keeps them (held in a cairo image
// surface that renderers draw from directly); on a little-endian machine the bytes of a pixel are
// B, G, R, A - the premultiplied BGRA memory format GDK textures take. A picture has a pixel size and a scale; its size in
// points is pixels / scale ("cup@2x.png" has scale 2 and shows at half its pixel size).
//
// Decoding goes through gdk-pixbuf and may run on any thread. Image::named() is the app's named-picture
// cache over the main bundle; it is thread-safe (background jobs preload through it) and keeps every
// picture it loaded for the life of the process.

#include "ui/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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
    // pixels() + y * stride() + 4 * x).
    int stride() const;
    std::uint8_t const* pixels() const;
    // The premultiplied ARGB word of one pixel; 0 outside the picture.
    std::uint32_t pixelAt(int x, int y) const;

    // The file name a picture was read from ("cup@2x.png"); empty for pictures made otherwise.
    std::string const& name() const { return m_name; }

    // The surface renderers draw from; owned by the image.
    cairo_surface_t* cairoSurface() const { return m_surface; }

private:
    struct Token {};

public:
    Image(Token, cairo_surface_t* surface, double scale);

private:
    cairo_surface_t* m_surface = nullptr;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    double m_scale = 1;
    std::string m_name;
};

} // namespace ui
