/*
 * Computes a uniform scale and centred offsets that fit the screen into the widget, and maps
 * points both ways with them; a zero scale marks an empty fit.
 */
#include "shell/Letterbox.h"

#include <algorithm>

namespace shell {

Letterbox Letterbox::fit(ui::Size screen, double widgetWidth, double widgetHeight)
{
    Letterbox box;
    box.screen = screen;
    if (screen.width <= 0 || screen.height <= 0 || widgetWidth <= 0 || widgetHeight <= 0) {
        // The offsets stay 0, so every widget point maps to the origin.
        box.scale = 0;
        return box;
    }
    // A 320 x 480 screen in an 800 x 600 widget: scale min(2.5, 1.25) = 1.25, offsetX (800 - 400)
    // / 2 = 200, offsetY 0, so the bars are at the sides.
    box.scale = std::min(widgetWidth / screen.width, widgetHeight / screen.height);
    box.offsetX = (widgetWidth - screen.width * box.scale) / 2;
    box.offsetY = (widgetHeight - screen.height * box.scale) / 2;
    return box;
}

ui::Point Letterbox::toScreen(double widgetX, double widgetY) const
{
    if (scale <= 0)
        return {};
    // The inverse of toWidget(), guarded against dividing by a zero scale.
    return { (widgetX - offsetX) / scale, (widgetY - offsetY) / scale };
}

ui::Point Letterbox::toWidget(ui::Point p) const
{
    return { offsetX + p.x * scale, offsetY + p.y * scale };
}

bool Letterbox::containsWidgetPoint(double widgetX, double widgetY) const
{
    if (scale <= 0)
        return false;
    // Maps the point to the screen and tests it against the screen's rectangle at the origin.
    return ui::Rect({}, screen).contains(toScreen(widgetX, widgetY));
}

ui::Rect Letterbox::screenRectInWidget() const
{
    return { offsetX, offsetY, screen.width * scale, screen.height * scale };
}

} // namespace shell
