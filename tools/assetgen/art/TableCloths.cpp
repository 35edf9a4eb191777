// The nine table cloths, in three groups of three (checks, dots, little pictures); the plates of
// each group match it. Each design has a tile that the laid cloth repeats across the table, a
// folded cloth for the tray and a larger one for when the child lifts it, and an analytics tag.

#include "Families.h"
#include "art/Painter.h"

#include <array>
#include <cmath>

namespace assetgen {
namespace {

double const kTile = 64; // one repeat of a pattern, in points

enum class Motif { Checks, Dots, Stars, Flowers, Hearts };

struct Cloth {
    char const* stem;
    char const* tag;
    Motif motif;
    Color ground;
    Color ink;
};

std::array<Cloth, 9> const cloths{{
    {"cloth_checks_red", "Red Checks", Motif::Checks, palette::white, palette::red},
    {"cloth_checks_blue", "Blue Checks", Motif::Checks, palette::white, palette::blue},
    {"cloth_checks_green", "Green Checks", Motif::Checks, palette::white, palette::green},
    {"cloth_dots_pink", "Pink Dots", Motif::Dots, palette::pink.lighter(0.55), palette::pink},
    {"cloth_dots_yellow", "Yellow Dots", Motif::Dots, palette::teal.lighter(0.2), palette::yellow},
    {"cloth_dots_purple", "Purple Dots", Motif::Dots, palette::cream, palette::purple},
    {"cloth_stars_blue", "Blue Stars", Motif::Stars, palette::blue.lighter(0.2), palette::yellow},
    {"cloth_flowers_yellow", "Yellow Flowers", Motif::Flowers, palette::yellow.lighter(0.45), palette::orange},
    {"cloth_hearts_pink", "Pink Hearts", Motif::Hearts, palette::cream, palette::red},
}};



// One repeat of the cloth's pattern at (0, 0), kTile points square.
void drawTile(Painter& p, Cloth const& cloth)
{
    cairo_t* cr = p.cr();
    p.fill(Painter::roundedRect(0, 0, kTile, kTile, 0), cloth.ground);
    double const half = kTile / 2;
    switch (cloth.motif) {
    case Motif::Checks:
        p.fill([&](cairo_t* c) { cairo_rectangle(c, 0, 0, kTile, half); }, cloth.ink.withAlpha(0.45));
        p.fill([&](cairo_t* c) { cairo_rectangle(c, 0, 0, half, kTile); }, cloth.ink.withAlpha(0.45));
        break;
    case Motif::Dots:
        for (auto [x, y] : {std::pair{16.0, 16.0}, std::pair{48.0, 48.0}})
            p.fill(Painter::circle(x, y, 9), cloth.ink);
        break;
    case Motif::Stars:
        for (auto [x, y] : {std::pair{16.0, 16.0}, std::pair{48.0, 48.0}})
            p.fill([x, y](cairo_t* c) { addStar(c, x, y, 11); }, cloth.ink);
        break;
    case Motif::Flowers:
        for (auto [x, y] : {std::pair{16.0, 16.0}, std::pair{48.0, 48.0}}) {
            for (int petal = 0; petal < 5; ++petal) {
                double angle = petal * 2 * M_PI / 5;
                p.fill(Painter::circle(x + 6 * std::cos(angle), y + 6 * std::sin(angle), 5), cloth.ink);
            }
            p.fill(Painter::circle(x, y, 4), palette::white);
        }
        break;
    case Motif::Hearts:
        for (auto [x, y] : {std::pair{16.0, 16.0}, std::pair{48.0, 48.0}})
            p.fill([x, y](cairo_t* c) { addHeart(c, x, y, 9); }, cloth.ink);
        break;
    }
    (void)cr;
}

// The pattern repeated over the picture, `scale` times its size. The tile is recorded once and
// repeated by cairo, so that no seam shows where two repeats meet.
void fillWithPattern(Painter& p, Cloth const& cloth, double scale)
{
    cairo_rectangle_t extents{0, 0, kTile, kTile};
    cairo_surface_t* tile = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    cairo_t* tileContext = cairo_create(tile);
    Painter tilePainter(tileContext, kTile, kTile);
    drawTile(tilePainter, cloth);
    cairo_destroy(tileContext);

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, 1 / scale, 1 / scale);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(p.cr(), pattern);
    cairo_paint(p.cr());
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

// A cloth folded into a soft square, as it lies in the tray or hangs from a child's hand.
void drawFolded(Painter& p, Cloth const& cloth, double shadowOffset)
{
    double const margin = 10;
    double w = p.width() - 2 * margin, h = p.height() - 2 * margin;
    auto outline = Painter::roundedRect(margin, margin, w, h, 14);
    p.shadow(outline, shadowOffset, shadowOffset + 1, 0.3);
    p.saved([&] {
        cairo_new_path(p.cr());
        outline(p.cr());
        cairo_clip(p.cr());
        fillWithPattern(p, cloth, 0.55);
        // The fold: the lower half lies a little in shade, under a soft crease.
        p.fill([&](cairo_t* c) { cairo_rectangle(c, 0, margin + h * 0.55, p.width(), p.height()); }, palette::ink.withAlpha(0.12));
        p.gloss(margin + w * 0.3, margin + h * 0.25, w * 0.35, h * 0.18, 0.35);
    });
    p.stroke([&](cairo_t* c) { cairo_move_to(c, margin + 4, margin + h * 0.55); cairo_line_to(c, margin + w - 4, margin + h * 0.55); },
        cloth.ink.darker(0.3).withAlpha(0.5), 1.5);
    p.stroke(outline, cloth.ink.darker(0.35), 2.5);
}

void tableCloths(ArtSet& art)
{
    for (std::size_t design = 0; design < cloths.size(); ++design) {
        Cloth const& cloth = cloths[design];
        std::string stem = cloth.stem;
        art.add(stem + "_tile.png", kTile * 2, kTile * 2, [cloth](Painter& p) { fillWithPattern(p, cloth, 1); });
        art.add(stem + "_menu.png", 150, 112, [cloth](Painter& p) { drawFolded(p, cloth, 3); });
        art.add(stem + "_lifted.png", 170, 128, [cloth](Painter& p) { drawFolded(p, cloth, 7); });
        art.catalogue().setListItem("tableCloths.table", design, stem + "_tile.png");
        art.catalogue().setListItem("tableCloths.menu", design, stem + "_menu.png");
        art.catalogue().setListItem("tableCloths.lifted", design, stem + "_lifted.png");
        art.catalogue().setListItem("tableCloths.statistics", design, cloth.tag);
    }
}

RegisterArtFamily const family("tableCloths", tableCloths);

} // namespace
} // namespace assetgen
