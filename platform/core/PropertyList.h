#pragma once
// core::PropertyList: property lists (XML or binary) to Value and back, through libplist.
// Reading detects the format; anything that is not a property list answers nothing, and so does a
// list nested deeper than kMaxDepth arrays and dictionaries (the parser underneath recurses, so a
// hostile file could otherwise exhaust the stack).
// Booleans, integers, reals, texts, data, dates (seconds since the reference date, exact in binary
// lists, whole seconds in XML as the format writes them), arrays and dictionaries map one to one.
// A property list has no null: null members are left out when writing, and a null root writes
// an empty text or no bytes.

#include "core/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace core::PropertyList {

inline constexpr int kMaxDepth = 512;

std::optional<Value> parse(Value::Bytes const& bytes);
std::optional<Value> parse(std::string_view bytes);
std::optional<Value> readFile(std::filesystem::path const& path);

std::string toXML(Value const& value);
Value::Bytes toBinary(Value const& value);

} // namespace core::PropertyList
