#pragma once
// core::Json: JSON text to Value and back, through nlohmann-json.
// Reading accepts top-level fragments ("true", "\"abc\"", "12"). Outside input is checked: text that is
// not valid UTF-8, or nested deeper than the limit (arrays and objects within each other; a lone
// scalar is depth 0), is refused with the reason, as is anything that is not JSON. Deep input is refused as it
// is read, never recursed into. Integers that fit 64 bits read as integers, other numbers as reals
// (a number too large for a real is refused), true/false as booleans. Of repeated keys the last
// wins. Neither function throws.
// Writing is compact UTF-8 (no blanks); reals in their shortest exact form ("0.5", "1e+30", and an
// integral real as "2.0"), integers without ".0"; a text that is not valid UTF-8,
// a value holding data, a date or a non-finite real cannot be written and answers nothing.

#include "core/Result.h"
#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace core::Json {

inline constexpr int kDefaultMaxDepth = 64;

Result<Value> parse(std::string_view text, int maxDepth = kDefaultMaxDepth);
std::optional<std::string> serialize(Value const& value);

} // namespace core::Json
