#pragma once
// media::MovieHeader: the movie header box of an MP4 / M4V / QuickTime file ('mvhd' inside the
// top-level 'moov'), which gives the movie's time scale and its duration in that scale. Versions 0
// (32-bit times) and 1 (64-bit times) are read.
//
// The file is outside input: every box size is checked against its container and the file, 64-bit
// and to-the-end sizes are understood, and anything malformed, truncated or unknown is refused with
// the reason rather than guessed at. Reading a file only reads box headers and the header box itself, wherever the
// 'moov' sits (before or after the media data). Any thread.

#include "core/Clock.h"
#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace media {

struct MovieHeader {
    std::uint32_t timeScale = 0; // units per second, never 0 in a header that was read
    std::uint64_t duration = 0;  // in timeScale units

    // The header of the movie held in `bytes` (a whole file), or why there is none.
    static core::Result<MovieHeader> read(std::span<std::uint8_t const> bytes);
    // The header of the movie file at `file`, or why there is none (also a file that cannot be read).
    static core::Result<MovieHeader> readFile(std::filesystem::path const& file);

    // The duration as time; nothing when it is zero or "unknown" (all bits set), or too long to hold.
    std::optional<core::Duration> length() const;
};

} // namespace media
