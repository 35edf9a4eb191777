#pragma once
// media::SoundOutput: the sound device and its mixer (SDL2_mixer over SDL's audio subsystem), as the
// loadable module "zorbel_soundoutput" gives them, and the converter of rate and channels that decoding
// uses for sounds not already in the mixer's format. The mixer library and what it pulls in are many
// shared libraries that the process would otherwise map before main, while sound starts seconds after
// launch: nothing links them, and the AudioEngine loads the module when it first opens the output.
//
// Only the AudioEngine uses it; it keeps the locking and the bookkeeping of channels. The device is
// process-wide: one output open at a time. The finish handler is called on the audio thread, or on
// the calling thread for a halt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace media {

class SoundOutput {
public:
    using FinishHandler = void (*)(int channel);

    virtual ~SoundOutput() = default;

    // Opens the device for interleaved 16-bit samples at `rate` with `channels` channels, mixing
    // `bufferFrames` frames at a time; an empty answer, or why it could not.
    virtual std::string open(int rate, int channels, int bufferFrames) = 0;
    // Stops every channel (reporting nothing: the handler is removed first) and closes the device.
    virtual void close() = 0;
    virtual void setFinishHandler(FinishHandler handler) = 0;

    // Mixer channels, after asking for `count` of them.
    virtual int allocateChannels(int count) = 0;
    // Starts `byteCount` bytes of samples (which must stay alive until the channel finishes) on
    // `channel`, played 1 + `loops` times (-1: until halted); an empty answer, or why it could not.
    virtual std::string play(int channel, std::int16_t const* samples, std::size_t byteCount, int loops, float volume) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual bool isPaused(int channel) = 0;
    // `volume` from 0 to 1.
    virtual void setVolume(int channel, float volume) = 0;
    virtual void halt(int channel) = 0;
};

// The module's entry points, extern "C" under the names below.
// A new output; the caller owns it.
using CreateSoundOutput = SoundOutput* (*)();
inline constexpr char const* kCreateSoundOutputSymbol = "zorbel_create_sound_output";
// Converts interleaved 16-bit `samples` with `channels` channels at `rate` to `toChannels` at `toRate`,
// in place, at the converted length of the sound; false, with `error` set, when it could not (the
// samples are then unchanged). Any thread.
using ConvertSound = bool (*)(std::vector<std::int16_t>& samples, int channels, int rate, int toChannels, int toRate,
    std::string& error);
inline constexpr char const* kConvertSoundSymbol = "zorbel_convert_sound";

} // namespace media
