// The four cups, seen from above and a little from the front, so that the child looks into them:
// two tea cups on saucers (designs 0 and 1) and a mug and a beaker for lemonade (2 and 3), the
// order in which the tray offers them. Every cup design has, all of one size per mode:
//   menu / table / lifted: the cup itself, empty inside (liquid and front only show on the table);
//   liquidTea / liquidLemonade: the drink's surface, which the cup scales and lowers with its level;
//   fronts: the rim and outer wall with the opening cut out, laid over the drink, so that a drink
//     that sinks disappears behind the rim instead of spilling over the cup;
//   highlights: a glowing ring, 29 points wider than the table cup on every side;
//   tippedOver: the cup lying on its side with its mouth towards the lower left, where the spill
//     lies (the spill sits about 83 points left of and 86 below the cup's centre);
//   pourCircle: the centre of the opening and the radius within which a spout pours into it.
// Each cup is shallow enough that it stays inside its pictures, shadow included, in every mode.
// The opening of each design lies where the cup's level geometry puts the drink at level 1: at the
// picture's centre moved by (0, 0), (3, 5), (0, 3), (1, 3), with the drink picture scaled by 0.85,
// 1, 1 and 1.05 x 1. The drink pictures are sized so that, at that scale, they fill the opening.
// The spill list holds two tea puddles and then two lemonade puddles: the pouring loop picks index
// min(design, 1) for tea and max(design, 2) for lemonade. Design 0's pictures are also the ones
// that a new cup shows before it gets its design, under their fixed names.

#include "Families.h"
#include "art/Painter.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace assetgen {
namespace {

enum class Decor { Flowers, Dots, Stripes, Waves };

struct Cup {
    char const* stem; // also the analytics tag
    Color body;
    Color inside;
    Color accent;
    Decor decor;
    bool saucer;
    bool handle;
    double ox, oy; // the opening's centre, from the table picture's centre
    double a, b; // the opening's inner radii
    double depth; // from the rim to the bottom, as seen from the front
    double taper; // the bottom's radius relative to the rim's
    double scaleX, scaleY; // the drink picture's scale at level 1
};

std::array<Cup, 4> const cups{{
    {"cup_tea_flowers", palette::white, palette::cream.darker(0.08), palette::pink, Decor::Flowers, true, true, 0, 0, 33, 26, 22, 0.78, 0.85, 0.85},
    {"cup_tea_blue", palette::blue, palette::cream.darker(0.05), palette::white, Decor::Dots, true, true, 3, 5, 32, 25, 22, 0.78, 1, 1},
    {"cup_mug_green", palette::green, palette::cream.darker(0.05), palette::white, Decor::Stripes, false, true, 0, 3, 32, 26, 22, 0.92, 1, 1},
    {"cup_beaker_orange", palette::orange, palette::cream.darker(0.05), palette::yellow, Decor::Waves, false, false, 1, 3, 30, 24, 26, 0.82, 1.05, 1},
}};

double const kTable = 120;
double const kMenu = 108;
double const kLifted = 144; // room for the raised cup's longer shadow
double const kLiftedScale = 132 / kTable * 0.97;
double const kSaucerDrop = 10; // the saucer's centre below the opening's
double const kHighlightMargin = 29;
double const kTipped = 130;
double const kSpill = 180;
double const kPourRadius = 46;

// A path built in a frame turned by `angle` about (cx, cy); the painter's shadow offsets and light
// stay those of the picture.
Painter::Path turned(Painter::Path inner, double cx, double cy, double angle)
{
    return [=](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        inner(cr);
        cairo_restore(cr);
    };
}

bool isWhite(Color c)
{
    return c.r == 1 && c.g == 1 && c.b == 1;
}

void clipTo(Painter& p, Painter::Path const& path)
{
    cairo_new_path(p.cr());
    path(p.cr());
    cairo_clip(p.cr());
}

// The cup's outline from the front: the rim's back half, the walls and the bottom's front half.
Painter::Path silhouette(Cup const& cup, double ox, double oy)
{
    double rimA = cup.a + 5, rimB = cup.b + 4;
    double bottomA = rimA * cup.taper, bottomB = rimB * cup.taper;
    double qy = oy + cup.depth;
    return [=](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, ox, qy);
        cairo_scale(cr, bottomA, bottomB);
        cairo_arc_negative(cr, 0, 0, 1, M_PI, 0);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, rimA, rimB);
        cairo_arc_negative(cr, 0, 0, 1, 0, -M_PI);
        cairo_restore(cr);
        cairo_close_path(cr);
    };
}

void flower(Painter& p, double x, double y, double r, Color petals)
{
    for (int petal = 0; petal < 5; ++petal) {
        double a = petal * 2 * M_PI / 5 - M_PI / 2;
        p.fill(Painter::circle(x + r * std::cos(a), y + r * std::sin(a), r * 0.75), petals);
    }
    p.fill(Painter::circle(x, y, r * 0.55), palette::yellow);
}

// The pattern on the outer wall, clipped to the cup by the caller; (ox, oy) is the opening's centre.
void drawDecor(Painter& p, Cup const& cup, double ox, double oy)
{
    double rimA = cup.a + 5;
    switch (cup.decor) {
    case Decor::Flowers:
        for (auto [dx, dy] : {std::pair{-24.0, 20.0}, std::pair{0.0, 30.0}, std::pair{24.0, 20.0}})
            flower(p, ox + dx, oy + dy, 4.5, cup.accent);
        break;
    case Decor::Dots:
        for (auto [dx, dy] : {std::pair{-28.0, 14.0}, std::pair{-13.0, 27.0}, std::pair{5.0, 33.0}, std::pair{22.0, 26.0}, std::pair{33.0, 12.0}, std::pair{-2.0, 20.0}})
            p.fill(Painter::circle(ox + dx, oy + dy, 3.5), cup.accent);
        break;
    case Decor::Stripes:
        for (double t : {0.35, 0.7})
            p.stroke(Painter::ellipse(ox, oy + cup.depth * t, rimA * (1 - (1 - cup.taper) * t), (cup.b + 4) * (1 - (1 - cup.taper) * t)), cup.accent, 4);
        break;
    case Decor::Waves:
        p.stroke([=](cairo_t* cr) {
            double y = oy + cup.depth * 0.55 + 8;
            cairo_move_to(cr, ox - rimA, y);
            for (int i = 0; i < 6; ++i) {
                double x0 = ox - rimA + i * rimA / 3;
                cairo_curve_to(cr, x0 + rimA / 12, y - 7, x0 + rimA / 4, y - 7, x0 + rimA / 3, y);
            }
        }, cup.accent, 4);
        break;
    }
}

enum class Layer { Whole, Front };

// A cup's handle: the ring between `outer` and `inner` filled lit in `fill`, both edges drawn in `line`.
void drawHandle(Painter& p, Painter::Path const& outer, Painter::Path const& inner, Color fill, Color line)
{
    cairo_t* cr = p.cr();
    p.saved([&] {
        cairo_new_path(cr);
        outer(cr);
        inner(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        p.fillLit(outer, fill);
    });
    p.stroke(outer, line, 2);
    p.stroke(inner, line, 1.5);
}

// One cup at table size around (60, 60) of a frame scaled by `scale` about the picture's centre.
void drawCup(Painter& p, Cup const& cup, Layer layer, double scale, double shadowOffset)
{
    cairo_t* cr = p.cr();
    p.saved([&] {
        cairo_translate(cr, p.width() / 2, p.height() / 2);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -kTable / 2, -kTable / 2);
        double ox = kTable / 2 + cup.ox, oy = kTable / 2 + cup.oy;
        double rimA = cup.a + 5, rimB = cup.b + 4;
        auto body = silhouette(cup, ox, oy);
        auto saucer = Painter::ellipse(ox, oy + kSaucerDrop, rimA + 14, rimB + 10);
        auto handleOuter = Painter::ellipse(ox + rimA + 3, oy + 13, 11, 12);
        auto handleInner = Painter::ellipse(ox + rimA + 3, oy + 13, 5, 6);
        bool whole = layer == Layer::Whole;

        if (whole) {
            if (cup.saucer)
                p.shadow(saucer, shadowOffset, shadowOffset + 1, 0.25);
            else
                p.shadow([&](cairo_t* c) { body(c); if (cup.handle) handleOuter(c); }, shadowOffset, shadowOffset + 1, 0.25);
        }
        if (cup.saucer) {
            p.fillLit(saucer, palette::white);
            p.stroke(Painter::ellipse(ox, oy + kSaucerDrop, rimA + 9, rimB + 6), isWhite(cup.body) ? cup.accent : cup.body, 2.5);
            p.fill(Painter::ellipse(ox + 2, oy + kSaucerDrop + 3, rimA + 1, rimB + 1), palette::ink.withAlpha(0.12));
            p.stroke(saucer, palette::ink.withAlpha(0.45), 2);
        }
        if (cup.handle)
            drawHandle(p, handleOuter, handleInner, cup.body, cup.body.darker(0.4));
        p.fillLit(body, cup.body);
        p.saved([&] {
            clipTo(p, body);
            drawDecor(p, cup, ox, oy);
        });
        p.stroke(body, isWhite(cup.body) ? palette::ink.withAlpha(0.45) : cup.body.darker(0.4), 2);
        // The rim, lit from the top-left.
        p.fillLit(Painter::ellipse(ox, oy, rimA, rimB), cup.body.lighter(0.35));
        p.stroke(Painter::ellipse(ox, oy, rimA, rimB), isWhite(cup.body) ? palette::ink.withAlpha(0.4) : cup.body.darker(0.35), 1.5);
        auto opening = Painter::ellipse(ox, oy, cup.a, cup.b);
        if (whole) {
            // Inside: the back wall is in the rim's shade, the bottom lit.
            cairo_pattern_t* inside = cairo_pattern_create_linear(0, oy - cup.b, 0, oy + cup.b);
            Color back = cup.inside.darker(0.2), bottom = cup.inside.lighter(0.4);
            cairo_pattern_add_color_stop_rgba(inside, 0, back.r, back.g, back.b, 1);
            cairo_pattern_add_color_stop_rgba(inside, 1, bottom.r, bottom.g, bottom.b, 1);
            cairo_new_path(cr);
            opening(cr);
            cairo_set_source(cr, inside);
            cairo_fill(cr);
            cairo_pattern_destroy(inside);
            p.stroke(opening, palette::ink.withAlpha(0.3), 1.2);
        } else {
            p.saved([&] {
                cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                cairo_new_path(cr);
                opening(cr);
                cairo_fill(cr);
            });
            p.stroke(opening, palette::ink.withAlpha(0.25), 1);
        }
        p.gloss(ox - rimA * 0.55, oy - rimB * 0.55, rimA * 0.28, rimB * 0.2, 0.75);
    });
}

// The drink's surface; it fills the opening when the cup shows it at its level-1 scale.
void drawLiquid(Painter& p, Cup const& cup, Color drink, bool bubbles)
{
    double c = p.width() / 2, m = p.height() / 2;
    double rx = (cup.a + 1.5) / cup.scaleX, ry = (cup.b + 1.5) / cup.scaleY;
    auto surface = Painter::ellipse(c, m, rx, ry);
    p.fillLit(surface, drink);
    p.stroke(Painter::ellipse(c, m, rx - 1.5, ry - 1.5), drink.darker(0.25), 2.5);
    if (bubbles) {
        for (auto [dx, dy, r] : {std::tuple{0.3, 0.2, 2.5}, std::tuple{-0.2, 0.35, 2.0}, std::tuple{0.5, -0.15, 1.8}, std::tuple{-0.45, -0.05, 2.2}})
            p.fill(Painter::circle(c + dx * rx, m + dy * ry, r), palette::white.withAlpha(0.7));
    }
    p.gloss(c - rx * 0.35, m - ry * 0.4, rx * 0.4, ry * 0.22, 0.6);
}

void drawHighlight(Painter& p, Cup const& cup)
{
    double cx = p.width() / 2 + cup.ox, cy = p.height() / 2 + cup.oy + (cup.saucer ? 12 : 10);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 50, cx, cy, 86);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.45, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.3, 1, 0.92, 0.35, 0.95);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.3, 0);
    cairo_set_source(p.cr(), glow);
    cairo_arc(p.cr(), cx, cy, 86, 0, 2 * M_PI);
    cairo_fill(p.cr());
    cairo_pattern_destroy(glow);
}

// The cup on its side, its mouth towards the lower left where the spill lies.
void drawTipped(Painter& p, Cup const& cup)
{
    cairo_t* cr = p.cr();
    double c = p.width() / 2;
    double angle = 3 * M_PI / 4; // the frame's +x points to the lower left
    double rimA = cup.a + 5;
    double mouth = 24, bottom = mouth - (cup.depth + 34);
    double bottomA = rimA * cup.taper;
    auto at = [=](Painter::Path path) { return turned(std::move(path), c, c, angle); };
    auto side = at([=](cairo_t* k) {
        cairo_move_to(k, bottom, -bottomA);
        cairo_line_to(k, mouth, -rimA);
        cairo_save(k);
        cairo_translate(k, mouth, 0);
        cairo_scale(k, 11, rimA);
        cairo_arc(k, 0, 0, 1, -M_PI / 2, M_PI / 2);
        cairo_restore(k);
        cairo_line_to(k, bottom, bottomA);
        cairo_save(k);
        cairo_translate(k, bottom, 0);
        cairo_scale(k, 8, bottomA);
        cairo_arc(k, 0, 0, 1, M_PI / 2, 3 * M_PI / 2);
        cairo_restore(k);
        cairo_close_path(k);
    });
    auto handleOuter = at(Painter::ellipse(bottom + 22, rimA + 6, 12, 10));
    auto handleInner = at(Painter::ellipse(bottom + 22, rimA + 6, 6, 4.5));
    Color line = isWhite(cup.body) ? palette::ink.withAlpha(0.45) : cup.body.darker(0.4);

    p.shadow([&](cairo_t* k) { side(k); if (cup.handle) handleOuter(k); }, 3, 4, 0.25);
    if (cup.handle)
        drawHandle(p, handleOuter, handleInner, cup.body, line);
    p.fillLit(side, cup.body);
    p.saved([&] {
        clipTo(p, side);
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, angle);
        // The decor turned with the cup: its rows run across the cup, rim to bottom.
        switch (cup.decor) {
        case Decor::Flowers:
            for (auto [x, y] : {std::pair{-20.0, -18.0}, std::pair{-6.0, 14.0}, std::pair{8.0, -4.0}})
                flower(p, x, y, 4.5, cup.accent);
            break;
        case Decor::Dots:
            for (auto [x, y] : {std::pair{-22.0, -16.0}, std::pair{-8.0, 10.0}, std::pair{6.0, -20.0}, std::pair{10.0, 22.0}, std::pair{-24.0, 18.0}})
                p.fill(Painter::circle(x, y, 3.5), cup.accent);
            break;
        case Decor::Stripes:
            for (double x : {-20.0, 0.0})
                p.fill([=](cairo_t* k) { cairo_rectangle(k, x, -rimA, 6, 2 * rimA); }, cup.accent);
            break;
        case Decor::Waves:
            p.stroke([=](cairo_t* k) {
                cairo_move_to(k, -8, -rimA);
                for (int i = 0; i < 6; ++i) {
                    double y0 = -rimA + i * rimA / 3;
                    cairo_curve_to(k, -15, y0 + rimA / 12, -15, y0 + rimA / 4, -8, y0 + rimA / 3);
                }
            }, cup.accent, 4);
            break;
        }
        cairo_restore(cr);
    });
    p.stroke(side, line, 2);
    // The mouth: the rim seen edge-on, dark inside.
    p.fillLit(at(Painter::ellipse(mouth, 0, 11, rimA)), cup.body.lighter(0.35));
    p.fill(at(Painter::ellipse(mouth + 1, 0, 7, cup.a)), cup.inside.darker(0.45));
    p.stroke(at(Painter::ellipse(mouth, 0, 11, rimA)), line, 1.5);
    p.gloss(c - 14, c - 18, 14, 7, 0.6);
}

// A puddle of the drink, centred in the picture, with a trickle up to the tipped cup's mouth,
// which lies towards the upper right.
void drawSpill(Painter& p, Color drink, int shape)
{
    double c = p.width() / 2;
    struct Blob {
        double x, y, r;
    };
    std::array<Blob, 6> const blobs = shape == 0
        ? std::array<Blob, 6>{{{0, 0, 44}, {-26, 14, 30}, {22, 20, 28}, {-10, -24, 28}, {30, -14, 22}, {-36, -12, 18}}}
        : std::array<Blob, 6>{{{0, 4, 42}, {-30, -6, 30}, {18, 26, 26}, {24, -20, 26}, {-14, 30, 22}, {40, 8, 18}}};
    auto puddle = [&](cairo_t* cr) {
        for (auto const& blob : blobs) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, c + blob.x, c + blob.y, blob.r, 0, 2 * M_PI);
        }
        // The trickle from the cup's mouth.
        cairo_new_sub_path(cr);
        cairo_move_to(cr, c + 18, c - 30);
        cairo_curve_to(cr, c + 40, c - 50, c + 52, c - 58, c + 64, c - 66);
        cairo_curve_to(cr, c + 70, c - 58, c + 66, c - 52, c + 60, c - 46);
        cairo_curve_to(cr, c + 50, c - 36, c + 40, c - 24, c + 30, c - 10);
        cairo_close_path(cr);
    };
    p.saved([&] {
        cairo_set_fill_rule(p.cr(), CAIRO_FILL_RULE_WINDING);
        // Outline first, then the fill over its inner half, so that the blobs merge into one shape.
        p.stroke(puddle, drink.darker(0.3).withAlpha(0.9), 5);
        p.fillLit(puddle, drink);
    });
    p.gloss(c - 18, c - 14, 18, 9, 0.55);
    p.gloss(c + 16, c + 18, 8, 4, 0.4);
}

// The place mat's hint for a cup: a dashed saucer and rim where the cup goes.
void drawCupHint(Painter& p)
{
    double c = p.width() / 2;
    Cup const& cup = cups[0];
    double rimA = cup.a + 5, rimB = cup.b + 4;
    p.fill(Painter::ellipse(c, c + kSaucerDrop, rimA + 14, rimB + 10), palette::white.withAlpha(0.35));
    p.saved([&] {
        double dashes[] = {10, 7};
        cairo_set_dash(p.cr(), dashes, 2, 0);
        p.stroke(Painter::ellipse(c, c + kSaucerDrop, rimA + 12, rimB + 8), palette::white.withAlpha(0.95), 4.5);
        p.stroke(Painter::ellipse(c, c, rimA, rimB), palette::white.withAlpha(0.75), 3);
    });
}

std::string fixedOrDesign(std::size_t design, char const* fixedName, std::string const& designName)
{
    return design == 0 ? std::string(fixedName) : designName;
}

void cupsFamily(ArtSet& art)
{
    auto& catalogue = art.catalogue();
    for (std::size_t design = 0; design < cups.size(); ++design) {
        Cup const& cup = cups[design];
        std::string stem = cup.stem;
        art.add(stem + "_menu.png", kMenu, kMenu, [cup](Painter& p) { drawCup(p, cup, Layer::Whole, kMenu / kTable, 3); });
        art.add(stem + "_table.png", kTable, kTable, [cup](Painter& p) { drawCup(p, cup, Layer::Whole, 1, 3); });
        art.add(stem + "_lifted.png", kLifted, kLifted, [cup](Painter& p) { drawCup(p, cup, Layer::Whole, kLiftedScale, 6); });
        auto front = fixedOrDesign(design, "kopp_framsida.png", stem + "_front.png");
        art.add(front, kTable, kTable, [cup](Painter& p) { drawCup(p, cup, Layer::Front, 1, 0); });
        auto highlight = fixedOrDesign(design, "markering_blommig_kopp.png", stem + "_highlight.png");
        art.add(highlight, kTable + 2 * kHighlightMargin, kTable + 2 * kHighlightMargin, [cup](Painter& p) { drawHighlight(p, cup); });
        double liquidWidth = std::ceil(2 * (cup.a + 2) / cup.scaleX) + 4, liquidHeight = std::ceil(2 * (cup.b + 2) / cup.scaleY) + 4;
        auto tea = fixedOrDesign(design, "kopp_innehall.png", stem + "_tea.png");
        art.add(tea, liquidWidth, liquidHeight, [cup](Painter& p) { drawLiquid(p, cup, palette::tea, false); });
        art.add(stem + "_lemonade.png", liquidWidth, liquidHeight, [cup](Painter& p) { drawLiquid(p, cup, palette::lemonade, true); });
        art.add(stem + "_tipped.png", kTipped, kTipped, [cup](Painter& p) { drawTipped(p, cup); });

        catalogue.setListItem("cups.menu", design, stem + "_menu.png");
        catalogue.setListItem("cups.table", design, stem + "_table.png");
        catalogue.setListItem("cups.lifted", design, stem + "_lifted.png");
        catalogue.setListItem("cups.fronts", design, front);
        catalogue.setListItem("cups.highlights", design, highlight);
        catalogue.setListItem("cups.liquidTea", design, tea);
        catalogue.setListItem("cups.liquidLemonade", design, stem + "_lemonade.png");
        catalogue.setListItem("cups.tippedOver", design, stem + "_tipped.png");
        char circle[48];
        std::snprintf(circle, sizeof circle, "%g,%g,%g", kTable / 2 + cup.ox, kTable / 2 + cup.oy, kPourRadius);
        catalogue.setListItem("cups.pourCircle", design, circle);
        catalogue.setListItem("cups.statistics", design, stem);
    }
    struct Spill {
        char const* name;
        Color drink;
        int shape;
    };
    std::array<Spill, 4> const spills{{
        {"kopp_kaffespill.png", palette::tea, 0},
        {"spill_tea_wide.png", palette::tea, 1},
        {"spill_lemonade.png", palette::lemonade.darker(0.05), 0},
        {"spill_lemonade_wide.png", palette::lemonade.darker(0.05), 1},
    }};
    for (std::size_t index = 0; index < spills.size(); ++index) {
        Spill spill = spills[index];
        art.add(spill.name, kSpill, kSpill, [spill](Painter& p) { drawSpill(p, spill.drink, spill.shape); });
        catalogue.setListItem("cups.spill", index, spill.name);
    }
    art.add("markering_kopp.png", kTable, kTable, drawCupHint);
}

RegisterArtFamily const family("cups", cupsFamily);

} // namespace
} // namespace assetgen
