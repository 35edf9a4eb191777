/*
 * Builds the demo's views into a root view. Helper functions draw each picture with cairo onto a
 * pixel surface twice its point size and hand it to ui::Image. build sizes every view by one unit
 * that fits a 768 x 1024 layout into the root's bounds. It nests the cup inside the clipping
 * panel, starts the star's endless rotation on its layer, and tags the star and the draggable box.
 */
#include "demo/DemoScene.h"

#include "demo/DraggableView.h"

#include "ui/BasicAnimation.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/View.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace demo {

namespace {

// A picture of `size` points at scale 2, drawn by `draw` in points.
std::shared_ptr<ui::Image const> drawn(double size, std::function<void(cairo_t*)> const& draw)
{
    // At scale 2, a 128-point picture gets a 256 x 256 pixel surface; int() drops any fraction.
    int pixels = int(size * 2);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    // Lets each lambda draw in points while every point covers two pixels.
    cairo_scale(cr, 2, 2);
    draw(cr);
    // The context goes and the surface is flushed before the image takes the surface, so all
    // drawing has reached its pixels.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return ui::Image::adoptSurface(surface, 2);
}

std::shared_ptr<ui::Image const> sun()
{
    return drawn(128, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 0.8, 0.1);
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Twelve rays, 30 degrees apart, from radius 44 to 60 about (64, 64); i = 3 gives a =
        // pi/2, a ray from (64, 108) to (64, 124).
        for (int i = 0; i < 12; ++i) {
            double a = i * std::numbers::pi / 6;
            cairo_move_to(cr, 64 + std::cos(a) * 44, 64 + std::sin(a) * 44);
            cairo_line_to(cr, 64 + std::cos(a) * 60, 64 + std::sin(a) * 60);
            cairo_stroke(cr);
        }
        cairo_arc(cr, 64, 64, 36, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
    });
}

std::shared_ptr<ui::Image const> cup()
{
    return drawn(96, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.95, 0.3, 0.5);
        cairo_move_to(cr, 16, 30);
        cairo_line_to(cr, 70, 30);
        cairo_line_to(cr, 64, 84);
        cairo_line_to(cr, 22, 84);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, 7);
        // The half circle from -pi/2 to pi/2 about (72, 52) is the handle on the cup's right.
        cairo_arc(cr, 72, 52, 12, -std::numbers::pi / 2, std::numbers::pi / 2);
        cairo_stroke(cr);
    });
}

std::shared_ptr<ui::Image const> star()
{
    return drawn(100, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        // Ten points alternate between radius 48 and 20, 36 degrees apart, starting straight up;
        // the first line_to, with no current point, acts as a move.
        for (int i = 0; i < 10; ++i) {
            double a = i * std::numbers::pi / 5 - std::numbers::pi / 2;
            double r = i % 2 ? 20 : 48;
            cairo_line_to(cr, 50 + std::cos(a) * r, 50 + std::sin(a) * r);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

// A checker tile of 16 x 16 points.
std::shared_ptr<ui::Image const> checker()
{
    return drawn(16, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.55, 0.35, 0.75);
        // The whole tile is painted dark, then two light quarters on one diagonal, so tiled copies
        // form a checkerboard.
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.7, 0.5, 0.9);
        cairo_rectangle(cr, 0, 0, 8, 8);
        cairo_rectangle(cr, 8, 8, 8, 8);
        cairo_fill(cr);
    });
}

} // namespace

void DemoScene::build(ui::View& root)
{
    ui::Rect b = root.bounds();
    double w = b.size.width, h = b.size.height;
    // The smaller ratio keeps the whole layout on screen: a 1536 x 1024 root gives min(2, 1) = 1.
    double unit = std::min(w / 768, h / 1024);

    auto backdrop = ui::View::make(b);
    backdrop->setBackgroundColor(ui::Color::rgba(0.55, 0.8, 0.95));
    root.addSubview(backdrop);

    ui::Color const colours[] = { ui::Color::rgba(0.9, 0.2, 0.2), ui::Color::rgba(0.2, 0.75, 0.3), ui::Color::rgba(0.2, 0.3, 0.9) };
    for (int i = 0; i < 3; ++i) {
        // Squares 120 units wide at x = 40, 180 and 320 units.
        auto square = ui::View::make({ (40 + i * 140) * unit, 40 * unit, 120 * unit, 120 * unit });
        square->setBackgroundColor(colours[i]);
        root.addSubview(square);
    }

    auto sunView = ui::ImageView::make(sun());
    // Right-aligned with a 40-unit margin, since w - 168u + 128u = w - 40u.
    sunView->setFrame({ w - 168 * unit, 36 * unit, 128 * unit, 128 * unit });
    root.addSubview(sunView);

    auto label = ui::Label::make({ 40 * unit, 190 * unit, w - 80 * unit, 60 * unit });
    label->setText("Hello from the platform layer");
    label->setFont(ui::Font::boldSystemFont(36 * unit));
    label->setTextColor(ui::Color::rgba(0.1, 0.1, 0.3));
    label->setTextAlignment(ui::TextAlignment::Center);
    root.addSubview(label);

    auto panel = ui::View::make({ 40 * unit, 280 * unit, w - 80 * unit, 240 * unit });
    panel->setBackgroundColor(ui::Color::patternImage(checker()));
    panel->setAlpha(0.8);
    // The cup, placed in panel coordinates, is cut off at the panel's edges.
    panel->setClipsToBounds(true);
    root.addSubview(panel);

    auto cupView = ui::ImageView::make(cup());
    cupView->setFrame({ 40 * unit, 40 * unit, 160 * unit, 160 * unit });
    cupView->setContentMode(ui::ContentMode::ScaleAspectFit);
    panel->addSubview(cupView);

    auto starView = ui::ImageView::make(star());
    starView->setFrame({ w / 2 - 50 * unit, 560 * unit, 100 * unit, 100 * unit });
    starView->setBackgroundColor(ui::Color::rgba(0.95, 0.6, 0.1));
    starView->setTag(kStarTag);
    root.addSubview(starView);
    // One turn, 0 to 2 pi, every 4 s, repeating without end, under the key "turn".
    auto turn = ui::BasicAnimation::make("transform.rotation.z");
    turn->setFromValue(0.0);
    turn->setToValue(2 * std::numbers::pi);
    turn->setDuration(core::seconds(4));
    turn->setRepeatCount(ui::Animation::kRepeatForever);
    starView->layer().addAnimation(*turn, "turn");

    // Centred horizontally, its top 260 units above the root's bottom edge.
    auto box = std::make_shared<DraggableView>(ui::Rect { w / 2 - 60 * unit, h - 260 * unit, 120 * unit, 120 * unit });
    box->setBackgroundColor(ui::Color::rgba(1, 0.55, 0.1));
    box->setTag(kDraggableTag);
    root.addSubview(box);
}

} // namespace demo
