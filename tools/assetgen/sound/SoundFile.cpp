/*
 * Writes and reads mono sound files through libsndfile. writeSoundFile picks the container and
 * codec from the path's extension, turns on clipping, sets a constant bitrate for MP3, writes
 * every sample as one float frame and reports the first error as a message. readSoundFile takes
 * whatever libsndfile can open, averages all channels into one and resamples the result to
 * kSampleRate, so callers always get the format that Synth works in.
 */
#include "sound/SoundFile.h"

#include <sndfile.h>

#include <algorithm>

namespace assetgen {

std::string writeSoundFile(std::filesystem::path const& file, Samples const& samples)
{
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    // The extension comparison is case-sensitive, so a path ending in ".CAF" falls through to the
    // unknown-format message.
    if (file.extension() == ".caf")
        info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    else if (file.extension() == ".mp3")
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    else
        return "unknown sound format: " + file.string();

    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    // With a null handle, sf_strerror reports why the last sf_open failed.
    if (!out)
        return "cannot write " + file.string() + ": " + sf_strerror(nullptr);
    // Clip instead of wrapping around when a float lies outside -1..1.
    sf_command(out, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (file.extension() == ".mp3") {
        int mode = SF_BITRATE_MODE_CONSTANT;
        sf_command(out, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        double level = 0.5; // about 160 kbit/s
        sf_command(out, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    // With one channel a frame is one sample, so the frame count passed here equals
    // samples.size().
    sf_count_t written = sf_writef_float(out, samples.data(), sf_count_t(samples.size()));
    std::string error = written == sf_count_t(samples.size()) ? std::string() : "short write to " + file.string();
    // A failed close is reported only when the write itself succeeded, so the earlier and more
    // specific error is kept.
    if (sf_close(out) != 0 && error.empty())
        error = "cannot finish " + file.string();
    return error;
}

std::optional<Samples> readSoundFile(std::filesystem::path const& file)
{
    SF_INFO info{};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    if (!in)
        return std::nullopt;
    // Rejects headers that would give a zero-sized or negative buffer below.
    if (info.channels < 1 || info.frames < 0) {
        sf_close(in);
        return std::nullopt;
    }
    // Frames are interleaved: frame i, channel c sits at i * channels + c.
    std::vector<float> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
    sf_count_t read = sf_readf_float(in, interleaved.data(), info.frames);
    sf_close(in);
    // The read may return fewer frames than the header promised; a negative count is clamped to an
    // empty result.
    Samples mono(std::size_t(std::max<sf_count_t>(read, 0)));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[i * std::size_t(info.channels) + std::size_t(c)];
        // Channels are averaged rather than summed, so stereo 0.8 and 0.2 gives 0.5 and cannot
        // exceed the loudest input channel.
        mono[i] = sum / float(info.channels);
    }
    // resample returns the samples unchanged when the rate is already kSampleRate or nothing was
    // read.
    return resample(mono, info.samplerate);
}

} // namespace assetgen
