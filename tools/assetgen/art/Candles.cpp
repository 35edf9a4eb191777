// The three candles of the table: a brass holder with a white candle, seen from above, in two frames
// whose warm sheen flickers, and a big glowing flame in five frames that sway, breathe and brighten.
// The holder and the flame are both centred on the candle's point on the table.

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

// The flame is big enough for a child to notice from across the table, rising from the wick in the
// middle of the picture, with a soft warm glow around it. Frame by frame the tip sways, the flame
// breathes and the glow brightens and dims, so that the five frames flicker in turn.
void drawFlame(Painter& p, int frame)
{
    std::array<double, 5> const sway{0, 4, 1.5, -3.5, -1.5};
    std::array<double, 5> const breath{1.0, 1.07, 0.96, 1.04, 0.98};
    std::array<double, 5> const brightness{0.55, 0.68, 0.5, 0.62, 0.58};
    double c = p.width() / 2;
    double s = breath[std::size_t(frame)];
    double tipX = c + sway[std::size_t(frame)];

    // The glow: a wide warm halo, a little stronger around the flame itself.
    double glowRadius = (c - 2) * (0.9 + 0.1 * s);
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c - 10, 4, c, c - 6, glowRadius);
    double strength = brightness[std::size_t(frame)];
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.93, 0.55, strength);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, 1, 0.82, 0.35, strength * 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.75, 0.3, 0);
    cairo_set_source(p.cr(), glow);
    cairo_arc(p.cr(), c, c - 6, glowRadius, 0, 2 * M_PI);
    cairo_fill(p.cr());
    cairo_pattern_destroy(glow);

    auto teardrop = [=](double size) {
        return [=](cairo_t* cr) {
            double bottom = c + 5 * size, top = c - 17 * size;
            double tip = c + (tipX - c) * size / 3;
            cairo_move_to(cr, tip, top);
            cairo_curve_to(cr, tip + 3 * size, c - 8 * size, c + 8 * size, c - 2 * size, c + 7 * size, c + 1 * size);
            cairo_curve_to(cr, c + 6 * size, bottom + 1, c - 6 * size, bottom + 1, c - 7 * size, c + 1 * size);
            cairo_curve_to(cr, c - 8 * size, c - 2 * size, tip - 3 * size, c - 8 * size, tip, top);
            cairo_close_path(cr);
        };
    };
    double const k = 2.2 * s;
    p.fillLit(teardrop(k * 1.4), palette::red.lighter(0.15));
    p.fill(teardrop(k * 1.15), palette::orange);
    p.fill(teardrop(k * 0.8), palette::yellow);
    p.fill(teardrop(k * 0.4), palette::white.withAlpha(0.95));
}

void candles(ArtSet& art)
{
    for (int frame = 0; frame < 2; ++frame)
        art.add("ljusstake" + std::to_string(frame) + ".png", 70, 70, [frame](Painter& p) { drawHolder(p, frame); });
    for (int frame = 0; frame < 5; ++frame) {
        char name[40];
        std::snprintf(name, sizeof name, "animation_ljus_vitt%04d.png", frame);
        art.add(name, 160, 160, [frame](Painter& p) { drawFlame(p, frame); });
    }
}

RegisterArtFamily const family("candles", candles);

} // namespace
} // namespace assetgen
