// Pictures shown over the play scene: the instructions card (how to pour and how to serve, told in
// pictures only, since the player cannot read yet) and the game-over panel with its home and restart
// buttons.

#include "Families.h"
#include "art/Painter.h"
#include "art/SceneArt.h"

#include <cmath>

namespace assetgen {
namespace {

// Strokes a curve whose two control points both sit at (viaX, viaY), then fills an arrowhead aimed
// along the via-to-end direction, which is the curve's tangent at its end.
void arrow(Painter& p, double fromX, double fromY, double viaX, double viaY, double toX, double toY, Color color)
{
    p.stroke([&](cairo_t* c) { cairo_move_to(c, fromX, fromY); cairo_curve_to(c, viaX, viaY, viaX, viaY, toX, toY); }, color, 9);
    // For the pouring arrow, via (120, 260) to end (150, 340) gives atan2(80, 30), about 1.21 rad,
    // so the head points down and slightly right.
    double angle = std::atan2(toY - viaY, toX - viaX);
    p.fill([&](cairo_t* c) {
        cairo_move_to(c, toX + 22 * std::cos(angle), toY + 22 * std::sin(angle));
        // The tip lies 22 points ahead of the end. The two back corners are 16 points out at ±2.1
        // rad, about 120 degrees, from the heading.
        cairo_line_to(c, toX + 16 * std::cos(angle + 2.1), toY + 16 * std::sin(angle + 2.1));
        cairo_line_to(c, toX + 16 * std::cos(angle - 2.1), toY + 16 * std::sin(angle - 2.1));
        cairo_close_path(c);
    }, color);
}

void cupSide(Painter& p, double x, double y, double w, Color color, Color drink)
{
    // The cup is drawn from its rim's top-left corner (x, y); it is 0.8 of its width tall, so w
    // 110 gives 88.
    double h = w * 0.8;
    auto body = [=](cairo_t* c) {
        cairo_move_to(c, x, y);
        cairo_line_to(c, x + w, y);
        cairo_curve_to(c, x + w, y + h * 0.9, x + w * 0.8, y + h, x + w / 2, y + h);
        cairo_curve_to(c, x + w * 0.2, y + h, x, y + h * 0.9, x, y);
        cairo_close_path(c);
    };
    // The handle is drawn first so the body covers its inner half.
    p.stroke(Painter::ellipse(x + w + w * 0.12, y + h * 0.4, w * 0.16, h * 0.22), color.darker(0.3), 6);
    p.shape(body, color, 3);
    // The drink's surface is a flat ellipse on the rim, inset 4 points from each side.
    p.fill(Painter::ellipse(x + w / 2, y + 4, w / 2 - 4, 8), drink);
    p.gloss(x + w * 0.28, y + h * 0.35, w * 0.1, h * 0.2, 0.5);
}

// A teapot tipped towards the right, its spout pouring tea.
void tippedPot(Painter& p, double cx, double cy, double r)
{
    cairo_t* cr = p.cr();
    // Everything below is drawn around the origin after a 0.5 rad turn, which is clockwise with y
    // pointing down. saved restores the matrix for the caller.
    p.saved([&] {
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, 0.5);
        // The spout comes before the body so the body overlaps its base.
        p.shape([&](cairo_t* c) { cairo_move_to(c, r * 0.8, -r * 0.1); cairo_line_to(c, r * 1.55, -r * 0.6); cairo_line_to(c, r * 1.6, -r * 0.45); cairo_line_to(c, r * 0.85, r * 0.3); cairo_close_path(c); }, palette::blue, 3);
        p.stroke(Painter::ellipse(-r * 1.05, 0, r * 0.35, r * 0.45), palette::blue.darker(0.3), 8);
        p.shape(Painter::ellipse(0, 0, r, r * 0.8), palette::blue, 3);
        p.shape(Painter::ellipse(0, -r * 0.78, r * 0.5, r * 0.14), palette::blue.lighter(0.2), 3);
        p.shape(Painter::circle(0, -r * 0.95, r * 0.14), palette::yellow, 2);
        p.fill(Painter::circle(-r * 0.3, 0, r * 0.14), palette::white);
        p.fill(Painter::circle(r * 0.15, r * 0.25, r * 0.1), palette::white);
        p.gloss(-r * 0.4, -r * 0.35, r * 0.3, r * 0.16, 0.5);
    });
}

// A pointing finger of a small hand.
void hand(Painter& p, double tipX, double tipY)
{
    Color skin = Color::rgb(0xffd1a8);
    // The finger runs 50 points down from the tip. The palm starts at tipY+38, so the two overlap.
    p.shape(Painter::roundedRect(tipX - 9, tipY, 18, 50, 9), skin, 2.5);
    p.shape(Painter::roundedRect(tipX - 12, tipY + 38, 52, 56, 20), skin, 2.5);
    p.fill(Painter::roundedRect(tipX - 6, tipY + 4, 12, 10, 4), palette::white.withAlpha(0.6));
}

void cookie(Painter& p, double cx, double cy, double r)
{
    p.shape(Painter::circle(cx, cy, r), palette::cookie, 2.5);
    // Four chips are placed at fixed fractions of the radius, so they scale with the cookie.
    for (auto [dx, dy] : {std::pair{-0.4, -0.3}, std::pair{0.35, -0.1}, std::pair{-0.1, 0.4}, std::pair{0.3, 0.45}})
        p.fill(Painter::circle(cx + dx * r, cy + dy * r, r * 0.12), palette::brown.darker(0.3));
}

void instructions(Painter& p)
{
    double w = p.width();
    // Pouring: tip the pot over the cup.
    auto topCard = Painter::roundedRect(84, 150, w - 168, 330, 40);
    // Only the card width follows w. Every other position is a fixed point, which assumes the
    // scene-sized canvas registered in overlayArt.
    p.shape(topCard, palette::cream, 4);
    tippedPot(p, 250, 290, 80);
    // The tea stream ends at y 372, just below the cup's rim at 370, so it reads as landing in the
    // cup.
    p.stroke([&](cairo_t* c) { cairo_move_to(c, 380, 312); cairo_curve_to(c, 405, 320, 422, 340, 430, 372); }, palette::tea, 10);
    cupSide(p, 380, 370, 110, palette::red, palette::tea);
    arrow(p, 160, 200, 120, 260, 150, 340, palette::orange);

    // Serving: drag a cookie to a guest's plate.
    auto bottomCard = Painter::roundedRect(84, 540, w - 168, 330, 40);
    p.shape(bottomCard, palette::cream, 4);
    // The guest's plate is a white ellipse with a pink inner ring.
    p.shape(Painter::ellipse(540, 740, 100, 56), palette::white, 3);
    p.stroke(Painter::ellipse(540, 740, 74, 38), palette::pink, 4);
    cookie(p, 220, 680, 44);
    // The hand is drawn after the cookie and its fingertip lies inside the cookie (centre 680,
    // radius 44), so the finger covers the cookie's lower part as if holding it.
    hand(p, 220, 690);
    arrow(p, 290, 640, 400, 590, 480, 680, palette::green);
    // A smaller cookie on the plate, circled in green, shows where the drag ends.
    cookie(p, 540, 735, 30);
    p.stroke(Painter::circle(540, 735, 38), palette::green.withAlpha(0.6), 3);
}

void gameOverPanel(Painter& p)
{
    double w = p.width(), h = p.height();
    // The panel is inset 10 at the top-left but 14 at the bottom-right, which leaves room for the
    // shadow that shape offsets down and to the right.
    auto panel = Painter::roundedRect(10, 10, w - 24, h - 24, 36);
    p.shape(panel, palette::cream, 5);
    p.stroke(Painter::roundedRect(24, 24, w - 52, h - 52, 26), palette::pink, 5);
    // Stars along the top, a little reward for a party well given.
    for (int i = 0; i < 3; ++i) {
        // The three stars are 80 points apart and the middle one is raised 10 and larger; on the
        // 420-wide panel the centres are at x 130, 210 and 290.
        double cx = w / 2 + (i - 1) * 80, cy = 64 - (i == 1 ? 10 : 0), r = i == 1 ? 32 : 24;
        p.shape([&](cairo_t* c) {
            for (int k = 0; k < 10; ++k) {
                // Ten points alternate between the full radius and 0.45 of it, starting straight
                // up, the same star that addStar builds.
                double angle = -M_PI / 2 + k * M_PI / 5, radius = k % 2 ? r * 0.45 : r;
                double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
                if (k == 0)
                    cairo_move_to(c, x, y);
                else
                    cairo_line_to(c, x, y);
            }
            cairo_close_path(c);
        }, palette::yellow, 2.5);
    }
}

void roundButton(Painter& p, Color color)
{
    // The 8-point margin leaves space for the outline and shadow; on a 130 canvas r is 57.
    double cx = p.width() / 2, cy = p.height() / 2, r = p.width() / 2 - 8;
    p.shape(Painter::circle(cx, cy, r), color, 4);
    p.stroke(Painter::circle(cx, cy, r - 9), palette::white.withAlpha(0.55), 4);
    p.gloss(cx - r * 0.4, cy - r * 0.55, r * 0.35, r * 0.16, 0.35);
}

void homeButton(Painter& p)
{
    roundButton(p, palette::blue);
    // The icon scale is 0.22 of the width (28.6 on 130). The centre drops 4 points so the roof and
    // wall look centred together.
    double cx = p.width() / 2, cy = p.height() / 2 + 4, s = p.width() * 0.22;
    p.fill([&](cairo_t* c) {
        cairo_move_to(c, cx - s * 1.25, cy - s * 0.1);
        cairo_line_to(c, cx, cy - s * 1.3);
        cairo_line_to(c, cx + s * 1.25, cy - s * 0.1);
        cairo_close_path(c);
    }, palette::white);
    p.fill(Painter::roundedRect(cx - s * 0.85, cy - s * 0.2, s * 1.7, s * 1.25, 4), palette::white);
    // A door in darker blue is cut into the white wall.
    p.fill(Painter::roundedRect(cx - s * 0.25, cy + s * 0.35, s * 0.5, s * 0.7, 3), palette::blue.darker(0.1));
}

void restartButton(Painter& p)
{
    roundButton(p, palette::orange);
    double cx = p.width() / 2, cy = p.height() / 2, r = p.width() * 0.22;
    p.saved([&] {
        cairo_set_line_cap(p.cr(), CAIRO_LINE_CAP_ROUND);
        // The arc sweeps 1.8π from −0.35π, which leaves a 36-degree gap at the upper right for the
        // arrowhead.
        p.stroke([&](cairo_t* c) { cairo_arc(c, cx, cy, r, -M_PI * 0.35, M_PI * 1.45); }, palette::white, 10);
    });
    double angle = -M_PI * 0.35;
    // The head sits on the arc's start; on 130 points, with r 28.6, this gives about (78, 39.5).
    double ex = cx + r * std::cos(angle), ey = cy + r * std::sin(angle);
    p.fill([&](cairo_t* c) {
        cairo_move_to(c, ex + 16, ey - 2);
        cairo_line_to(c, ex - 10, ey - 16);
        cairo_line_to(c, ex - 6, ey + 14);
        cairo_close_path(c);
    }, palette::white);
}

void overlayArt(ArtSet& art)
{
    // Only the instructions card goes through addForEveryScreen at the scene size. The game-over
    // pictures are added once at fixed sizes.
    art.addForEveryScreen("instructions.png", kSceneWidth, kSceneHeight, instructions);
    art.add("gameover_panel.png", 420, 280, gameOverPanel);
    art.add("gameover_home.png", 130, 130, homeButton);
    art.add("gameover_restart.png", 130, 130, restartButton);
}

RegisterArtFamily const family("overlays", overlayArt);

} // namespace
} // namespace assetgen
