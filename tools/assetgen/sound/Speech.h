#pragma once
// assetgen speech: short spoken lines for the guests, made by the espeak-ng program (run directly
// with an argument vector, never through a shell). Each line is cached by a hash of its arguments in
// the cache folder, so that rebuilding does not speak everything again. When the program is missing
// or fails, a wordless sung "voice" of the same pitch stands in, so that the build still succeeds.

#include "sound/Synth.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace assetgen {

struct Voice {
    std::string variant; // espeak-ng voice, e.g. "en-us+f3"
    int pitch = 50;      // 0..99
    int speed = 150;     // words per minute
};

void setSpeechCacheDirectory(std::filesystem::path directory);
Samples speak(Voice const& voice, std::string_view text);

} // namespace assetgen
