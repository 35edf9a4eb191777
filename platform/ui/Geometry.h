#pragma once
// ui geometry: the small value types of the view layer, in points (double precision) with y growing
// downwards. Point, Size, Rect, EdgeInsets and AffineTransform are plain copyable values.
//
// Rect edges: a rectangle contains a point when minX <= x < maxX and minY <= y < maxY (the minimum
// edges are inside, the maximum edges outside). Two rectangles intersect when their overlap has a
// positive area; rectangles that only touch do not.
//
// AffineTransform maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty). concat(t1, t2) applies t1 first,
// then t2; rotated/scaled/translated(t, ...) apply the new step first, then t (so a view's transform
// built as translated(scaled(identity)) first translates, then scales).

#include <cmath>
#include <optional>
#include <string>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(Point const&) const = default;
    Point operator+(Point o) const { return { x + o.x, y + o.y }; }
    Point operator-(Point o) const { return { x - o.x, y - o.y }; }
    Point operator*(double s) const { return { x * s, y * s }; }
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(Size const&) const = default;
    Size operator*(double s) const { return { width * s, height * s }; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(EdgeInsets const&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin { x, y }, size { width, height } {}
    bool operator==(Rect const&) const = default;

    // A rectangle with a negative width or height is read as the same area with positive sizes.
    Rect standardized() const;
    double minX() const { return std::fmin(origin.x, origin.x + size.width); }
    double minY() const { return std::fmin(origin.y, origin.y + size.height); }
    double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
    double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::fabs(size.width); }
    double height() const { return std::fabs(size.height); }
    Point center() const { return { midX(), midY() }; }
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    // Min edges inside, max edges outside.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool contains(Rect const& r) const;
    // Overlap of positive area.
    bool intersects(Rect const& r) const;
    // The overlap; nothing when the rectangles do not overlap with a positive area.
    std::optional<Rect> intersection(Rect const& r) const;
    // The smallest rectangle holding both.
    Rect unionWith(Rect const& r) const;
    // Moved in by dx on the left and right and dy at the top and bottom (negative: grown).
    Rect insetBy(double dx, double dy) const;
    Rect inset(EdgeInsets const& insets) const;
    Rect offsetBy(double dx, double dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(AffineTransform const&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty) { return { 1, 0, 0, 1, tx, ty }; }
    static AffineTransform makeScale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Positive angles (radians) turn clockwise on screen (y grows downwards).
    static AffineTransform makeRotation(double angle);

    bool isIdentity() const { return *this == AffineTransform {}; }
    // This transform first, then `then`.
    AffineTransform concat(AffineTransform const& then) const;
    // The step first, then this transform.
    AffineTransform translated(double tx, double ty) const { return makeTranslation(tx, ty).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
    AffineTransform rotated(double angle) const { return makeRotation(angle).concat(*this); }
    // Nothing for a transform that cannot be inverted (determinant zero).
    std::optional<AffineTransform> inverted() const;
    double determinant() const { return a * d - b * c; }

    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // The size's vector through the linear part (no translation).
    Size apply(Size s) const { return { a * s.width + c * s.height, b * s.width + d * s.height }; }
    // The bounding box of the transformed rectangle.
    Rect apply(Rect const& r) const;

    // The parts of the transform: translation, rotation (radians), scales, as the animation of
    // "transform.rotation.z", "transform.scale.x" and the like read and write them. A reflection shows
    // as a negative x scale.
    struct Parts {
        double translationX = 0, translationY = 0;
        double scaleX = 1, scaleY = 1;
        double rotation = 0;
        double shear = 0; // x shear after scaling, before rotation
    };
    Parts decompose() const;
    static AffineTransform compose(Parts const& parts);
};

// "{{x, y}, {width, height}}", the same under every locale (six significant digits each).
std::string textFromRect(Rect const& rect);

} // namespace ui
