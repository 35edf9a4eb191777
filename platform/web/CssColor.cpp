/*
 * Turns CSS colour text into a ui::Color using GDK's colour parser.
 */
#include "web/CssColor.h"

#include <gdk/gdk.h>

#include <string>

namespace web {

std::optional<ui::Color> cssColor(std::string_view text)
{
    // gdk_rgba_parse reads a NUL-terminated C string, which a string_view does not promise, so the
    // text is copied first.
    std::string spec(text);
    GdkRGBA rgba;
    if (!gdk_rgba_parse(&rgba, spec.c_str()))
        return std::nullopt;
    return ui::Color::rgba(rgba.red, rgba.green, rgba.blue, rgba.alpha);
}

} // namespace web
