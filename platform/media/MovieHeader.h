#pragma once
// media::MovieHeader: the movie header box of an MP4 / M4V / QuickTime file ('mvhd' inside the
// top-level 'moov'), which gives the movie's time scale and its duration in that scale. Versions 0
// (32-bit times) and 1 (64-bit times) are read.
//
// The file is outside input: every box size is checked against its container and the file, 64-bit
// and to-the-end sizes are understood, and anything malformed, truncated or unknown answers nothing
// rather than a guess. Reading a file only reads box headers and the header box itself, wherever the
// 'moov' sits (before or after the media data). Any thread.

#include "core/Clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace media {

struct MovieHeader {
    std::uint32_t timeScale = 0; // units per second, never 0 in a header that was read
    std::uint64_t duration = 0;  // in timeScale units

    // The header of the movie held in `bytes` (a whole file); nothing when there is none.
    static std::optional<MovieHeader> read(std::span<std::uint8_t const> bytes);
    // The header of the movie file at `file`; nothing when it cannot be opened or read.
    static std::optional<MovieHeader> readFile(std::filesystem::path const& file);

    // The duration as time; nothing when it is zero or "unknown" (all bits set), or too long to hold.
    std::optional<core::Duration> length() const;
};

} // namespace media
