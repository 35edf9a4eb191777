// The radio in the corner of the table and its two channel lamps. The lamps are separate pictures
// that the radio shows centred at (115, 83) and (150, 87) of its own picture, so the body has a
// round socket at each of those points.

#include "Families.h"
#include "art/Painter.h"

#include <cmath>

namespace assetgen {
namespace {

double const kLampSize = 26;

void drawRadio(Painter& p)
{
    cairo_t* cr = p.cr();
    // Antenna, behind the body.
    p.stroke([](cairo_t* c) { cairo_move_to(c, 150, 34); cairo_line_to(c, 172, 6); }, palette::ink.lighter(0.3), 3);
    p.shape(Painter::circle(172, 7, 5), palette::red, 1.5);

    auto body = Painter::roundedRect(8, 30, 176, 86, 22);
    p.shape(body, palette::orange, 2.5);
    p.gloss(50, 44, 40, 10, 0.45);

    // Speaker grille: a soft round panel with rows of holes.
    p.shape(Painter::circle(52, 74, 30), palette::cream, 2, false);
    for (int row = -2; row <= 2; ++row) {
        for (int column = -2; column <= 2; ++column) {
            double x = 52 + column * 10.0, y = 74 + row * 10.0;
            if (std::hypot(x - 52, y - 74) <= 24)
                p.fill(Painter::circle(x, y, 3), palette::brown.darker(0.2));
        }
    }

    // Tuning window with its scale and needle.
    p.shape(Painter::roundedRect(96, 42, 76, 24, 8), palette::yellow.lighter(0.5), 2, false);
    for (int tick = 0; tick < 9; ++tick) {
        double x = 103 + tick * 7.8;
        p.stroke([x, tick](cairo_t* c) { cairo_move_to(c, x, 48); cairo_line_to(c, x, tick % 2 ? 53 : 57); }, palette::ink, 1.2);
    }
    p.stroke([](cairo_t* c) { cairo_move_to(c, 128, 45); cairo_line_to(c, 128, 63); }, palette::red, 2.5);

    // Sockets of the two lamps and two friendly knobs.
    for (auto [x, y] : {std::pair{115.0, 83.0}, std::pair{150.0, 87.0}})
        p.fill(Painter::circle(x, y, kLampSize / 2 - 1), palette::ink.withAlpha(0.6));
    p.shape(Painter::circle(104, 104, 6), palette::yellow, 1.5, false);
    p.shape(Painter::circle(166, 104, 6), palette::yellow, 1.5, false);
    (void)cr;
}

void drawLamp(Painter& p, Color glass, bool lit)
{
    double c = kLampSize / 2;
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 2, c, c, c);
        cairo_pattern_add_color_stop_rgba(glow, 0, glass.r, glass.g, glass.b, 0.9);
        cairo_pattern_add_color_stop_rgba(glow, 1, glass.r, glass.g, glass.b, 0);
        cairo_set_source(p.cr(), glow);
        cairo_arc(p.cr(), c, c, c, 0, 2 * M_PI);
        cairo_fill(p.cr());
        cairo_pattern_destroy(glow);
        p.fillLit(Painter::circle(c, c, 8), glass.lighter(0.35));
        p.stroke(Painter::circle(c, c, 8), glass.darker(0.2), 1.5);
        p.gloss(c - 3, c - 3, 3.5, 2.5, 0.9);
    } else {
        p.fillLit(Painter::circle(c, c, 8), glass.darker(0.55));
        p.stroke(Painter::circle(c, c, 8), glass.darker(0.75), 1.5);
        p.gloss(c - 3, c - 3, 3, 2, 0.35);
    }
}

void radio(ArtSet& art)
{
    art.add("radio.png", 192, 124, drawRadio);
    struct Lamp {
        int channel;
        Color glass;
    };
    for (auto lamp : {Lamp{1, palette::green}, Lamp{2, palette::yellow}}) {
        auto stem = "light" + std::to_string(lamp.channel);
        art.add(stem + ".png", kLampSize, kLampSize, [lamp](Painter& p) { drawLamp(p, lamp.glass, false); });
        art.add(stem + "lit.png", kLampSize, kLampSize, [lamp](Painter& p) { drawLamp(p, lamp.glass, true); });
    }
}

RegisterArtFamily const family("radio", radio);

} // namespace
} // namespace assetgen
