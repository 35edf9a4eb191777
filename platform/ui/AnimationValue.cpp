/*
 * Maps string key paths onto LayerState fields and does arithmetic on the variant values that
 * animations carry. readKeyPath() and writeKeyPath() recognise the same key paths; the transform.*
 * paths go through the transform's decomposed parts and compose it again on write. interpolate(),
 * addValues(), subtractValues() and distance() need both values to hold the same alternative, and
 * otherwise fall back as each one describes.
 */
#include "ui/AnimationValue.h"

#include <cmath>
#include <numbers>

namespace ui {

namespace {

// Reports through ok whether v holds a double and returns 0 when it does not, so callers can
// reject non-numeric values.
double number(AnimationValue const& v, bool* ok)
{
    if (auto const* d = std::get_if<double>(&v)) {
        *ok = true;
        return *d;
    }
    *ok = false;
    return 0;
}


} // namespace

// A key path counts as animatable when readKeyPath() finds it on a default state; the values in
// that state don't matter, only whether the key is recognised.
bool isAnimatableKeyPath(std::string_view keyPath)
{
    LayerState probe;
    return hasValue(readKeyPath(probe, keyPath));
}

// Unrecognised keys, including unknown transform.* parts, return the empty value.
AnimationValue readKeyPath(LayerState const& s, std::string_view key)
{
    if (key == "position")
        return s.position;
    if (key == "position.x")
        return s.position.x;
    if (key == "position.y")
        return s.position.y;
    if (key == "bounds")
        return s.bounds;
    if (key == "bounds.size")
        return s.bounds.size;
    if (key == "bounds.origin")
        return s.bounds.origin;
    if (key == "opacity")
        return s.opacity;
    if (key == "backgroundColor")
        return s.backgroundColor;
    if (key == "transform")
        return s.transform;
    if (key.starts_with("transform.")) {
        auto parts = s.transform.decompose();
        // Strips the ten-character "transform." prefix.
        auto part = key.substr(10);
        if (part == "rotation" || part == "rotation.z")
            return parts.rotation;
        // The scale key path reads the mean of the two scales: scaleX 2 and scaleY 1 give 1.5.
        if (part == "scale")
            return (parts.scaleX + parts.scaleY) / 2;
        if (part == "scale.x")
            return parts.scaleX;
        if (part == "scale.y")
            return parts.scaleY;
        if (part == "translation")
            return Size { parts.translationX, parts.translationY };
        if (part == "translation.x")
            return parts.translationX;
        if (part == "translation.y")
            return parts.translationY;
    }
    return {};
}

// Returns false and leaves the state unchanged when the key is unknown or the value holds the
// wrong alternative; a number written to position, for example, is rejected.
bool writeKeyPath(LayerState& s, std::string_view key, AnimationValue const& v)
{
    bool ok = false;
    if (key == "position") {
        if (auto const* p = std::get_if<Point>(&v)) {
            s.position = *p;
            return true;
        }
        return false;
    }
    if (key == "position.x" || key == "position.y") {
        double d = number(v, &ok);
        if (ok)
            (key == "position.x" ? s.position.x : s.position.y) = d;
        return ok;
    }
    if (key == "bounds") {
        if (auto const* r = std::get_if<Rect>(&v)) {
            s.bounds = *r;
            return true;
        }
        return false;
    }
    if (key == "bounds.size") {
        if (auto const* z = std::get_if<Size>(&v)) {
            s.bounds.size = *z;
            return true;
        }
        return false;
    }
    if (key == "bounds.origin") {
        if (auto const* p = std::get_if<Point>(&v)) {
            s.bounds.origin = *p;
            return true;
        }
        return false;
    }
    if (key == "opacity") {
        double d = number(v, &ok);
        if (ok)
            s.opacity = d;
        return ok;
    }
    if (key == "backgroundColor") {
        if (auto const* c = std::get_if<Color>(&v)) {
            s.backgroundColor = *c;
            return true;
        }
        return false;
    }
    if (key == "transform") {
        if (auto const* t = std::get_if<AffineTransform>(&v)) {
            s.transform = *t;
            return true;
        }
        return false;
    }
    if (!key.starts_with("transform."))
        return false;
    auto part = key.substr(10);
    // Decomposes the current transform so that writing one part keeps the others, then composes it
    // again below.
    auto parts = s.transform.decompose();
    if (part == "translation") {
        auto const* z = std::get_if<Size>(&v);
        if (!z)
            return false;
        parts.translationX = z->width;
        parts.translationY = z->height;
    } else {
        double d = number(v, &ok);
        if (!ok)
            return false;
        if (part == "rotation" || part == "rotation.z")
            parts.rotation = d;
        else if (part == "scale")
            parts.scaleX = parts.scaleY = d;
        else if (part == "scale.x")
            parts.scaleX = d;
        else if (part == "scale.y")
            parts.scaleY = d;
        else if (part == "translation.x")
            parts.translationX = d;
        else if (part == "translation.y")
            parts.translationY = d;
        else
            return false;
    }
    s.transform = AffineTransform::compose(parts);
    return true;
}

// Values of different alternatives are not blended; the result jumps from `from` to `to` at t =
// 0.5.
AnimationValue interpolate(AnimationValue const& from, AnimationValue const& to, double t)
{
    if (from.index() != to.index())
        return t >= 0.5 ? to : from;
    auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    // Visits from's alternative and reads b as the same type, which the index check above
    // guarantees is present.
    return std::visit(
        [&](auto const& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            auto const& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, double>) {
                // For example, blending 10 to 20 at t = 0.25 gives 12.5.
                return lerp(a, b);
            } else if constexpr (std::is_same_v<T, Point>) {
                return Point { lerp(a.x, b.x), lerp(a.y, b.y) };
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size { lerp(a.width, b.width), lerp(a.height, b.height) };
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect { lerp(a.origin.x, b.origin.x), lerp(a.origin.y, b.origin.y), lerp(a.size.width, b.size.width),
                    lerp(a.size.height, b.size.height) };
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                // Transforms are blended part by part, not matrix entry by matrix entry.
                auto pa = a.decompose();
                auto pb = b.decompose();
                // Turn the short way round.
                double dr = pb.rotation - pa.rotation;
                // From 170° to -170° the difference is -340°, so the target becomes 190° and the
                // blend turns 20° through 180°.
                if (dr > std::numbers::pi)
                    pb.rotation -= 2 * std::numbers::pi;
                else if (dr < -std::numbers::pi)
                    pb.rotation += 2 * std::numbers::pi;
                AffineTransform::Parts p;
                p.translationX = lerp(pa.translationX, pb.translationX);
                p.translationY = lerp(pa.translationY, pb.translationY);
                p.scaleX = lerp(pa.scaleX, pb.scaleX);
                p.scaleY = lerp(pa.scaleY, pb.scaleY);
                p.rotation = lerp(pa.rotation, pb.rotation);
                p.shear = lerp(pa.shear, pb.shear);
                return AffineTransform::compose(p);
            } else {
                // The remaining alternative, Color, blends through its own interpolated().
                return a.interpolated(b, t);
            }
        },
        from);
}

AnimationValue addValues(AnimationValue const& from, AnimationValue const& by)
{
    // Mismatched alternatives return from unchanged.
    if (from.index() != by.index())
        return from;
    return std::visit(
        [&](auto const& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            auto const& b = std::get<T>(by);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, double>) {
                return a + b;
            } else if constexpr (std::is_same_v<T, Point>) {
                return a + b;
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size { a.width + b.width, a.height + b.height };
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect { a.origin.x + b.origin.x, a.origin.y + b.origin.y, a.size.width + b.size.width, a.size.height + b.size.height };
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                // Transforms combine by concatenation rather than by adding their entries.
                return b.concat(a);
            } else {
                // Colour components are summed here with no clamping; any limits are left to
                // Color::rgba.
                return Color::rgba(a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha);
            }
        },
        from);
}

// The inverse of addValues(): mismatched alternatives return to unchanged.
AnimationValue subtractValues(AnimationValue const& to, AnimationValue const& by)
{
    if (to.index() != by.index())
        return to;
    return std::visit(
        [&](auto const& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            auto const& b = std::get<T>(by);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, double>) {
                return a - b;
            } else if constexpr (std::is_same_v<T, Point>) {
                return a - b;
            } else if constexpr (std::is_same_v<T, Size>) {
                return Size { a.width - b.width, a.height - b.height };
            } else if constexpr (std::is_same_v<T, Rect>) {
                return Rect { a.origin.x - b.origin.x, a.origin.y - b.origin.y, a.size.width - b.size.width, a.size.height - b.size.height };
            } else if constexpr (std::is_same_v<T, AffineTransform>) {
                // Undoes an added transform by concatenating its inverse; if the transform has no
                // inverse, to is returned as it was.
                auto inv = b.inverted();
                return inv ? inv->concat(a) : a;
            } else {
                return Color::rgba(a.red - b.red, a.green - b.green, a.blue - b.blue, a.alpha - b.alpha);
            }
        },
        to);
}

// A single length between two values. Mismatched alternatives, and Rect, Color and empty values,
// give 0.
double distance(AnimationValue const& a, AnimationValue const& b)
{
    if (a.index() != b.index())
        return 0;
    if (auto const* x = std::get_if<double>(&a))
        return std::fabs(std::get<double>(b) - *x);
    if (auto const* p = std::get_if<Point>(&a)) {
        auto q = std::get<Point>(b);
        // Points and sizes use the straight-line distance: (0, 0) to (3, 4) gives 5.
        return std::hypot(q.x - p->x, q.y - p->y);
    }
    if (auto const* z = std::get_if<Size>(&a)) {
        auto w = std::get<Size>(b);
        return std::hypot(w.width - z->width, w.height - z->height);
    }
    if (auto const* t = std::get_if<AffineTransform>(&a)) {
        auto u = std::get<AffineTransform>(b);
        // Transforms are compared by their translations only.
        return std::hypot(u.tx - t->tx, u.ty - t->ty);
    }
    return 0;
}

} // namespace ui
