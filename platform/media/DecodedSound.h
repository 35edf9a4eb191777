#pragma once
// media::DecodedSound: one sound file decoded to the mixer's format (interleaved signed 16-bit stereo
// at 44.1 kHz), immutable, shared by every player of the same file data. Decoding reads the file from
// memory with libsndfile (CAF, WAV, AIFF, OGG, FLAC, MP3 and the rest it knows) and converts rate and
// channels with the sound output module's converter (media/SoundOutput.h). Thread-safe: the start-up job decodes while the main thread plays.
//
// decode() keeps its answer for as long as the data object lives, so that players made of one data
// object decode it once. A caller that keeps sounds by its own key decodes with decodeUncached() and
// keeps the answer instead of the bytes.

#include "core/Clock.h"
#include "core/Result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace media {

class DecodedSound {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int channelCount = 2;

    // A sound, or the reason there is none.
    using Result = core::Result<std::shared_ptr<DecodedSound const>>;

    // Decodes `data`, or answers what was decoded (or refused) for this same data object before.
    static Result decode(std::shared_ptr<std::vector<std::uint8_t> const> const& data);
    // Always decodes; nothing is kept.
    static Result decodeUncached(std::span<std::uint8_t const> bytes);

    DecodedSound(std::vector<std::int16_t> samples, std::int64_t sourceFrames, int sourceRate);

    // The sound's length as the file gives it (source frames at the source rate).
    core::Duration duration() const { return m_duration; }
    // Interleaved stereo samples at sampleRate.
    std::vector<std::int16_t> const& samples() const { return m_samples; }
    std::size_t frameCount() const { return m_samples.size() / channelCount; }
    std::size_t byteCount() const { return m_samples.size() * sizeof(std::int16_t); }

private:
    std::vector<std::int16_t> m_samples;
    core::Duration m_duration {};
};

} // namespace media
