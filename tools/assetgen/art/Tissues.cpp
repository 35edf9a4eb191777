// The tissues a child pulls from the dispenser: a clean white tissue with soft folds, and the dirt
// laid over it as it wipes - grey smudges at first, then the brown of tea or the yellow of lemonade.
// The dirt pictures are the tissue's size and stay inside its outline, so that at any opacity they
// read as stains on the cloth. The dispenser on the table is the blue tissue box (TissueBox.h), drawn
// at the size the scene gives it.

#include "Families.h"
#include "art/Painter.h"
#include "art/TissueBox.h"

#include <array>
#include <cmath>

namespace assetgen {
namespace {

constexpr double kTissueWidth = 100;
constexpr double kTissueHeight = 84;

// The tissue's outline: a square of soft paper with gently wavy edges.
void addTissueOutline(cairo_t* cr, double w, double h)
{
    double const m = 6;
    cairo_move_to(cr, m + 4, m + 2);
    cairo_curve_to(cr, w * 0.35, m - 3, w * 0.6, m + 5, w - m - 4, m);
    cairo_curve_to(cr, w - m + 3, h * 0.35, w - m - 4, h * 0.6, w - m, h - m - 3);
    cairo_curve_to(cr, w * 0.62, h - m + 3, w * 0.38, h - m - 4, m + 2, h - m);
    cairo_curve_to(cr, m - 3, h * 0.62, m + 4, h * 0.38, m + 4, m + 2);
    cairo_close_path(cr);
}

void drawCleanTissue(Painter& p)
{
    double w = p.width(), h = p.height();
    auto outline = [=](cairo_t* k) { addTissueOutline(k, w, h); };
    p.shape(outline, palette::white, 1.8);
    // Folds: two soft creases and a quilted dot pattern near the edge.
    auto crease = [=](double x0, double y0, double x1, double y1) {
        return [=](cairo_t* k) {
            cairo_move_to(k, x0, y0);
            cairo_curve_to(k, (x0 + x1) / 2 + 4, (y0 + y1) / 2 - 3, (x0 + x1) / 2 - 4, (y0 + y1) / 2 + 3, x1, y1);
        };
    };
    p.stroke(crease(w * 0.2, h * 0.5, w * 0.82, h * 0.46), palette::ink.withAlpha(0.12), 1.5);
    p.stroke(crease(w * 0.5, h * 0.16, w * 0.52, h * 0.84), palette::ink.withAlpha(0.1), 1.5);
    for (int i = 0; i < 8; ++i) {
        double t = (i + 0.5) / 8;
        p.fill(Painter::circle(w * (0.16 + 0.68 * t), h * 0.16, 1.4), palette::blue.withAlpha(0.25));
        p.fill(Painter::circle(w * (0.16 + 0.68 * t), h * 0.84, 1.4), palette::blue.withAlpha(0.25));
    }
}

// Stains inside the tissue's outline: a few round blots of `color`, denser towards the middle.
void drawStains(Painter& p, Color color)
{
    double w = p.width(), h = p.height();
    struct Blot {
        double x, y, r;
    };
    std::array<Blot, 6> const blots{{
        {0.42, 0.45, 0.2}, {0.62, 0.56, 0.16}, {0.3, 0.66, 0.11}, {0.7, 0.3, 0.1}, {0.5, 0.72, 0.09}, {0.26, 0.3, 0.08},
    }};
    p.saved([&] {
        addTissueOutline(p.cr(), w, h);
        cairo_clip(p.cr());
        for (auto const& blot : blots) {
            double cx = w * blot.x, cy = h * blot.y, r = w * blot.r;
            cairo_pattern_t* soft = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
            cairo_pattern_add_color_stop_rgba(soft, 0, color.r, color.g, color.b, color.a);
            cairo_pattern_add_color_stop_rgba(soft, 0.7, color.r, color.g, color.b, color.a * 0.8);
            cairo_pattern_add_color_stop_rgba(soft, 1, color.r, color.g, color.b, 0);
            cairo_set_source(p.cr(), soft);
            cairo_arc(p.cr(), cx, cy, r, 0, 2 * M_PI);
            cairo_fill(p.cr());
            cairo_pattern_destroy(soft);
        }
    });
}

} // namespace

void drawTissueBox(Painter& p)
{
    double w = p.width(), h = p.height();
    double u = w / 120; // line widths and dots follow the size
    auto front = Painter::roundedRect(w * 0.08, h * 0.42, w * 0.84, h * 0.5, 10 * u);
    auto top = Painter::roundedRect(w * 0.08, h * 0.3, w * 0.84, h * 0.22, 10 * u);
    p.shadow(front, 3 * u, 4 * u, 0.3);
    p.shape(front, palette::blue, 2.5 * u, false);
    // Friendly dots along the front.
    Color const dots[] = {palette::white.withAlpha(0.85), palette::yellow, palette::pink, palette::yellow, palette::white.withAlpha(0.85)};
    for (int i = 0; i < 5; ++i)
        p.fill(Painter::circle(w * (0.2 + 0.15 * i), h * (0.7 + (i % 2) * 0.06), 5 * u), dots[i]);
    p.shape(top, palette::blue.lighter(0.3), 2.5 * u, false);
    p.fill(Painter::roundedRect(w * 0.26, h * 0.37, w * 0.48, h * 0.08, 4 * u), palette::blue.darker(0.45));
    // The tissue, standing up out of the slot in a soft fold.
    auto tissue = [=](cairo_t* k) {
        cairo_move_to(k, w * 0.32, h * 0.42);
        cairo_curve_to(k, w * 0.26, h * 0.2, w * 0.4, h * 0.02, w * 0.5, h * 0.07);
        cairo_curve_to(k, w * 0.6, h * 0.12, w * 0.76, h * 0.04, w * 0.68, h * 0.42);
        cairo_close_path(k);
    };
    p.shape(tissue, palette::white, 1.8 * u, false);
    p.stroke([=](cairo_t* k) {
        cairo_move_to(k, w * 0.5, h * 0.1);
        cairo_curve_to(k, w * 0.46, h * 0.2, w * 0.53, h * 0.3, w * 0.5, h * 0.4);
    }, palette::ink.withAlpha(0.2), 1.4 * u);
}

namespace {

void tissues(ArtSet& art)
{
    art.add("servett_ren.png", kTissueWidth, kTissueHeight, drawCleanTissue);
    art.add("servett_smutsig.png", kTissueWidth, kTissueHeight, [](Painter& p) { drawStains(p, Color::rgb(0x8a7f74, 0.75)); });
    art.add("servett_te.png", kTissueWidth, kTissueHeight, [](Painter& p) { drawStains(p, palette::tea.withAlpha(0.85)); });
    art.add("servett_saft.png", kTissueWidth, kTissueHeight, [](Painter& p) { drawStains(p, palette::orange.withAlpha(0.85)); });
    art.add("servetthallare.png", 120, 96, drawTissueBox);
}

RegisterArtFamily const family("tissues", tissues);

} // namespace
} // namespace assetgen
