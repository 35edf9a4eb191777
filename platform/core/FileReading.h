#pragma once
// core::readWholeFile: the bytes of a file, for readers of outside files (property lists, strings
// tables, interface files, sounds). Never throws: a missing file, a folder, something that is not a
// regular file, a file larger than `maxBytes` or a read error is refused with the reason (which does
// not name the file; the caller's log line does). Any thread.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace core {

inline constexpr std::uintmax_t kDefaultMaxFileBytes = 64u << 20;

Result<std::string> readWholeFile(std::filesystem::path const& path, std::uintmax_t maxBytes = kDefaultMaxFileBytes);

} // namespace core
