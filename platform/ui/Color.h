#pragma once
// ui::Color: a fill for views and layers. Either plain RGBA (components 0..1, not premultiplied) or a
// pattern made from an Image, which is drawn repeated from the view's bounds origin at the picture's
// size in points. A plain copyable value; a pattern shares its image.

#include <memory>

namespace ui {

class Image;

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    // Set for a pattern colour; the RGBA components are then unused (alpha reads as 1).
    std::shared_ptr<Image const> pattern;

    static Color rgba(double r, double g, double b, double a = 1) { return { r, g, b, a, nullptr }; }
    static Color white(double white, double a = 1) { return { white, white, white, a, nullptr }; }
    static Color clear() { return {}; }
    static Color black() { return rgba(0, 0, 0); }
    static Color whiteColor() { return rgba(1, 1, 1); }
    static Color patternImage(std::shared_ptr<Image const> image)
    {
        Color c;
        c.alpha = 1;
        c.pattern = std::move(image);
        return c;
    }

    Color withAlpha(double a) const
    {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    bool isPattern() const { return pattern != nullptr; }
    // Whether drawing it changes nothing.
    bool isClear() const { return !pattern && alpha <= 0; }

    bool operator==(Color const& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && pattern == o.pattern;
    }

    // Component-wise blend of two plain colours (t = 0: this, 1: other). A pattern does not blend:
    // the result is `other` from t >= 0.5 on, else this.
    Color interpolated(Color const& other, double t) const
    {
        if (pattern || other.pattern)
            return t >= 0.5 ? other : *this;
        return rgba(red + (other.red - red) * t, green + (other.green - green) * t, blue + (other.blue - blue) * t,
            alpha + (other.alpha - alpha) * t);
    }
};

} // namespace ui
