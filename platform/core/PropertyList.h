#pragma once
// core::PropertyList: property lists (XML or binary) to Value and back, through libplist.
// Reading detects the format and never aborts or throws, whatever the bytes: anything that is not a
// property list is refused with the reason, and so is a list nested deeper than kMaxDepth arrays and
// dictionaries (the parser underneath recurses, so a hostile file could otherwise exhaust the stack)
// and one with a NUL character inside a string or key (which the parser underneath cannot take).
// readFile() also refuses, with the reason, a file that is missing, a folder or unreadable.
// Booleans, integers, reals, texts, data, dates (seconds since the reference date, exact in binary
// lists, whole seconds in XML as the format writes them), arrays and dictionaries map one to one.
// A property list has no null: null members are left out when writing, and a null root writes
// an empty text or no bytes.

#include "core/Result.h"
#include "core/Value.h"

#include <filesystem>
#include <string_view>
#include <string>

namespace core::PropertyList {

inline constexpr int kMaxDepth = 512;

Result<Value> parse(Value::Bytes const& bytes);
Result<Value> parse(std::string_view bytes);
Result<Value> readFile(std::filesystem::path const& path);

std::string toXML(Value const& value);
Value::Bytes toBinary(Value const& value);

} // namespace core::PropertyList
