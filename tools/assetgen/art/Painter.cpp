/*
 * Implements the shared Painter helpers on a cairo context. Path builders return closures that
 * only add sub-paths, so one shape can be replayed many times. Each drawing call clears the
 * current path, replays the closure, and then fills or strokes it. shape layers shadow, lit fill
 * and outline in that order, so the outline sits on top and the shadow underneath. Helpers that
 * change the transform wrap it in cairo_save/cairo_restore, so the caller's matrix is unchanged
 * afterwards.
 */
#include "art/Painter.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Color Color::lighter(double amount) const
{
    // Moves each colour channel toward 1 by the given fraction and keeps alpha; for example r 0.4
    // with amount 0.25 gives 0.4 + 0.6 × 0.25 = 0.55.
    return {r + (1 - r) * amount, g + (1 - g) * amount, b + (1 - b) * amount, a};
}

Color Color::darker(double amount) const
{
    // Scales each channel toward 0; r 0.4 with amount 0.25 gives 0.3.
    return {r * (1 - amount), g * (1 - amount), b * (1 - amount), a};
}

static void setColor(cairo_t* cr, Color c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

Painter::Path Painter::roundedRect(double x, double y, double w, double h, double radius)
{
    return [=](cairo_t* cr) {
        // The radius is clamped to half the shorter side so the corner arcs never overlap; for
        // example w 64, h 40 and radius 50 gives 20, which makes a pill shape.
        double r = std::min({radius, w / 2, h / 2});
        // A new sub-path stops cairo from drawing a line from any earlier current point to the
        // first arc.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    };
}

Painter::Path Painter::ellipse(double cx, double cy, double rx, double ry)
{
    // The path is built on a unit circle scaled to rx by ry. Restoring undoes only the matrix;
    // cairo keeps the arc it has already added, so later stroke widths are not stretched.
    return [=](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
    };
}

void Painter::shadow(Path const& path, double offset, double blur, double alpha)
{
    // Stacked translucent strokes of growing width approximate a blur, cheaply and reproducibly.
    cairo_save(m_cr);
    // The path is built after the translate, so the whole shadow shifts down and to the right by
    // the offset.
    cairo_translate(m_cr, offset, offset);
    cairo_new_path(m_cr);
    path(m_cr);
    int const steps = 5;
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    // Strokes are drawn widest first, each at alpha/(steps+1). With the defaults (blur 4, alpha
    // 0.25), the widths are 8, 6.4, 4.8, 3.2 and 1.6 at about 0.042 each. The overlaps build up
    // toward the shape, so the edge fades out.
    for (int i = steps; i >= 1; --i) {
        cairo_set_source_rgba(m_cr, 0.1, 0.05, 0.0, alpha / (steps + 1));
        cairo_set_line_width(m_cr, blur * 2 * i / steps);
        cairo_stroke_preserve(m_cr);
    }
    // cairo_stroke_preserve kept the path, so this fill covers the shape itself at the full shadow
    // alpha.
    cairo_set_source_rgba(m_cr, 0.1, 0.05, 0.0, alpha);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

void Painter::fillLit(Path const& path, Color color)
{
    cairo_new_path(m_cr);
    path(m_cr);
    double x1, y1, x2, y2;
    // The gradient runs across the path's bounding box from its top-left to its bottom-right
    // corner, matching the single top-left light.
    cairo_fill_extents(m_cr, &x1, &y1, &x2, &y2);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(x1, y1, x2, y2);
    Color light = color.lighter(0.3);
    Color dark = color.darker(0.12);
    cairo_pattern_add_color_stop_rgba(gradient, 0, light.r, light.g, light.b, light.a);
    cairo_pattern_add_color_stop_rgba(gradient, 0.45, color.r, color.g, color.b, color.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, dark.r, dark.g, dark.b, dark.a);
    cairo_set_source(m_cr, gradient);
    cairo_fill(m_cr);
    // cairo_set_source holds its own reference, so the pattern can be released once the fill is
    // done.
    cairo_pattern_destroy(gradient);
}

void Painter::fill(Path const& path, Color color)
{
    // The path is cleared first, so sub-paths left from an earlier call are not filled again.
    cairo_new_path(m_cr);
    path(m_cr);
    setColor(m_cr, color);
    cairo_fill(m_cr);
}

void Painter::stroke(Path const& path, Color color, double width)
{
    cairo_new_path(m_cr);
    path(m_cr);
    setColor(m_cr, color);
    cairo_set_line_width(m_cr, width);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(m_cr);
}

void Painter::shape(Path const& path, Color color, double outline, bool withShadow)
{
    // The closure is replayed up to three times here, so a Path must add the same geometry each
    // time it runs.
    if (withShadow)
        shadow(path);
    fillLit(path, color);
    // An outline of 0 or less skips the stroke.
    if (outline > 0)
        stroke(path, color.darker(0.35), outline);
}

void Painter::gloss(double cx, double cy, double rx, double ry, double alpha)
{
    cairo_save(m_cr);
    cairo_translate(m_cr, cx, cy);
    cairo_scale(m_cr, rx, ry);
    // In the scaled unit space the radial gradient turns into an rx by ry ellipse, white fading
    // from alpha at the centre to 0 at the rim.
    cairo_pattern_t* glow = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(m_cr, glow);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(m_cr);
    cairo_pattern_destroy(glow);
    cairo_restore(m_cr);
}

void Painter::saved(std::function<void()> const& draw)
{
    cairo_save(m_cr);
    // Whatever draw changes in the transform, clip or source is undone by the restore.
    draw();
    cairo_restore(m_cr);
}

void addStar(cairo_t* cr, double cx, double cy, double r, double inner, double turn)
{
    for (int i = 0; i < 10; ++i) {
        // With turn 0 the first point is at −π/2, which is straight up because y grows downward.
        // Each step is 36 degrees, and odd steps use the inner radius.
        double angle = turn - M_PI / 2 + i * M_PI / 5;
        double radius = i % 2 ? r * inner : r;
        double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void addHeart(cairo_t* cr, double cx, double cy, double r)
{
    // Starts at the bottom point and draws two mirrored Béziers that meet at the dip 0.45·r above
    // the centre.
    cairo_move_to(cr, cx, cy + r);
    cairo_curve_to(cr, cx - r * 1.6, cy - r * 0.1, cx - r * 0.7, cy - r * 1.3, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.7, cy - r * 1.3, cx + r * 1.6, cy - r * 0.1, cx, cy + r);
    cairo_close_path(cr);
}

} // namespace assetgen
