// The nine cookies: round, star, heart, flower and ring shapes with icing, jam, chips and sprinkles,
// each clearly its own to a small child. Per design:
//   table (also menu) / lifted: the cookie in the tray, on a plate or a mat, and in the child's hand;
//   mini: the cookie a guest asks for in a speech bubble;
//   hints: a dashed outline of the cookie's shape where it goes on a mat (ring cookie: also under
//     its fixed name "markering_donut.png", the outline a mat starts with);
//   highlights: a glowing ring 28 points wider than the table cookie on every side, one for all;
//   animation: six frames at the table size: whole (the table picture), one to four bites, crumbs.
// The table cookie is 100 points: it fills the well of a table plate and three of them overlap a
// little on a serving plate; its cookie is 80 points across, so the tray's rows, 90 points apart,
// take the same picture.

#include "Families.h"
#include "art/Painter.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace assetgen {
namespace {

enum class Shape { Round, Star, Heart, Flower, Ring };
enum class Topping { Chips, PinkIcing, JamHeart, StarIcing, JamCentre, ChocolateRing, WhiteDots, Smiley, Drizzle };

struct Cookie {
    char const* stem; // also the analytics tag
    Shape shape;
    Topping topping;
    Color dough;
};

std::array<Cookie, 9> const cookies{{
    {"cookie_chocolate_chip", Shape::Round, Topping::Chips, palette::cookie},
    {"cookie_pink_icing", Shape::Round, Topping::PinkIcing, palette::cookie},
    {"cookie_jam_heart", Shape::Heart, Topping::JamHeart, palette::cookie.lighter(0.1)},
    {"cookie_star_yellow", Shape::Star, Topping::StarIcing, palette::cookie},
    {"cookie_flower_jam", Shape::Flower, Topping::JamCentre, palette::cookie.lighter(0.15)},
    {"cookie_ring_chocolate", Shape::Ring, Topping::ChocolateRing, palette::cookie},
    {"cookie_chocolate_dots", Shape::Round, Topping::WhiteDots, palette::brown.darker(0.25)},
    {"cookie_smiley", Shape::Round, Topping::Smiley, palette::cookie},
    {"cookie_blue_drizzle", Shape::Round, Topping::Drizzle, palette::cookie.lighter(0.2)},
}};

double const kTable = 100;
double const kLifted = 116;
double const kMini = 70;
double const kHighlightMargin = 28;
double const kMargin = 10; // room for the outline and the shadow

Color const chocolate = Color::rgb(0x5a3220);
Color const jam = Color::rgb(0xd7263d);
std::array<Color, 5> const sprinkleColors{palette::white, palette::yellow, palette::blue, palette::green, palette::pink};


void heartPath(cairo_t* cr, double cx, double cy, double r)
{
    cy += r * 0.1;
    cairo_move_to(cr, cx, cy + r);
    cairo_curve_to(cr, cx - r * 1.55, cy - r * 0.05, cx - r * 0.75, cy - r * 1.25, cx, cy - r * 0.5);
    cairo_curve_to(cr, cx + r * 0.75, cy - r * 1.25, cx + r * 1.55, cy - r * 0.05, cx, cy + r);
    cairo_close_path(cr);
}

// The cookie's outline at radius r; a ring's hole is a second, reversed sub-path.
Painter::Path shapePath(Shape shape, double cx, double cy, double r)
{
    return [=](cairo_t* cr) {
        switch (shape) {
        case Shape::Round:
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            break;
        case Shape::Star:
            addStar(cr, cx, cy, r * 1.08, 0.58);
            break;
        case Shape::Heart:
            heartPath(cr, cx, cy, r * 0.98);
            break;
        case Shape::Flower:
            for (int petal = 0; petal < 6; ++petal) {
                double a = petal * M_PI / 3 - M_PI / 2;
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + r * 0.55 * std::cos(a), cy + r * 0.55 * std::sin(a), r * 0.45, 0, 2 * M_PI);
            }
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, r * 0.6, 0, 2 * M_PI);
            break;
        case Shape::Ring:
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, cx, cy, r * 0.32, 2 * M_PI, 0);
            break;
        }
    };
}

// Star points come out sharp in a fill; a round-joined stroke of the same colour softens them.
void fillShape(Painter& p, Cookie const& cookie, Painter::Path const& path, Color color, bool lit)
{
    if (cookie.shape == Shape::Star)
        p.stroke(path, color, 5);
    if (lit)
        p.fillLit(path, color);
    else
        p.fill(path, color);
}

void sprinkles(Painter& p, double cx, double cy, double r, int count, int seed)
{
    cairo_t* cr = p.cr();
    for (int i = 0; i < count; ++i) {
        // A fixed spiral spreads them evenly and the same way on every run.
        double angle = i * 2.39996 + seed;
        double distance = r * std::sqrt((i + 0.5) / count);
        double x = cx + distance * std::cos(angle), y = cy + distance * std::sin(angle);
        p.saved([&] {
            cairo_translate(cr, x, y);
            cairo_rotate(cr, angle * 1.7);
            p.fill(Painter::roundedRect(-r * 0.09, -r * 0.025, r * 0.18, r * 0.05, r * 0.025), sprinkleColors[std::size_t(i) % sprinkleColors.size()]);
        });
    }
}

void drawTopping(Painter& p, Cookie const& cookie, double cx, double cy, double r)
{
    cairo_t* cr = p.cr();
    switch (cookie.topping) {
    case Topping::Chips:
        for (auto [dx, dy] : {std::pair{-0.4, -0.35}, std::pair{0.25, -0.45}, std::pair{0.5, 0.05}, std::pair{-0.1, 0.05},
                 std::pair{-0.5, 0.3}, std::pair{0.15, 0.5}, std::pair{0.05, -0.05}, std::pair{-0.2, -0.6}})
            p.fillLit(Painter::ellipse(cx + dx * r, cy + dy * r, r * 0.11, r * 0.09), chocolate);
        break;
    case Topping::PinkIcing:
        p.fillLit([=](cairo_t* k) {
            for (int i = 0; i <= 12; ++i) {
                double a = i * 2 * M_PI / 12;
                double rr = r * (0.78 + 0.05 * std::cos(i * 2.1));
                if (i == 0)
                    cairo_move_to(k, cx + rr * std::cos(a), cy + rr * std::sin(a));
                else
                    cairo_line_to(k, cx + rr * std::cos(a), cy + rr * std::sin(a));
            }
            cairo_close_path(k);
        }, palette::pink.lighter(0.2));
        sprinkles(p, cx, cy, r * 0.65, 14, 1);
        break;
    case Topping::JamHeart:
        p.fillLit([=](cairo_t* k) { heartPath(k, cx, cy, r * 0.45); }, jam);
        p.gloss(cx - r * 0.18, cy - r * 0.12, r * 0.12, r * 0.07, 0.8);
        break;
    case Topping::StarIcing:
        p.stroke([=](cairo_t* k) { addStar(k, cx, cy, r * 0.8, 0.58); }, palette::yellow, 3);
        p.fillLit([=](cairo_t* k) { addStar(k, cx, cy, r * 0.8, 0.58); }, palette::yellow);
        for (int i = 0; i < 5; ++i) {
            double a = -M_PI / 2 + i * 2 * M_PI / 5;
            p.fill(Painter::circle(cx + r * 0.45 * std::cos(a), cy + r * 0.45 * std::sin(a), r * 0.07), palette::white);
        }
        break;
    case Topping::JamCentre:
        p.fillLit(Painter::circle(cx, cy, r * 0.33), jam);
        p.stroke(Painter::circle(cx, cy, r * 0.33), jam.darker(0.3), 1.5);
        p.gloss(cx - r * 0.12, cy - r * 0.12, r * 0.12, r * 0.08, 0.8);
        break;
    case Topping::ChocolateRing:
        p.saved([&] {
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r * 0.84, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc_negative(cr, cx, cy, r * 0.46, 2 * M_PI, 0);
            cairo_clip(cr);
            p.fillLit(Painter::circle(cx, cy, r * 0.84), chocolate.lighter(0.15));
            sprinkles(p, cx, cy, r * 0.8, 18, 3);
        });
        break;
    case Topping::WhiteDots:
        for (auto [dx, dy] : {std::pair{-0.45, -0.3}, std::pair{0.2, -0.5}, std::pair{0.5, 0.1}, std::pair{-0.05, 0.0},
                 std::pair{-0.45, 0.35}, std::pair{0.2, 0.5}})
            p.fillLit(Painter::circle(cx + dx * r, cy + dy * r, r * 0.1), palette::cream);
        break;
    case Topping::Smiley:
        p.fillLit(Painter::circle(cx, cy, r * 0.78), palette::yellow);
        p.fill(Painter::ellipse(cx - r * 0.28, cy - r * 0.2, r * 0.09, r * 0.13), palette::ink);
        p.fill(Painter::ellipse(cx + r * 0.28, cy - r * 0.2, r * 0.09, r * 0.13), palette::ink);
        p.stroke([=](cairo_t* k) { cairo_arc(k, cx, cy + r * 0.02, r * 0.42, M_PI * 0.2, M_PI * 0.8); }, palette::ink, r * 0.08);
        p.fill(Painter::circle(cx - r * 0.5, cy + r * 0.15, r * 0.1), palette::pink.withAlpha(0.7));
        p.fill(Painter::circle(cx + r * 0.5, cy + r * 0.15, r * 0.1), palette::pink.withAlpha(0.7));
        break;
    case Topping::Drizzle:
        // Piped icing: each run across turns round at the edge, its tangent upright there.
        p.stroke([=](cairo_t* k) {
            double x = cx - r * 0.7, y = cy - r * 0.45;
            double const step = r * 0.16;
            cairo_move_to(k, x, y);
            for (int i = 0; i < 6; ++i) {
                double nextY = y + step;
                double nextX = cx + (i % 2 ? -0.7 : 0.7) * r * std::sqrt(std::max(0.1, 1 - std::pow((nextY - cy) / r, 2)));
                cairo_curve_to(k, x, y + step * 0.9, nextX, nextY - step * 0.9, nextX, nextY);
                x = nextX;
                y = nextY;
            }
        }, palette::blue.lighter(0.25), r * 0.1);
        break;
    }
}

// The whole cookie at radius r, without its shadow.
void drawCookie(Painter& p, Cookie const& cookie, double cx, double cy, double r)
{
    auto outline = shapePath(cookie.shape, cx, cy, r);
    cairo_set_fill_rule(p.cr(), CAIRO_FILL_RULE_WINDING);
    // The outline first and the fill over its inner half, so that overlapping petals merge.
    p.stroke(outline, cookie.dough.darker(0.4), cookie.shape == Shape::Star ? 8 : 4);
    fillShape(p, cookie, outline, cookie.dough, true);
    // Baked texture: a few darker specks.
    p.saved([&] {
        cairo_new_path(p.cr());
        outline(p.cr());
        cairo_clip(p.cr());
        for (int i = 0; i < 10; ++i) {
            double angle = i * 2.39996, distance = r * 0.85 * std::sqrt((i + 0.5) / 10);
            p.fill(Painter::circle(cx + distance * std::cos(angle), cy + distance * std::sin(angle), r * 0.035), cookie.dough.darker(0.3).withAlpha(0.6));
        }
        drawTopping(p, cookie, cx, cy, r);
    });
    p.gloss(cx - r * 0.4, cy - r * 0.45, r * 0.3, r * 0.15, 0.4);
}

struct Bite {
    double angle; // where the bite is taken, from the centre
    double size; // its radius, relative to the cookie's
};
std::array<Bite, 4> const bites{{{-0.8, 0.45}, {2.5, 0.47}, {0.9, 0.45}, {3.9, 0.45}}};

// Removes a bite from what is drawn so far and darkens its freshly broken edge.
void takeBite(Painter& p, Cookie const& cookie, double cx, double cy, double r, Bite bite)
{
    cairo_t* cr = p.cr();
    double bx = cx + r * 1.02 * std::cos(bite.angle), by = cy + r * 1.02 * std::sin(bite.angle);
    double br = r * bite.size;
    // Three tooth marks along the inside of the bite.
    auto mouth = [=](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, bx, by, br, 0, 2 * M_PI);
        for (double turn : {-0.55, 0.0, 0.55}) {
            double a = bite.angle + M_PI + turn;
            cairo_new_sub_path(k);
            cairo_arc(k, bx + br * std::cos(a), by + br * std::sin(a), r * 0.12, 0, 2 * M_PI);
        }
    };
    p.saved([&] {
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_new_path(cr);
        mouth(cr);
        cairo_set_source_rgba(cr, cookie.dough.darker(0.45).r, cookie.dough.darker(0.45).g, cookie.dough.darker(0.45).b, 1);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_new_path(cr);
        mouth(cr);
        cairo_fill(cr);
    });
}

// A few crumbs where the cookie lay.
void drawCrumbs(Painter& p, Cookie const& cookie, double cx, double cy, double r)
{
    struct Crumb {
        double x, y, size;
    };
    for (auto crumb : {Crumb{-0.3, -0.2, 0.14}, Crumb{0.25, -0.3, 0.1}, Crumb{0.05, 0.2, 0.16}, Crumb{0.4, 0.25, 0.09},
             Crumb{-0.35, 0.35, 0.11}, Crumb{-0.05, -0.5, 0.08}, Crumb{0.55, -0.05, 0.07}}) {
        double x = cx + crumb.x * r, y = cy + crumb.y * r, s = crumb.size * r;
        auto bit = [=](cairo_t* k) {
            cairo_move_to(k, x - s, y - s * 0.3);
            cairo_line_to(k, x - s * 0.2, y - s);
            cairo_line_to(k, x + s, y - s * 0.4);
            cairo_line_to(k, x + s * 0.6, y + s * 0.8);
            cairo_line_to(k, x - s * 0.7, y + s * 0.7);
            cairo_close_path(k);
        };
        p.shadow(bit, 1.5, 1, 0.2);
        p.fillLit(bit, cookie.dough);
        p.stroke(bit, cookie.dough.darker(0.4), 1);
    }
    // A crumb of the topping, so that the child can still tell which cookie it was.
    Color topping = cookie.topping == Topping::PinkIcing ? palette::pink
        : cookie.topping == Topping::Smiley || cookie.topping == Topping::StarIcing ? palette::yellow
        : cookie.topping == Topping::JamHeart || cookie.topping == Topping::JamCentre ? jam
        : cookie.topping == Topping::Drizzle ? palette::blue.lighter(0.25)
        : cookie.topping == Topping::WhiteDots ? palette::cream
        : chocolate;
    p.fill(Painter::circle(cx + 0.15 * r, cy - 0.05 * r, 0.08 * r), topping);
    p.fill(Painter::circle(cx - 0.15 * r, cy + 0.5 * r, 0.06 * r), topping);
}

// The cookie centred in the picture with `bitesTaken` bites, cast with a shadow of what is left.
void drawCookieFrame(Painter& p, Cookie const& cookie, int bitesTaken, double shadowOffset)
{
    cairo_t* cr = p.cr();
    double c = p.width() / 2;
    double r = c - kMargin;
    cairo_push_group(cr);
    drawCookie(p, cookie, c, c, r);
    for (int i = 0; i < bitesTaken; ++i)
        takeBite(p, cookie, c, c, r, bites[std::size_t(i)]);
    cairo_pattern_t* drawn = cairo_pop_group(cr);
    // The shadow follows the bitten shape: the drawn cookie's coverage, offset and softened.
    for (int step = 0; step < 3; ++step) {
        double spread = step * 0.8;
        for (auto [dx, dy] : {std::pair{-spread, 0.0}, std::pair{spread, 0.0}, std::pair{0.0, -spread}, std::pair{0.0, spread}}) {
            p.saved([&] {
                cairo_translate(cr, shadowOffset + dx, shadowOffset + dy);
                cairo_set_source_rgba(cr, 0.1, 0.05, 0, 0.07);
                cairo_mask(cr, drawn);
            });
        }
    }
    cairo_set_source(cr, drawn);
    cairo_paint(cr);
    cairo_pattern_destroy(drawn);
}

void drawHint(Painter& p, Cookie const& cookie)
{
    double c = p.width() / 2;
    double r = c - kMargin;
    auto outline = shapePath(cookie.shape, c, c, r);
    cairo_t* cr = p.cr();
    // Dashes along the shape's outside only: stroked wide, then everything inside cleared.
    p.saved([&] {
        double dashes[] = {8, 6};
        cairo_set_dash(cr, dashes, 2, 0);
        p.stroke(outline, palette::brown.withAlpha(0.8), 7);
    });
    p.saved([&] {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        p.fill(outline, palette::white);
    });
    p.fill(outline, palette::white.withAlpha(0.45));
}

void drawHighlight(Painter& p)
{
    double c = p.width() / 2;
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 38, c, c, 76);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.45, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0.3, 1, 0.92, 0.35, 0.95);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.3, 0);
    cairo_set_source(p.cr(), glow);
    cairo_arc(p.cr(), c, c, 76, 0, 2 * M_PI);
    cairo_fill(p.cr());
    cairo_pattern_destroy(glow);
}

void cookiesFamily(ArtSet& art)
{
    auto& catalogue = art.catalogue();
    for (std::size_t design = 0; design < cookies.size(); ++design) {
        Cookie const& cookie = cookies[design];
        std::string stem = cookie.stem;
        art.add(stem + "_table.png", kTable, kTable, [cookie](Painter& p) { drawCookieFrame(p, cookie, 0, 3); });
        art.add(stem + "_lifted.png", kLifted, kLifted, [cookie](Painter& p) { drawCookieFrame(p, cookie, 0, 7); });
        art.add(stem + "_mini.png", kMini, kMini, [cookie](Painter& p) { drawCookieFrame(p, cookie, 0, 2); });
        auto hint = cookie.shape == Shape::Ring ? std::string("markering_donut.png") : stem + "_hint.png";
        art.add(hint, kTable, kTable, [cookie](Painter& p) { drawHint(p, cookie); });
        // The tray shows the cookie as it lies on the table; its rows are 90 points apart, enough for
        // the 80-point cookie.
        catalogue.setListItem("cookies.menu", design, stem + "_table.png");
        catalogue.setListItem("cookies.table", design, stem + "_table.png");
        catalogue.setListItem("cookies.lifted", design, stem + "_lifted.png");
        catalogue.setListItem("cookies.mini", design, stem + "_mini.png");
        catalogue.setListItem("cookies.hints", design, hint);
        catalogue.setListItem("cookies.highlights", design, "cookie_highlight.png");
        catalogue.setListItem("cookies.statistics", design, stem);
        for (int frame = 0; frame < 6; ++frame) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_eat%d.png", cookie.stem, frame);
            if (frame == 0)
                std::snprintf(name, sizeof name, "%s_table.png", cookie.stem); // the whole cookie is the table picture
            else if (frame < 5)
                art.add(name, kTable, kTable, [cookie, frame](Painter& p) { drawCookieFrame(p, cookie, frame, 3); });
            else
                art.add(name, kTable, kTable, [cookie](Painter& p) { double c = p.width() / 2; drawCrumbs(p, cookie, c, c, c - kMargin); });
            catalogue.setListItem("cookies.animation", design * 6 + std::size_t(frame), name);
        }
    }
    // Every cookie glows alike.
    art.add("cookie_highlight.png", kTable + 2 * kHighlightMargin, kTable + 2 * kHighlightMargin, drawHighlight);
}

RegisterArtFamily const family("cookies", cookiesFamily);

} // namespace
} // namespace assetgen
