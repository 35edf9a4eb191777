// The year-of-birth gate's pictures, in the kit's own bundle: the card's three background tiles (a
// calm teal header and footer around a soft cream body, each repeated across the card's width), the
// close mark in the header and the arrow on the green enter button. Grown-ups read this card, so it
// is quieter than the child's pictures: flat colours, no shadows (the tiles must join seamlessly).

#include "Families.h"
#include "art/Painter.h"

namespace assetgen {
namespace {

constexpr char const* kBundle = "KeluBrimble.bundle/";

constexpr Color kHeader = Color::rgb(0x1fa89b);
constexpr Color kFooter = Color::rgb(0x178a7f);
constexpr Color kBody = Color::rgb(0xfbf8ef);

void verticalBand(Painter& p, Color top, Color bottom)
{
    cairo_t* cr = p.cr();
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, p.height());
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, 0, 0, p.width(), p.height());
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

// The header: lighter at the top, with a thin light seam along its bottom edge.
void headerTile(Painter& p)
{
    verticalBand(p, kHeader.lighter(0.15), kHeader);
    p.fill(Painter::roundedRect(0, p.height() - 2, p.width(), 2, 0), kHeader.lighter(0.45));
}

// The body: cream with a faint dot every tile, so the card does not look like a blank form.
void mainTile(Painter& p)
{
    p.fill(Painter::roundedRect(0, 0, p.width(), p.height(), 0), kBody);
    p.fill(Painter::circle(p.width() / 2, p.height() / 2, 1.2), kHeader.withAlpha(0.08));
}

void footerTile(Painter& p)
{
    verticalBand(p, kFooter, kFooter.darker(0.15));
}

// A white ring with a cross, readable on the teal header.
void closeMark(Painter& p)
{
    double c = p.width() / 2, r = p.width() / 2 - 2;
    p.fill(Painter::circle(c, c, r), palette::white.withAlpha(0.25));
    p.stroke(Painter::circle(c, c, r), palette::white, 2);
    double arm = r * 0.42;
    p.stroke([&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, c - arm, c - arm);
        cairo_line_to(cr, c + arm, c + arm);
        cairo_move_to(cr, c + arm, c - arm);
        cairo_line_to(cr, c - arm, c + arm);
    }, palette::white, 2.5);
}

// A bold white arrow pointing right: "go on".
void enterArrow(Painter& p)
{
    double w = p.width(), h = p.height();
    p.fill([&](cairo_t* cr) {
        cairo_move_to(cr, 2, h * 0.38);
        cairo_line_to(cr, w * 0.55, h * 0.38);
        cairo_line_to(cr, w * 0.55, 2);
        cairo_line_to(cr, w - 2, h / 2);
        cairo_line_to(cr, w * 0.55, h - 2);
        cairo_line_to(cr, w * 0.55, h * 0.62);
        cairo_line_to(cr, 2, h * 0.62);
        cairo_close_path(cr);
    }, palette::white);
}

void parentalLockArt(ArtSet& art)
{
    std::string const bundle = kBundle;
    art.addForEveryScreen(bundle + "header_tile.png", 16, 60, headerTile);
    art.addForEveryScreen(bundle + "main_tile.png", 16, 16, mainTile);
    art.addForEveryScreen(bundle + "footer_tile.png", 16, 20, footerTile);
    art.addForEveryScreen(bundle + "close_button_parental.png", 30, 30, closeMark);
    art.addForEveryScreen(bundle + "arrow.png", 36, 28, enterArrow);
}

RegisterArtFamily const family("parentalLock", parentalLockArt);

} // namespace
} // namespace assetgen
