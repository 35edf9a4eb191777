#pragma once
// assetgen sound files through libsndfile: CAF with 16-bit PCM for effects, MP3 for music, and
// reading any format libsndfile knows (the speech synthesiser's WAV files).

#include "sound/Synth.h"

#include <filesystem>
#include <optional>
#include <string>

namespace assetgen {

// Writes by the file's extension (".caf" or ".mp3"). Answers an error message, or empty on success.
std::string writeSoundFile(std::filesystem::path const& file, Samples const& samples);
// Mono samples at kSampleRate (other rates are resampled, channels mixed down); nothing on failure.
std::optional<Samples> readSoundFile(std::filesystem::path const& file);

} // namespace assetgen
