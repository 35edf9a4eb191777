#pragma once
// web::cssColor: a CSS colour text, as a page's computed style writes it ("rgb(255, 255, 255)",
// "rgba(0, 0, 0, 0)", also names and #rrggbb), as a colour; nothing for text that is no colour.
// GDK's parser reads it.

#include "ui/Color.h"

#include <optional>
#include <string_view>

namespace web {

std::optional<ui::Color> cssColor(std::string_view text);

} // namespace web
