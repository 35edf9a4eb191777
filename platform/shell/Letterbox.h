#pragma once
// shell::Letterbox: where the simulated screen sits in a widget of some size. The screen keeps its
// aspect ratio and is scaled to fit, centred, with bars on the two sides that are left over. Maps
// widget coordinates (GDK's, in widget pixels as GTK reports them) to screen points and back. A plain
// value; recompute it whenever the widget's size changes.

#include "ui/Geometry.h"

namespace shell {

struct Letterbox {
    // Screen points to widget units.
    double scale = 1;
    // Where the screen's top-left corner is in the widget.
    double offsetX = 0;
    double offsetY = 0;
    ui::Size screen;

    // The fit of a screen of `screen` points into a widget of `widgetWidth` x `widgetHeight`. An empty
    // widget or screen answers scale 0 (nothing is shown and every point maps to the screen's origin).
    static Letterbox fit(ui::Size screen, double widgetWidth, double widgetHeight);

    // Widget coordinates to screen points (not clamped: a point in a bar maps outside the screen).
    ui::Point toScreen(double widgetX, double widgetY) const;
    // Screen points to widget coordinates.
    ui::Point toWidget(ui::Point screenPoint) const;
    // Whether a widget point falls on the screen (not in a bar). Min edges inside, max edges outside.
    bool containsWidgetPoint(double widgetX, double widgetY) const;
    // The screen's rectangle in widget coordinates.
    ui::Rect screenRectInWidget() const;
};

} // namespace shell
