// The item tray along the bottom of the scene, from which the child takes the pieces of each stage:
// a wooden tray as wide as the 768-point canvas. It is 250 points tall so that its pieces fit about
// its middle: plate stacks (180 points, 20 points of stack), cup stacks (108-point cups spread over
// 80 points) and the two rows of cookies 90 points apart.

#include "Families.h"
#include "art/Painter.h"

#include <cmath>

namespace assetgen {
namespace {

double const kWidth = 768;
double const kHeight = 250;

void drawTray(Painter& p)
{
    cairo_t* cr = p.cr();
    Color wood = Color::rgb(0xc98b4f);
    auto tray = Painter::roundedRect(6, 6, kWidth - 12, kHeight - 14, 36);
    auto floor = Painter::roundedRect(24, 22, kWidth - 48, kHeight - 48, 24);
    p.shadow(tray, 3, 5, 0.3);
    p.fillLit(tray, wood);
    p.stroke(tray, wood.darker(0.45), 3);
    // The floor of the tray, a shade lighter and sunk below the rim.
    p.fillLit(floor, wood.lighter(0.2));
    p.saved([&] {
        cairo_new_path(cr);
        floor(cr);
        cairo_clip(cr);
        for (int line = 0; line < 9; ++line) {
            double y = 34 + line * 22;
            p.stroke([=](cairo_t* k) {
                cairo_move_to(k, 20, y);
                for (double x = 20; x <= kWidth; x += 64)
                    cairo_curve_to(k, x + 20, y - 4 + (line % 3), x + 44, y + 4, x + 64, y);
            }, wood.darker(0.25).withAlpha(0.25), 2);
        }
        // The rim's shade on the floor's top edge.
        p.fill([](cairo_t* k) { cairo_rectangle(k, 0, 22, kWidth, 10); }, palette::ink.withAlpha(0.12));
    });
    p.stroke(floor, wood.darker(0.35), 2);
    p.gloss(kWidth * 0.2, 14, kWidth * 0.15, 4, 0.5);
}

void itemTray(ArtSet& art)
{
    art.add("bricka.png", kWidth, kHeight, drawTray);
}

RegisterArtFamily const family("itemTray", itemTray);

} // namespace
} // namespace assetgen
