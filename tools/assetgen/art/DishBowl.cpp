// The washing-up bowl of the last stage: a big red tub seen from a little above the front, full of
// soapy blue water. The app stacks its pictures, all the bowl's size, back to front: the bottom (the
// tub's back wall and the water), the back foam and its bubbles, then the washed plates and cups,
// then the front foam and its bubbles, and the front wall with the rim last, so that a piece sinking
// down the picture disappears behind the tub's front wall. Two loose soap bubbles rise from the water
// when the child handles a piece.

#include "Families.h"
#include "art/Painter.h"

#include <cmath>

namespace assetgen {
namespace {

constexpr double kWidth = 350;
constexpr double kHeight = 320;
// The rim's top edge, an ellipse; the tub tapers below it to its foot.
constexpr double kRimX = 175, kRimY = 112, kRimRx = 164, kRimRy = 72;
constexpr double kFootY = 308, kFootHalf = 128;
// How far the front wall and its suds reach below the picture of the bowl's bottom, and out beyond
// its sides (see drawRim).
constexpr double kBelow = 60;
constexpr double kSide = 180;
// The water surface, inside the rim.
constexpr double kWaterX = 175, kWaterY = 122, kWaterRx = 142, kWaterRy = 50;

Color const kTub = palette::red;

// A stretch of the rim's ellipse, from angle `from` to `to` (0 is the right end, pi / 2 the front).
Painter::Path rimArc(double from, double to)
{
    return [from, to](cairo_t* c) {
        cairo_save(c);
        cairo_translate(c, kRimX, kRimY);
        cairo_scale(c, kRimRx, kRimRy);
        cairo_arc(c, 0, 0, 1, from, to);
        cairo_restore(c);
    };
}
Color const kWater = Color::rgb(0x7fd3f7);
Color const kFoam = Color::rgb(0xffffff);

void drawBottom(Painter& p)
{
    // The inside of the tub, darker, then the water with a bright glint.
    p.shape(Painter::ellipse(kRimX, kRimY, kRimRx, kRimRy), kTub.darker(0.2), 2.5, false);
    p.fill(Painter::ellipse(kRimX, kRimY + 4, kRimRx - 14, kRimRy - 12), kTub.darker(0.45));
    p.fillLit(Painter::ellipse(kWaterX, kWaterY, kWaterRx, kWaterRy), kWater);
    p.gloss(kWaterX - 60, kWaterY - 18, 46, 10, 0.6);
    p.gloss(kWaterX + 70, kWaterY + 14, 24, 6, 0.35);
    // The far half of the rim's lip; the near half is drawn with the front wall.
    p.stroke(rimArc(M_PI, 2 * M_PI), kTub.lighter(0.15), 9);
}

// Soft white foam puffs along an arc of the water's edge.
void drawFoamArc(Painter& p, double fromAngle, double toAngle, int puffs, double radius, double dy)
{
    for (int i = 0; i < puffs; ++i) {
        double const t = fromAngle + (toAngle - fromAngle) * (i + 0.5) / puffs;
        double const x = kWaterX + std::cos(t) * (kWaterRx - 8);
        double const y = kWaterY + dy + std::sin(t) * (kWaterRy - 6);
        double const r = radius * (0.8 + 0.3 * std::sin(i * 2.3));
        p.fill(Painter::circle(x + 2, y + 3, r), Color::rgb(0xb8def0, 0.7));
        p.fill(Painter::circle(x, y, r), kFoam.withAlpha(0.95));
        p.gloss(x - r * 0.3, y - r * 0.35, r * 0.45, r * 0.3, 0.8);
    }
}

void drawFoamBack(Painter& p) { drawFoamArc(p, M_PI * 1.05, M_PI * 1.95, 9, 17, -6); }
void drawFoamFront(Painter& p) { drawFoamArc(p, M_PI * 0.02, M_PI * 0.98, 11, 15, 10); }

// A see-through soap bubble: a pale rim with a rainbow sheen and a bright window.
void drawSoapBubble(Painter& p, double cx, double cy, double r)
{
    p.fill(Painter::circle(cx, cy, r), Color::rgb(0xdff4ff, 0.35));
    p.stroke(Painter::circle(cx, cy, r), Color::rgb(0xffffff, 0.9), std::max(1.2, r * 0.12));
    p.stroke([=](cairo_t* c) { cairo_arc(c, cx, cy, r * 0.78, M_PI * 0.1, M_PI * 0.7); }, palette::pink.withAlpha(0.55), std::max(1.0, r * 0.12));
    p.stroke([=](cairo_t* c) { cairo_arc(c, cx, cy, r * 0.78, M_PI * 0.7, M_PI * 1.0); }, palette::purple.withAlpha(0.45), std::max(1.0, r * 0.1));
    p.gloss(cx - r * 0.38, cy - r * 0.4, r * 0.32, r * 0.22, 0.95);
}

void drawBubbles(Painter& p, double dy, int count, double size)
{
    for (int i = 0; i < count; ++i) {
        double const t = (i + 0.5) / count;
        double const x = kWaterX - kWaterRx * 0.8 + t * kWaterRx * 1.6;
        double const y = kWaterY + dy + 10 * std::sin(i * 1.7);
        drawSoapBubble(p, x, y, size * (0.6 + 0.5 * std::abs(std::sin(i * 2.9))));
    }
}

// The tub's front wall from the rim's near edge down past the picture's bottom edge (the bowl's
// bottom in the scene), the thick rim along that edge, and a heap of suds around the tub's foot that
// spreads kSide beyond its sides. A washed piece sinks from where it touched the bowl (often beside
// it) to below the bowl's bottom; wall and suds hide it below the tub's rim and below the bowl's
// bottom edge all the way. So this picture is kBelow taller and 2 kSide wider than the bowl's
// others, and the app lets it hang below the bowl and out at its sides.
// Soap suds heaped around the tub's foot: a soft hill from the picture's sides up against the tub,
// topped with round puffs; opaque, so that what lies behind it is hidden.
void drawSuds(Painter& p)
{
    double const bottom = kHeight + kBelow;
    auto heap = [bottom](cairo_t* c) {
        cairo_move_to(c, -kSide, bottom);
        cairo_line_to(c, -kSide, kHeight - 22);
        cairo_curve_to(c, -kSide * 0.5, kHeight - 40, -20, kHeight - 90, kRimX, kHeight - 60);
        cairo_curve_to(c, kWidth + 20, kHeight - 90, kWidth + kSide * 0.5, kHeight - 40, kWidth + kSide, kHeight - 22);
        cairo_line_to(c, kWidth + kSide, bottom);
        cairo_close_path(c);
    };
    p.fill(heap, Color::rgb(0xf2faff));
    // Rows of round puffs over the hill, larger near the tub and near its top, so it reads as foam.
    for (int row = 2; row >= 0; --row) {
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < 7; ++i) {
                double const t = (i + 0.5 + 0.5 * (row % 2)) / 7.5; // 0 at the picture's edge, 1 at the tub
                double const x = side < 0 ? -kSide + t * (kSide + 30) : kWidth + kSide - t * (kSide + 30);
                double const y = kHeight - 24 - 62 * t * t + row * 26;
                double const r = (14 + 10 * t) * (1 - 0.12 * row);
                p.fill(Painter::circle(x + 2, y + 3, r), Color::rgb(0xb8def0));
                p.fill(Painter::circle(x, y, r), kFoam);
                p.gloss(x - r * 0.3, y - r * 0.35, r * 0.45, r * 0.3, 0.8);
            }
        }
    }
}

void drawRim(Painter& p)
{
    cairo_translate(p.cr(), kSide, 0);
    drawSuds(p);
    auto wall = [](cairo_t* c) {
        double const bottom = kHeight + kBelow;
        cairo_move_to(c, kRimX - kRimRx, kRimY);
        cairo_curve_to(c, kRimX - kRimRx + 2, kRimY + 90, kRimX - kFootHalf - 22, kFootY - 60, kRimX - kFootHalf - 20, kHeight);
        cairo_line_to(c, kRimX - kFootHalf - 20, bottom);
        cairo_line_to(c, kRimX + kFootHalf + 20, bottom);
        cairo_line_to(c, kRimX + kFootHalf + 20, kHeight);
        cairo_curve_to(c, kRimX + kFootHalf + 22, kFootY - 60, kRimX + kRimRx - 2, kRimY + 90, kRimX + kRimRx, kRimY);
        // Back along the near half of the rim's ellipse.
        rimArc(0, M_PI)(c);
        cairo_close_path(c);
    };
    p.shape(wall, kTub, 3);
    // A friendly white band of dots around the tub's belly.
    for (int i = 0; i < 7; ++i) {
        double const x = kRimX - 120 + i * 40;
        double const y = kRimY + kRimRy + 50 - 18 * std::pow((x - kRimX) / 150, 2);
        p.fill(Painter::circle(x, y, 9), palette::white.withAlpha(0.9));
    }
    p.gloss(kRimX - 100, kRimY + kRimRy + 40, 24, 50, 0.45);
    // The rim itself: a rounded lip along the near edge, lighter than the wall.
    p.stroke(rimArc(0, M_PI), kTub.darker(0.3), 16);
    p.stroke(rimArc(0, M_PI), kTub.lighter(0.3), 11);
}

void dishBowl(ArtSet& art)
{
    art.add("diskbalja_botten.png", kWidth, kHeight, drawBottom);
    art.add("diskbalja_skum_bakom.png", kWidth, kHeight, drawFoamBack);
    art.add("diskbalja_bubblor_bakom.png", kWidth, kHeight, [](Painter& p) { drawBubbles(p, -38, 5, 9); });
    art.add("diskbalja_skum_fram.png", kWidth, kHeight, drawFoamFront);
    art.add("diskbalja_bubblor_fram.png", kWidth, kHeight, [](Painter& p) { drawBubbles(p, 30, 6, 8); });
    art.add("diskbalja_kant.png", kWidth + 2 * kSide, kHeight + kBelow, drawRim);
    art.add("bubblor1.png", 36, 36, [](Painter& p) { drawSoapBubble(p, 18, 18, 16); });
    art.add("bubblor2.png", 26, 26, [](Painter& p) { drawSoapBubble(p, 13, 13, 11); });
}

RegisterArtFamily const family("dishBowl", dishBowl);

} // namespace
} // namespace assetgen
