#pragma once
// assetgen::Painter: shared drawing helpers over a cairo context, so that every picture of the app
// shares one look: bright flat colours with a soft gradient, a darker outline, and a soft shadow, all
// lit by one light from the top-left (highlights top-left, shadows fall to the bottom-right).
// Coordinates are points; the context is already scaled for @2x.

#include <cairo.h>

#include <functional>

namespace assetgen {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    static constexpr Color rgb(int hex, double alpha = 1)
    {
        return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
    }
    // Towards white (amount 0..1) / towards black.
    Color lighter(double amount = 0.25) const;
    Color darker(double amount = 0.25) const;
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

// The app's palette: saturated, friendly colours that read well to a small child.
namespace palette {
inline constexpr Color red = Color::rgb(0xe8413c);
inline constexpr Color orange = Color::rgb(0xf7931e);
inline constexpr Color yellow = Color::rgb(0xffd23f);
inline constexpr Color green = Color::rgb(0x5cc25a);
inline constexpr Color teal = Color::rgb(0x2ec4b6);
inline constexpr Color blue = Color::rgb(0x3a86ff);
inline constexpr Color purple = Color::rgb(0x9b5de5);
inline constexpr Color pink = Color::rgb(0xff70a6);
inline constexpr Color cream = Color::rgb(0xfff4dc);
inline constexpr Color white = Color::rgb(0xffffff);
inline constexpr Color brown = Color::rgb(0xa0612f);
inline constexpr Color cookie = Color::rgb(0xd9a05b);
inline constexpr Color ink = Color::rgb(0x3d2b1f);
inline constexpr Color tea = Color::rgb(0xb5651d);
inline constexpr Color lemonade = Color::rgb(0xffe45c);
} // namespace palette

// Adds a five-pointed star (points every 36 degrees, the first straight up unless turned; inner points
// at `inner` of the radius) as a closed sub-path.
void addStar(cairo_t* cr, double cx, double cy, double r, double inner = 0.45, double turn = 0);
// Adds a round-topped heart, point down, as a closed sub-path.
void addHeart(cairo_t* cr, double cx, double cy, double r);

class Painter {
public:
    using Path = std::function<void(cairo_t*)>;

    Painter(cairo_t* cr, double width, double height) : m_cr(cr), m_width(width), m_height(height) {}

    cairo_t* cr() const { return m_cr; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Path builders (they only add to the current path).
    static Path roundedRect(double x, double y, double w, double h, double radius);
    static Path ellipse(double cx, double cy, double rx, double ry);
    static Path circle(double cx, double cy, double r) { return ellipse(cx, cy, r, r); }

    // A soft shadow of the path, offset down-right from the top-left light.
    void shadow(Path const& path, double offset = 3, double blur = 4, double alpha = 0.25);
    // Fills the path with the colour, lighter at its top-left and darker at its bottom-right.
    void fillLit(Path const& path, Color color);
    void fill(Path const& path, Color color);
    void stroke(Path const& path, Color color, double width);
    // The usual friendly shape: shadow, lit fill and a darker outline.
    void shape(Path const& path, Color color, double outline = 2, bool withShadow = true);
    // A glossy highlight spot, as the top-left light makes on a round surface.
    void gloss(double cx, double cy, double rx, double ry, double alpha = 0.55);

    // Runs `draw` with the context saved and restored around it.
    void saved(std::function<void()> const& draw);

private:
    cairo_t* m_cr;
    double m_width;
    double m_height;
};

} // namespace assetgen
