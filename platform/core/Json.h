#pragma once
// core::Json: JSON text to Value and back, through nlohmann-json.
// Reading accepts top-level fragments ("true", "\"abc\"", "12"). Outside input is checked: text that is
// not valid UTF-8, or nested deeper than the limit, answers nothing, as does anything that is not JSON.
// Integers read as integers, other numbers as reals, true/false as booleans.
// Writing is compact UTF-8 (no blanks); reals in their shortest exact form, integers without ".0";
// a value holding data, a date or a non-finite real cannot be written and answers nothing.

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace core::Json {

inline constexpr int kDefaultMaxDepth = 64;

std::optional<Value> parse(std::string_view text, int maxDepth = kDefaultMaxDepth);
std::optional<std::string> serialize(Value const& value);

} // namespace core::Json
