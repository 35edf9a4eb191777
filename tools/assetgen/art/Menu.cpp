// The main menu's pictures: a sunny background with the party table, the big round play button a
// child finds at once, and the small, quiet parents' button in a corner that leads to the grown-ups'
// page behind the year-of-birth gate.

#include "Families.h"
#include "art/Painter.h"
#include "art/SceneArt.h"

#include <cmath>

namespace assetgen {
namespace {

void sunburst(Painter& p, double cx, double cy, double reach, int rays, Color color)
{
    cairo_t* cr = p.cr();
    for (int ray = 0; ray < rays; ++ray) {
        double from = ray * 2 * M_PI / rays, to = from + M_PI / rays;
        p.fill([&](cairo_t* c) {
            cairo_move_to(c, cx, cy);
            cairo_line_to(c, cx + reach * std::cos(from), cy + reach * std::sin(from));
            cairo_line_to(c, cx + reach * std::cos(to), cy + reach * std::sin(to));
            cairo_close_path(c);
        }, color);
    }
    (void)cr;
}

// A cup seen from above, as decoration around the menu's table.
void cupFromAbove(Painter& p, double cx, double cy, double r, Color color, Color drink)
{
    p.shape(Painter::circle(cx, cy, r * 1.45), palette::white, 2);
    p.shape(Painter::circle(cx, cy, r), color, 2.5);
    p.fill(Painter::circle(cx, cy, r * 0.72), drink);
    p.shape(Painter::roundedRect(cx + r * 0.9, cy - r * 0.2, r * 0.6, r * 0.4, r * 0.2), color, 2, false);
    p.gloss(cx - r * 0.3, cy - r * 0.35, r * 0.3, r * 0.18, 0.5);
}

// The sunny field behind everything, its sunburst centred at (cx, cy).
void sunnyField(Painter& p, double cx, double cy)
{
    double w = p.width(), h = p.height();
    p.fill(Painter::roundedRect(0, 0, w, h, 0), palette::yellow.lighter(0.35));
    sunburst(p, cx, cy, h, 24, palette::yellow.lighter(0.1).withAlpha(0.7));
}

// The party table, a little smaller than in play, with three cups waiting for the guests; drawn on
// the tablet's canvas.
void partyTable(Painter& p)
{
    double w = p.width(), h = p.height();
    p.saved([&] {
        cairo_translate(p.cr(), w * 0.12, h * 0.2);
        Painter table(p.cr(), w * 0.76, h * 0.62);
        drawSceneTable(table);
    });
    cupFromAbove(p, w * 0.32, h * 0.36, 34, palette::red, palette::tea);
    cupFromAbove(p, w * 0.68, h * 0.36, 34, palette::blue, palette::lemonade);
    cupFromAbove(p, w * 0.5, h * 0.72, 34, palette::green, palette::tea);
}

// Bunting across the top: little flags in every colour of the palette, on a canvas as wide as the
// tablet's.
void bunting(Painter& p)
{
    double w = p.width();
    Color const flags[] = {palette::red, palette::orange, palette::yellow, palette::green, palette::teal, palette::blue, palette::purple, palette::pink};
    p.stroke([&](cairo_t* c) { cairo_move_to(c, 0, 40); cairo_curve_to(c, w * 0.3, 110, w * 0.7, 110, w, 40); }, palette::ink, 3);
    for (int i = 0; i < 12; ++i) {
        double t = (i + 0.5) / 12;
        double x = w * t;
        double y = 40 + 70 * 4 * t * (1 - t) * 0.75 + 6;
        p.shape([&](cairo_t* c) {
            cairo_move_to(c, x - 22, y - 6);
            cairo_line_to(c, x + 22, y - 6);
            cairo_line_to(c, x, y + 40);
            cairo_close_path(c);
        }, flags[i % 8], 2);
    }
}

void menuBackground(Painter& p)
{
    sunnyField(p, p.width() / 2, p.height() * 0.45);
    partyTable(p);
    bunting(p);
}

// A phone's screen is taller than the tablet's for its width. The app scales the menu's canvas by
// the width's factor both ways and centres it on the screen; this picture fills the whole screen
// around it: the table and cups at the same factor in the middle, the field and the bunting up to
// the edges, so nothing round is drawn oval.
void phoneMenuBackground(Painter& p)
{
    double const factor = p.width() / kSceneWidth;
    double const top = (p.height() - kSceneHeight * factor) / 2;
    sunnyField(p, p.width() / 2, top + kSceneHeight * factor * 0.45);
    p.saved([&] {
        cairo_translate(p.cr(), 0, top);
        cairo_scale(p.cr(), factor, factor);
        Painter canvas(p.cr(), kSceneWidth, kSceneHeight);
        partyTable(canvas);
    });
    p.saved([&] {
        cairo_scale(p.cr(), factor, factor);
        Painter canvas(p.cr(), kSceneWidth, kSceneHeight);
        bunting(canvas);
    });
}

void playButton(Painter& p)
{
    double cx = p.width() / 2, cy = p.height() / 2, r = p.width() / 2 - 12;
    p.shape(Painter::circle(cx, cy, r), palette::green, 5);
    p.stroke(Painter::circle(cx, cy, r - 12), palette::white.withAlpha(0.6), 5);
    p.shape([&](cairo_t* c) {
        cairo_move_to(c, cx - r * 0.3, cy - r * 0.45);
        cairo_line_to(c, cx + r * 0.5, cy);
        cairo_line_to(c, cx - r * 0.3, cy + r * 0.45);
        cairo_close_path(c);
    }, palette::white, 3, false);
    p.gloss(cx - r * 0.35, cy - r * 0.5, r * 0.4, r * 0.2, 0.45);
}

// A grown-up and a child, hand in hand, on a calm pill: clearly not the child's button.
void parentsButton(Painter& p)
{
    double w = p.width(), h = p.height();
    p.shape(Painter::roundedRect(4, 4, w - 10, h - 10, (h - 10) / 2), palette::teal.darker(0.1), 2.5);
    auto person = [&](double x, double headY, double scale) {
        p.fill(Painter::circle(x, headY, 6 * scale), palette::white);
        p.fill(Painter::roundedRect(x - 6 * scale, headY + 8 * scale, 12 * scale, 18 * scale, 5 * scale), palette::white);
    };
    person(w / 2 - 12, h / 2 - 14, 1.1);
    person(w / 2 + 14, h / 2 - 4, 0.75);
    p.stroke([&](cairo_t* c) { cairo_move_to(c, w / 2 - 5, h / 2 + 6); cairo_line_to(c, w / 2 + 8, h / 2 + 8); }, palette::white, 3);
}

void menuArt(ArtSet& art)
{
    art.addForEveryScreen("menu_background.png", kSceneWidth, kSceneHeight, menuBackground);
    art.addForEveryScreen("menu_background~phone.png", kPhoneScreenWidth, kPhoneScreenHeight, phoneMenuBackground);
    art.addForEveryScreen("menu_play.png", 240, 240, playButton);
    art.addForEveryScreen("menu_parents.png", 96, 60, parentsButton);
}

RegisterArtFamily const family("menu", menuArt);

} // namespace
} // namespace assetgen
