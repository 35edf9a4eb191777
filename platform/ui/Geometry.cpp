/*
 * Implements the rectangle and transform operations declared with these value types. Rectangle
 * operations read every rectangle through its min and max edges, so negative sizes behave like
 * their standardized form.
 */
#include "ui/Geometry.h"

#include "core/NumberText.h"

#include <algorithm>

namespace ui {

Rect Rect::standardized() const
{
    return { minX(), minY(), width(), height() };
}

bool Rect::contains(Rect const& r) const
{
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(Rect const& r) const
{
    return intersection(r).has_value();
}

std::optional<Rect> Rect::intersection(Rect const& r) const
{
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    // Touching edges give no overlap: (0,0,10,10) and (10,0,5,5) have x0 = x1 = 10, so nothing is
    // returned.
    if (!(x1 > x0 && y1 > y0))
        return std::nullopt;
    return Rect { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::unionWith(Rect const& r) const
{
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return { x0, y0, x1 - x0, y1 - y0 };
}

Rect Rect::insetBy(double dx, double dy) const
{
    Rect s = standardized();
    // Example: (10, 10, -4, 6) standardizes to (6, 10, 4, 6), and insetBy(1, 1) gives (7, 11, 2,
    // 4). An inset larger than half a side leaves a negative size.
    return { s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy };
}

Rect Rect::inset(EdgeInsets const& e) const
{
    Rect s = standardized();
    return { s.origin.x + e.left, s.origin.y + e.top, s.size.width - e.left - e.right, s.size.height - e.top - e.bottom };
}

AffineTransform AffineTransform::makeRotation(double angle)
{
    double c = std::cos(angle);
    double s = std::sin(angle);
    return { c, s, -s, c, 0, 0 };
}

// Example: makeTranslation(5, 0).concat(makeScale(2, 2)) gives a = 2 and tx = 10, so (1, 0) first
// goes to 6, then to 12.
AffineTransform AffineTransform::concat(AffineTransform const& t) const
{
    // Row vectors: [x y 1] * this * t.
    return {
        a * t.a + b * t.c,
        a * t.b + b * t.d,
        c * t.a + d * t.c,
        c * t.b + d * t.d,
        tx * t.a + ty * t.c + t.tx,
        tx * t.b + ty * t.d + t.ty,
    };
}

std::optional<AffineTransform> AffineTransform::inverted() const
{
    double det = determinant();
    // A non-finite determinant, which comes from infinite or NaN entries, is refused as well as
    // zero.
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new translation is the old one carried through the inverted linear part and negated, so
    // applying the inverse after this transform returns the point.
    return AffineTransform { ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id) };
}

Rect AffineTransform::apply(Rect const& r) const
{
    Point p[4] = {
        apply(Point { r.minX(), r.minY() }),
        apply(Point { r.maxX(), r.minY() }),
        apply(Point { r.minX(), r.maxY() }),
        apply(Point { r.maxX(), r.maxY() }),
    };
    // Rotated or sheared rectangles grow: a 10 x 10 square turned 45 degrees gives a box about
    // 14.14 wide.
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto const& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return { x0, y0, x1 - x0, y1 - y0 };
}

// The linear part is read as rotation * shear * scale applied to a column vector:
// [a c; b d] = R(θ) * [1 k; 0 1] * diag(sx, sy).
AffineTransform::Parts AffineTransform::decompose() const
{
    Parts parts;
    parts.translationX = tx;
    parts.translationY = ty;
    // Example: a 90-degree turn with scale 2 has a = 0, b = 2, c = -2, d = 0. That gives sx = 2,
    // rotation pi/2, c2 = 0 and d2 = 2, so sy = 2 and there is no shear.
    double sx = std::hypot(a, b);
    if (sx == 0) {
        // Degenerate first column: no rotation can be read; keep the y column as it stands.
        parts.scaleX = 0;
        parts.scaleY = std::hypot(c, d);
        parts.rotation = parts.scaleY == 0 ? 0 : std::atan2(-c, d);
        return parts;
    }
    double rotation = std::atan2(b, a);
    double cosR = a / sx, sinR = b / sx;
    // Unrotate the second column: (c, d) -> (k*sy, sy).
    double c2 = cosR * c + sinR * d;
    double d2 = -sinR * c + cosR * d;
    double sy = d2; // equals det / sx, negative for a reflection
    parts.scaleX = sx;
    parts.scaleY = sy;
    parts.rotation = rotation;
    parts.shear = sy == 0 ? 0 : c2 / sy;
    return parts;
}

// For a transform with a non-zero first column, the parts read by decompose rebuild it up to
// rounding.
AffineTransform AffineTransform::compose(Parts const& p)
{
    double cosR = std::cos(p.rotation), sinR = std::sin(p.rotation);
    // R * [sx, k*sy; 0, sy]
    double m00 = p.scaleX, m01 = p.shear * p.scaleY, m11 = p.scaleY;
    AffineTransform t;
    t.a = cosR * m00;
    t.b = sinR * m00;
    t.c = cosR * m01 - sinR * m11;
    t.d = sinR * m01 + cosR * m11;
    t.tx = p.translationX;
    t.ty = p.translationY;
    return t;
}

std::string textFromRect(Rect const& rect)
{
    auto number = core::shortNumberText;
    // Sizes are printed as stored, so a negative width stays negative.
    return "{{" + number(rect.origin.x) + ", " + number(rect.origin.y) + "}, {" + number(rect.size.width) + ", " + number(rect.size.height) + "}}";
}

} // namespace ui
