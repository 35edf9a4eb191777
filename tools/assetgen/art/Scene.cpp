// The play scene's own pictures: the floor behind everything, the table top, the soft shadow that
// shows where a dragged cloth will land ("duk_skugga.png") and the vignette laid over the cloth
// ("vinjettering.png") that darkens the screen's edges so that the middle of the table stands out.

#include "Families.h"
#include "art/Painter.h"
#include "art/SceneArt.h"

#include <cmath>

namespace assetgen {

namespace {

Color const kFloor = Color::rgb(0xe9b57a);
Color const kTableWood = Color::rgb(0xc98a4b);

// The table top, in scene points.
double const kTableX = 28, kTableY = 56, kTableWidth = 712, kTableHeight = 930, kTableRadius = 60;

} // namespace

void drawSceneFloor(Painter& p)
{
    cairo_t* cr = p.cr();
    p.saved([&] {
        cairo_scale(cr, p.width() / kSceneWidth, p.height() / kSceneHeight);
        p.fill(Painter::roundedRect(0, 0, kSceneWidth, kSceneHeight, 0), kFloor);
        // Boards running top to bottom, each a shade apart, with a dark seam between them.
        double const board = 96;
        for (int i = 0; i * board < kSceneWidth; ++i) {
            double x = i * board;
            double shade = (i % 3) * 0.06;
            p.fill([&](cairo_t* c) { cairo_rectangle(c, x, 0, board, kSceneHeight); }, kFloor.darker(shade));
            p.stroke([&](cairo_t* c) { cairo_move_to(c, x, 0); cairo_line_to(c, x, kSceneHeight); }, kFloor.darker(0.35), 2);
            // A board ends at a different height on every plank.
            double joint = std::fmod(170 + i * 317.0, kSceneHeight);
            p.stroke([&](cairo_t* c) { cairo_move_to(c, x, joint); cairo_line_to(c, x + board, joint); }, kFloor.darker(0.3), 2);
        }
    });
}

void drawSceneTable(Painter& p)
{
    cairo_t* cr = p.cr();
    p.saved([&] {
        cairo_scale(cr, p.width() / kSceneWidth, p.height() / kSceneHeight);
        auto top = Painter::roundedRect(kTableX, kTableY, kTableWidth, kTableHeight, kTableRadius);
        p.shadow(top, 10, 14, 0.35);
        p.fillLit(top, kTableWood);
        // Wood grain: long soft waves along the table.
        p.saved([&] {
            cairo_new_path(cr);
            top(cr);
            cairo_clip(cr);
            for (int line = 0; line < 14; ++line) {
                double x = kTableX + 30 + line * 50;
                p.stroke([&](cairo_t* c) {
                    cairo_move_to(c, x, kTableY);
                    cairo_curve_to(c, x + 18, kTableY + 300, x - 18, kTableY + 600, x + 6, kTableY + kTableHeight);
                }, kTableWood.darker(0.18).withAlpha(0.5), 3);
            }
            p.gloss(kTableX + 200, kTableY + 160, 220, 110, 0.18);
        });
        p.stroke(Painter::roundedRect(kTableX + 14, kTableY + 14, kTableWidth - 28, kTableHeight - 28, kTableRadius - 14),
            kTableWood.lighter(0.25).withAlpha(0.6), 3);
        p.stroke(top, kTableWood.darker(0.4), 4);
    });
}

namespace {

void sceneArt(ArtSet& art)
{
    art.addForEveryScreen("scene_background.png", kSceneWidth, kSceneHeight, [](Painter& p) { drawSceneFloor(p); });
    art.addForEveryScreen("scene_table.png", kSceneWidth, kSceneHeight, [](Painter& p) { drawSceneTable(p); });

    // Where a dropped cloth lands: a soft, blurred dark patch a little larger than the lifted cloth.
    art.add("duk_skugga.png", 200, 160, [](Painter& p) {
        auto patch = Painter::roundedRect(20, 20, p.width() - 40, p.height() - 40, 18);
        p.shadow(patch, 0, 12, 0.45);
        p.fill(patch, palette::ink.withAlpha(0.22));
    });

    // Clear in the middle, darkening towards the edges and most in the corners.
    art.addForEveryScreen("vinjettering.png", kSceneWidth, kSceneHeight, [](Painter& p) {
        cairo_t* cr = p.cr();
        double cx = p.width() / 2, cy = p.height() / 2;
        double reach = std::hypot(cx, cy);
        p.saved([&] {
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, 1, p.height() / p.width());
            double radius = reach * p.width() / p.height();
            cairo_pattern_t* gradient = cairo_pattern_create_radial(0, 0, radius * 0.45, 0, 0, radius);
            Color edge = palette::ink;
            cairo_pattern_add_color_stop_rgba(gradient, 0, edge.r, edge.g, edge.b, 0);
            cairo_pattern_add_color_stop_rgba(gradient, 0.6, edge.r, edge.g, edge.b, 0.18);
            cairo_pattern_add_color_stop_rgba(gradient, 1, edge.r, edge.g, edge.b, 0.5);
            cairo_set_source(cr, gradient);
            cairo_paint(cr);
            cairo_pattern_destroy(gradient);
        });
    });
}

RegisterArtFamily const family("scene", sceneArt);

} // namespace
} // namespace assetgen
