// A guest's place mat: a woven straw mat, 380 points square like the mat's view, with a red border
// (a plate lies at (140, 180) and a cup at (250, 60) of it, turned with the guest's seat). The mat
// looks the same turned by any quarter turn, so one picture serves all three places, and its middle
// tone lets the white outlines of the spots show on it.

#include "Families.h"
#include "art/Painter.h"

#include <cmath>

namespace assetgen {
namespace {

double const kSize = 380;
double const kInset = 12;

void drawMat(Painter& p)
{
    cairo_t* cr = p.cr();
    Color straw = Color::rgb(0xd4a857);
    auto mat = Painter::roundedRect(kInset, kInset, kSize - 2 * kInset, kSize - 2 * kInset, 44);
    p.shadow(mat, 4, 5, 0.28);
    p.fillLit(mat, straw);
    p.saved([&] {
        cairo_new_path(cr);
        mat(cr);
        cairo_clip(cr);
        // The weave: bands across, with the crossing threads showing between them.
        for (double y = kInset; y < kSize; y += 16)
            p.fill([=](cairo_t* k) { cairo_rectangle(k, 0, y, kSize, 8); }, straw.darker(0.1).withAlpha(0.7));
        for (double x = kInset + 10; x < kSize; x += 24) {
            for (double y = kInset; y < kSize; y += 32)
                p.stroke([=](cairo_t* k) { cairo_move_to(k, x, y + 2); cairo_line_to(k, x, y + 14); }, straw.lighter(0.3).withAlpha(0.6), 2);
        }
    });
    // A red border a little inside the edge.
    p.stroke(Painter::roundedRect(kInset + 16, kInset + 16, kSize - 2 * kInset - 32, kSize - 2 * kInset - 32, 30), palette::red.withAlpha(0.85), 6);
    p.stroke(mat, straw.darker(0.45), 3);
    p.gloss(kSize * 0.3, kSize * 0.2, kSize * 0.22, kSize * 0.08, 0.35);
}

void placeMats(ArtSet& art)
{
    art.add("tablett.png", kSize, kSize, drawMat);
}

RegisterArtFamily const family("placeMats", placeMats);

} // namespace
} // namespace assetgen
