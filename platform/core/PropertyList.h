#pragma once
// core::PropertyList: property lists (XML or binary) to Value and back, through libplist.
// Reading detects the format; anything that is not a property list answers nothing.

#include "core/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace core::PropertyList {

std::optional<Value> parse(Value::Bytes const& bytes);
std::optional<Value> parse(std::string_view bytes);
std::optional<Value> readFile(std::filesystem::path const& path);

std::string toXML(Value const& value);
Value::Bytes toBinary(Value const& value);

} // namespace core::PropertyList
