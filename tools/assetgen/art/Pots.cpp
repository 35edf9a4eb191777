// The two pots the child pours with: a red polka-dot tea pot (design 0) and a glass jug of lemonade
// with a lemon slice (design 1), seen from above and a little from the front, spout to the left.
// A pot keeps its pour point (the spout's tip) at a fixed point of its own picture, (25, 54) for
// tea and (25, 52) for lemonade, whatever its mode, and its picture changes size about its centre,
// so every mode has the same size and the tip at that point:
//   table: standing; lifted: raised higher, with a longer shadow; pouring: tipped forward about the
//   spout's tip, with the drink running from it.
// The speech bubbles show the same pots small ("tekanna_mini.png", "saftkanna_mini.png") when a
// guest asks for a drink.

#include "Families.h"
#include "art/Painter.h"

#include <cmath>

namespace assetgen {
namespace {

double const kWidth = 200;
double const kHeight = 150;
double const kMiniWidth = 84;
double const kMiniHeight = 64;

enum class Pose { Table, Lifted, Pouring };

struct Pot {
    char const* stem; // also the analytics tag
    double spoutX, spoutY;
    bool tea;
};

Pot const teaPot{"pot_tea", 25, 54, true};
Pot const lemonadePot{"pot_lemonade", 25, 52, false};

void ring(Painter& p, double cx, double cy, double rx, double ry, double thickness, Color color)
{
    cairo_t* cr = p.cr();
    auto outer = Painter::ellipse(cx, cy, rx, ry);
    auto inner = Painter::ellipse(cx, cy, rx - thickness, ry - thickness);
    p.saved([&] {
        cairo_new_path(cr);
        outer(cr);
        inner(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        p.fillLit(outer, color);
    });
    p.stroke(outer, color.darker(0.4), 2);
    p.stroke(inner, color.darker(0.4), 1.5);
}

void drawTeaPot(Painter& p, double shadowOffset)
{
    Color body = palette::red;
    Color lid = palette::yellow;
    auto belly = Painter::ellipse(112, 90, 56, 50);
    auto spout = [](cairo_t* cr) {
        cairo_move_to(cr, 70, 106);
        cairo_curve_to(cr, 48, 100, 32, 78, 21, 59);
        cairo_line_to(cr, 29, 49);
        cairo_curve_to(cr, 40, 62, 54, 72, 74, 72);
        cairo_close_path(cr);
    };
    p.shadow([&](cairo_t* cr) { belly(cr); spout(cr); }, shadowOffset, shadowOffset + 2, shadowOffset > 4 ? 0.2 : 0.28);
    ring(p, 170, 84, 22, 26, 9, body);
    p.fillLit(spout, body);
    p.stroke(spout, body.darker(0.4), 2);
    p.fillLit(belly, body);
    p.saved([&] {
        cairo_new_path(p.cr());
        belly(p.cr());
        cairo_clip(p.cr());
        for (auto [x, y] : {std::pair{78.0, 92.0}, std::pair{96.0, 118.0}, std::pair{126.0, 124.0}, std::pair{150.0, 104.0},
                 std::pair{112.0, 98.0}, std::pair{140.0, 80.0}, std::pair{84.0, 70.0}})
            p.fill(Painter::circle(x, y, 5.5), palette::white);
    });
    p.stroke(belly, body.darker(0.4), 2.5);
    // Lid and knob.
    p.shape(Painter::ellipse(112, 60, 34, 15), lid, 2, false);
    p.shape(Painter::ellipse(112, 54, 9, 7), lid.darker(0.05), 2, false);
    p.gloss(109, 51, 4, 2.5, 0.8);
    p.gloss(84, 70, 18, 10, 0.45);
    // The spout's opening.
    p.fill(Painter::ellipse(25, 54, 5, 4), palette::tea.darker(0.3));
    p.stroke(Painter::ellipse(25, 54, 5, 4), body.darker(0.4), 1.5);
}

void drawLemonadeJug(Painter& p, double shadowOffset)
{
    Color glass = Color::rgb(0xe8f6ff);
    Color edge = Color::rgb(0x5a9bd5);
    auto belly = Painter::ellipse(108, 92, 54, 50);
    // The jug is drawn 12 points right of where it stands, so that its short lip reaches the tip.
    cairo_translate(p.cr(), -12, 0);
    auto lip = [](cairo_t* cr) {
        cairo_move_to(cr, 66, 42);
        cairo_curve_to(cr, 56, 44, 46, 48, 37, 52);
        cairo_curve_to(cr, 46, 56, 56, 58, 68, 58);
        cairo_close_path(cr);
    };
    p.shadow([&](cairo_t* cr) { belly(cr); lip(cr); }, shadowOffset, shadowOffset + 2, shadowOffset > 4 ? 0.18 : 0.24);
    ring(p, 166, 90, 20, 28, 9, glass.darker(0.08));
    p.fill(belly, glass.withAlpha(0.9));
    // The lemonade inside, up to a surface below the rim, with a lemon slice floating on it.
    p.saved([&] {
        cairo_new_path(p.cr());
        belly(p.cr());
        cairo_clip(p.cr());
        p.fillLit([](cairo_t* cr) {
            cairo_move_to(cr, 52, 74);
            cairo_line_to(cr, 164, 74);
            cairo_line_to(cr, 164, 150);
            cairo_line_to(cr, 52, 150);
            cairo_close_path(cr);
        }, palette::lemonade);
        p.fill(Painter::ellipse(108, 74, 52, 14), palette::lemonade.lighter(0.35));
        for (auto [x, y, r] : {std::tuple{80.0, 104.0, 3.0}, std::tuple{124.0, 118.0, 2.5}, std::tuple{96.0, 126.0, 2.0}, std::tuple{140.0, 96.0, 2.5}})
            p.fill(Painter::circle(x, y, r), palette::white.withAlpha(0.75));
    });
    p.shape(Painter::ellipse(124, 74, 13, 8), palette::yellow.lighter(0.2), 1.5, false);
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3;
        p.stroke([=](cairo_t* cr) { cairo_move_to(cr, 124, 74); cairo_line_to(cr, 124 + 10 * std::cos(a), 74 + 6 * std::sin(a)); }, palette::yellow.darker(0.2), 1);
    }
    p.stroke(belly, edge, 2.5);
    // The rim and the pouring lip.
    p.fill(lip, glass);
    p.stroke(lip, edge, 2);
    p.stroke(Painter::ellipse(108, 50, 46, 13), edge, 2.5);
    p.gloss(78, 70, 10, 26, 0.7);
    p.gloss(142, 112, 5, 12, 0.5);
}

// The drink running from the spout's tip (the cup lies under it).
void drawStream(Painter& p, Pot const& pot)
{
    Color drink = pot.tea ? palette::tea : palette::lemonade.darker(0.08);
    double x = pot.spoutX, y = pot.spoutY;
    auto stream = [=](cairo_t* cr) {
        cairo_move_to(cr, x - 5, y - 2);
        cairo_curve_to(cr, x - 7, y + 8, x - 5, y + 16, x - 1, y + 22);
        cairo_curve_to(cr, x + 4, y + 16, x + 6, y + 8, x + 5, y - 2);
        cairo_close_path(cr);
    };
    p.fillLit(stream, drink);
    p.stroke(stream, drink.darker(0.3), 1.2);
    for (auto [dx, dy, r] : {std::tuple{-9.0, 22.0, 2.4}, std::tuple{7.0, 24.0, 2.0}, std::tuple{-1.0, 28.0, 2.8}})
        p.fill(Painter::circle(x + dx, y + dy, r), drink);
    p.gloss(x - 1, y + 4, 1.5, 4, 0.8);
}

void drawPot(Painter& p, Pot const& pot, Pose pose)
{
    cairo_t* cr = p.cr();
    p.saved([&] {
        // Every pose turns or grows about the spout's tip, so the tip stays where the pot pours.
        cairo_translate(cr, pot.spoutX, pot.spoutY);
        if (pose == Pose::Lifted)
            cairo_scale(cr, 1.04, 1.04);
        if (pose == Pose::Pouring)
            cairo_rotate(cr, -0.28);
        cairo_translate(cr, -pot.spoutX, -pot.spoutY);
        double shadowOffset = pose == Pose::Table ? 3 : 9;
        if (pot.tea)
            drawTeaPot(p, shadowOffset);
        else
            drawLemonadeJug(p, shadowOffset);
    });
    if (pose == Pose::Pouring)
        drawStream(p, pot);
}

void drawMini(Painter& p, Pot const& pot)
{
    p.saved([&] {
        double scale = std::min(p.width() / kWidth, p.height() / kHeight);
        cairo_translate(p.cr(), (p.width() - kWidth * scale) / 2, (p.height() - kHeight * scale) / 2);
        cairo_scale(p.cr(), scale, scale);
        drawPot(p, pot, Pose::Table);
    });
}

void potsFamily(ArtSet& art)
{
    auto& catalogue = art.catalogue();
    std::size_t design = 0;
    for (Pot const& pot : {teaPot, lemonadePot}) {
        std::string stem = pot.stem;
        art.add(stem + "_table.png", kWidth, kHeight, [pot](Painter& p) { drawPot(p, pot, Pose::Table); });
        art.add(stem + "_lifted.png", kWidth, kHeight, [pot](Painter& p) { drawPot(p, pot, Pose::Lifted); });
        art.add(stem + "_pouring.png", kWidth, kHeight, [pot](Painter& p) { drawPot(p, pot, Pose::Pouring); });
        // A pot is made in menu mode and loads that list once before it is set on the table.
        catalogue.setListItem("pots.menu", design, stem + "_table.png");
        catalogue.setListItem("pots.table", design, stem + "_table.png");
        catalogue.setListItem("pots.lifted", design, stem + "_lifted.png");
        catalogue.setListItem("pots.pouring", design, stem + "_pouring.png");
        catalogue.setListItem("pots.statistics", design, stem);
        ++design;
    }
    art.add("tekanna_mini.png", kMiniWidth, kMiniHeight, [](Painter& p) { drawMini(p, teaPot); });
    art.add("saftkanna_mini.png", kMiniWidth, kMiniHeight, [](Painter& p) { drawMini(p, lemonadePot); });
}

RegisterArtFamily const family("pots", potsFamily);

} // namespace
} // namespace assetgen
