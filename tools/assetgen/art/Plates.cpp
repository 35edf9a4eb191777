// The nine plates a guest eats from, seen from above. They come in the same three groups of three as
// the table cloths (checks, dots, little pictures), so that the plates offered after a cloth match
// it: design i + 3·group sits on cloth group `group`. A plate is a white disc with a coloured,
// patterned rim and a cream well; the well is large enough for a cookie to lie in.
//
// Sizes: 210 points on the table (a place mat puts its plate 163 points from its cup, so the rim
// stays clear of the saucer), 180 in the tray (three columns about 207 points apart), 236 while the
// child holds it. Each picture is centred on the plate, since items are placed by their centre.
// The place mat's plate outline "markering_tallrik.png" has the table plate's size and shape.

#include "Families.h"
#include "art/Painter.h"

#include <array>
#include <cmath>

namespace assetgen {
namespace {

enum class Rim { Checks, Dots, Stars, Flowers, Hearts };

struct Plate {
    char const* stem; // also the analytics tag
    Rim rim;
    Color ground; // the rim's ground
    Color ink; // the rim's pattern
};

std::array<Plate, 9> const plates{{
    {"plate_checks_red", Rim::Checks, palette::white, palette::red},
    {"plate_checks_blue", Rim::Checks, palette::white, palette::blue},
    {"plate_checks_green", Rim::Checks, palette::white, palette::green},
    {"plate_dots_pink", Rim::Dots, palette::pink, palette::white},
    {"plate_dots_yellow", Rim::Dots, palette::teal, palette::yellow},
    {"plate_dots_purple", Rim::Dots, palette::purple, palette::cream},
    {"plate_stars_blue", Rim::Stars, palette::blue, palette::yellow},
    {"plate_flowers_yellow", Rim::Flowers, palette::yellow, palette::orange},
    {"plate_hearts_pink", Rim::Hearts, palette::white, palette::red},
}};

double const kTableSize = 210;
double const kMenuSize = 180;
double const kLiftedSize = 236;
double const kMargin = 10; // room for the outline and the shadow on every side



// The rim's pattern, drawn into the ring between `inner` and `outer` around (c, c).
void drawRimPattern(Painter& p, Plate const& plate, double c, double inner, double outer)
{
    cairo_t* cr = p.cr();
    double mid = (inner + outer) / 2, band = outer - inner;
    switch (plate.rim) {
    case Rim::Checks: {
        // Gingham: translucent stripes both ways, darker where they cross.
        double step = band / 2.2;
        for (double x = c - outer; x < c + outer; x += 2 * step)
            p.fill([=](cairo_t* k) { cairo_rectangle(k, x, c - outer, step, 2 * outer); }, plate.ink.withAlpha(0.45));
        for (double y = c - outer; y < c + outer; y += 2 * step)
            p.fill([=](cairo_t* k) { cairo_rectangle(k, c - outer, y, 2 * outer, step); }, plate.ink.withAlpha(0.45));
        break;
    }
    case Rim::Dots:
        for (int i = 0; i < 14; ++i) {
            double angle = i * 2 * M_PI / 14;
            p.fill(Painter::circle(c + mid * std::cos(angle), c + mid * std::sin(angle), band * 0.2), plate.ink);
        }
        break;
    case Rim::Stars:
        for (int i = 0; i < 9; ++i) {
            double angle = i * 2 * M_PI / 9;
            double x = c + mid * std::cos(angle), y = c + mid * std::sin(angle);
            p.fill([=](cairo_t* k) { addStar(k, x, y, band * 0.36, 0.45, angle + M_PI / 2); }, plate.ink);
        }
        break;
    case Rim::Flowers:
        for (int i = 0; i < 8; ++i) {
            double angle = i * 2 * M_PI / 8;
            double x = c + mid * std::cos(angle), y = c + mid * std::sin(angle);
            for (int petal = 0; petal < 5; ++petal) {
                double a = angle + petal * 2 * M_PI / 5;
                p.fill(Painter::circle(x + band * 0.15 * std::cos(a), y + band * 0.15 * std::sin(a), band * 0.13), plate.ink);
            }
            p.fill(Painter::circle(x, y, band * 0.09), palette::white);
        }
        break;
    case Rim::Hearts:
        for (int i = 0; i < 9; ++i) {
            double angle = i * 2 * M_PI / 9;
            double x = c + mid * std::cos(angle), y = c + mid * std::sin(angle);
            p.saved([&] {
                cairo_translate(cr, x, y);
                cairo_rotate(cr, angle + M_PI / 2);
                p.fill([=](cairo_t* k) { addHeart(k, 0, 0, band * 0.27); }, plate.ink);
            });
        }
        break;
    }
}

// The plate centred in the picture, with its radius chosen so that it fits with the margin.
void drawPlate(Painter& p, Plate const& plate, double shadowOffset)
{
    double c = p.width() / 2;
    double radius = c - kMargin;
    double inner = radius * 0.7;
    auto disc = Painter::circle(c, c, radius);
    p.shadow(disc, shadowOffset, shadowOffset + 2, shadowOffset > 4 ? 0.22 : 0.28);
    p.fillLit(disc, plate.ground);
    p.saved([&] {
        cairo_new_path(p.cr());
        cairo_arc(p.cr(), c, c, radius, 0, 2 * M_PI);
        cairo_new_sub_path(p.cr());
        cairo_arc_negative(p.cr(), c, c, inner, 2 * M_PI, 0);
        cairo_clip(p.cr());
        drawRimPattern(p, plate, c, inner, radius);
    });
    // The well: cream, a shade darker at its top-left where the rim shades it.
    p.fillLit(Painter::circle(c, c, inner), palette::cream);
    cairo_pattern_t* shade = cairo_pattern_create_radial(c + inner * 0.12, c + inner * 0.12, inner * 0.75, c, c, inner);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0.4, 0.25, 0.1, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.4, 0.25, 0.1, 0.18);
    cairo_set_source(p.cr(), shade);
    cairo_arc(p.cr(), c, c, inner, 0, 2 * M_PI);
    cairo_fill(p.cr());
    cairo_pattern_destroy(shade);
    p.stroke(Painter::circle(c, c, inner), palette::ink.withAlpha(0.18), 1.5);
    p.stroke(disc, plate.ground.darker(0.4), 2.5);
    p.gloss(c - radius * 0.45, c - radius * 0.5, radius * 0.3, radius * 0.16, 0.6);
}

// The place mat's hint: where the plate goes, as a dashed outline with a faint fill.
void drawPlateHint(Painter& p)
{
    double c = p.width() / 2;
    double radius = c - kMargin;
    p.fill(Painter::circle(c, c, radius), palette::white.withAlpha(0.35));
    p.saved([&] {
        double dashes[] = {14, 9};
        cairo_set_dash(p.cr(), dashes, 2, 0);
        p.stroke(Painter::circle(c, c, radius - 2), palette::white.withAlpha(0.95), 5);
        p.stroke(Painter::circle(c, c, radius * 0.7), palette::white.withAlpha(0.7), 3);
    });
}

void platesFamily(ArtSet& art)
{
    for (std::size_t design = 0; design < plates.size(); ++design) {
        Plate const& plate = plates[design];
        std::string stem = plate.stem;
        art.add(stem + "_menu.png", kMenuSize, kMenuSize, [plate](Painter& p) { drawPlate(p, plate, 3); });
        art.add(stem + "_table.png", kTableSize, kTableSize, [plate](Painter& p) { drawPlate(p, plate, 3); });
        art.add(stem + "_lifted.png", kLiftedSize, kLiftedSize, [plate](Painter& p) { drawPlate(p, plate, 8); });
        art.catalogue().setListItem("plates.menu", design, stem + "_menu.png");
        art.catalogue().setListItem("plates.table", design, stem + "_table.png");
        art.catalogue().setListItem("plates.lifted", design, stem + "_lifted.png");
        art.catalogue().setListItem("plates.statistics", design, stem);
    }
    art.add("markering_tallrik.png", kTableSize, kTableSize, drawPlateHint);
}

RegisterArtFamily const family("plates", platesFamily);

} // namespace
} // namespace assetgen
