// The three candles of the table: a brass holder with a white candle, seen from above, in two frames
// whose warm sheen flickers, and a flame in five frames that sway and breathe. The holder and the
// flame are both centred on the candle's point on the table.

#include "Families.h"
#include "art/Painter.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace assetgen {
namespace {

void drawHolder(Painter& p, int frame)
{
    double c = p.width() / 2;
    p.shape(Painter::circle(c, c, 30), palette::yellow.darker(0.1), 2);
    p.fill(Painter::circle(c, c, 21), palette::orange.withAlpha(0.35));
    p.stroke(Painter::circle(c, c, 21), palette::brown.withAlpha(0.5), 1.5);
    p.gloss(c - 12, c - 14, 10, 6, 0.6);
    // The candle's top with its wick.
    p.shape(Painter::circle(c, c, 12), palette::cream, 1.5, false);
    p.fill(Painter::circle(c, c, 2), palette::ink);
    // The flame's light on the brass: a little brighter in the second frame.
    cairo_pattern_t* warm = cairo_pattern_create_radial(c, c, 4, c, c, 32);
    double strength = frame == 0 ? 0.22 : 0.32;
    cairo_pattern_add_color_stop_rgba(warm, 0, 1, 0.9, 0.5, strength);
    cairo_pattern_add_color_stop_rgba(warm, 1, 1, 0.8, 0.3, 0);
    cairo_set_source(p.cr(), warm);
    cairo_arc(p.cr(), c, c, 32, 0, 2 * M_PI);
    cairo_fill(p.cr());
    cairo_pattern_destroy(warm);
}

void drawFlame(Painter& p, int frame)
{
    std::array<double, 5> const sway{0, 1.8, 0.6, -1.6, -0.6};
    std::array<double, 5> const breath{1.0, 1.06, 0.97, 1.04, 0.99};
    double c = p.width() / 2;
    double s = breath[std::size_t(frame)];
    double tipX = c + sway[std::size_t(frame)];

    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 2, c, c, 28 * s);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.6, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.4, 0);
    cairo_set_source(p.cr(), glow);
    cairo_arc(p.cr(), c, c, 28 * s, 0, 2 * M_PI);
    cairo_fill(p.cr());
    cairo_pattern_destroy(glow);

    auto teardrop = [=](double size) {
        return [=](cairo_t* cr) {
            double bottom = c + 5 * size, top = c - 17 * size;
            cairo_move_to(cr, tipX, top);
            cairo_curve_to(cr, tipX + 3 * size, c - 8 * size, c + 8 * size, c - 2 * size, c + 7 * size, c + 1 * size);
            cairo_curve_to(cr, c + 6 * size, bottom + 1, c - 6 * size, bottom + 1, c - 7 * size, c + 1 * size);
            cairo_curve_to(cr, c - 8 * size, c - 2 * size, tipX - 3 * size, c - 8 * size, tipX, top);
            cairo_close_path(cr);
        };
    };
    p.fillLit(teardrop(s * 1.4), palette::orange);
    p.fill(teardrop(s * 0.87), palette::yellow);
    p.fill(teardrop(s * 0.42), palette::white.withAlpha(0.9));
}

void candles(ArtSet& art)
{
    for (int frame = 0; frame < 2; ++frame)
        art.add("ljusstake" + std::to_string(frame) + ".png", 70, 70, [frame](Painter& p) { drawHolder(p, frame); });
    for (int frame = 0; frame < 5; ++frame) {
        char name[40];
        std::snprintf(name, sizeof name, "animation_ljus_vitt%04d.png", frame);
        art.add(name, 60, 60, [frame](Painter& p) { drawFlame(p, frame); });
    }
}

RegisterArtFamily const family("candles", candles);

} // namespace
} // namespace assetgen
