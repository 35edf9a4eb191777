// The sound output module: media::SoundOutput over SDL2_mixer and SDL's audio subsystem alone, and SDL's
// converter of rate and channels. Loaded by the AudioEngine when it first opens the output, or by
// decoding when a sound is not in the mixer's format; nothing else of the process links SDL.

#include "media/SoundOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// With ZORBEL_TOUCH_SOUND_TIME set (tools/perf/touch-sound.py), each mixed buffer that carries a sound
// started since the last one is reported when its mixing ends, on the monotonic clock.
bool s_reportMix = false;
std::atomic<bool> s_started { false };

void reportMix(void*, Uint8*, int)
{
    if (!s_started.exchange(false))
        return;
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "sound: first mixed buffer at %.3f ms\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
}

class SdlSoundOutput final : public media::SoundOutput {
public:
    ~SdlSoundOutput() override { close(); }

    std::string open(int rate, int channels, int bufferFrames) override
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return SDL_GetError();
        // No allowed changes: SDL converts to whatever the device wants, so decoded sounds always match.
        if (Mix_OpenAudioDevice(rate, AUDIO_S16SYS, channels, bufferFrames, nullptr, 0) != 0) {
            std::string reason = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return reason;
        }
        m_open = true;
        s_reportMix = std::getenv("ZORBEL_TOUCH_SOUND_TIME") != nullptr;
        if (s_reportMix)
            Mix_SetPostMix(reportMix, nullptr);
        return {};
    }

    void close() override
    {
        if (!m_open)
            return;
        m_open = false;
        Mix_ChannelFinished(nullptr);
        if (s_reportMix)
            Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_chunks.clear();
    }

    void setFinishHandler(FinishHandler handler) override { Mix_ChannelFinished(handler); }

    int allocateChannels(int count) override { return Mix_AllocateChannels(count); }

    std::string play(int channel, std::int16_t const* samples, std::size_t byteCount, int loops, float volume) override
    {
        // The mixer reads the chunk while the channel sounds, so each channel keeps its own at a fixed
        // address.
        while (m_chunks.size() <= std::size_t(channel))
            m_chunks.push_back(std::make_unique<Mix_Chunk>());
        Mix_Chunk& chunk = *m_chunks[std::size_t(channel)];
        chunk = Mix_Chunk {};
        chunk.abuf = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(samples));
        chunk.alen = Uint32(byteCount);
        chunk.volume = MIX_MAX_VOLUME;
        setVolume(channel, volume);
        if (Mix_PlayChannel(channel, &chunk, loops < 0 ? -1 : loops) < 0)
            return Mix_GetError();
        // Marked once the mixer has the sound (it mixes under the lock that the play took): the next
        // buffer mixed carries it.
        if (s_reportMix)
            s_started = true;
        return {};
    }

    void pause(int channel) override { Mix_Pause(channel); }
    void resume(int channel) override { Mix_Resume(channel); }
    bool isPaused(int channel) override { return Mix_Paused(channel) != 0; }
    void setVolume(int channel, float volume) override { Mix_Volume(channel, int(std::lround(double(volume) * MIX_MAX_VOLUME))); }
    void halt(int channel) override { Mix_HaltChannel(channel); }

private:
    bool m_open = false;
    std::vector<std::unique_ptr<Mix_Chunk>> m_chunks; // by channel
};

} // namespace

extern "C" __attribute__((visibility("default"))) media::SoundOutput* zorbel_create_sound_output()
{
    return new SdlSoundOutput;
}

// SDL's resampler holds back its filter's tail even when flushed, so silence is fed after the sound
// and the output is cut to the sound's exact converted length.
extern "C" __attribute__((visibility("default"))) bool zorbel_convert_sound(std::vector<std::int16_t>& samples, int channels,
    int rate, int toChannels, int toRate, std::string& error)
{
    if (samples.empty() || (channels == toChannels && rate == toRate))
        return true;
    std::int64_t const sourceFrames = std::int64_t(samples.size()) / channels;
    std::size_t const expectedFrames = std::size_t((sourceFrames * toRate + rate / 2) / rate);
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(channels), rate, AUDIO_S16SYS, Uint8(toChannels), toRate);
    if (!stream) {
        error = SDL_GetError();
        return false;
    }
    std::size_t const frameBytes = std::size_t(channels) * sizeof(std::int16_t);
    std::size_t const chunk = (std::size_t(1) << 20) / frameBytes * frameBytes; // whole frames per put
    auto put = [&](void const* bytes, std::size_t total) {
        for (std::size_t offset = 0; offset < total;) {
            std::size_t const n = std::min(total - offset, chunk);
            if (SDL_AudioStreamPut(stream, static_cast<std::uint8_t const*>(bytes) + offset, int(n)) != 0)
                return false;
            offset += n;
        }
        return true;
    };
    std::vector<std::int16_t> const tail(std::size_t(rate / 10 + 4096) * std::size_t(channels), 0);
    bool ok = put(samples.data(), samples.size() * sizeof(std::int16_t))
        && put(tail.data(), tail.size() * sizeof(std::int16_t)) && SDL_AudioStreamFlush(stream) == 0;
    std::vector<std::int16_t> out;
    if (ok) {
        out.resize(std::size_t(SDL_AudioStreamAvailable(stream)) / sizeof(std::int16_t));
        int const got = SDL_AudioStreamGet(stream, out.data(), int(out.size() * sizeof(std::int16_t)));
        ok = got >= 0;
        if (ok) {
            std::size_t const frames = std::min(std::size_t(got) / sizeof(std::int16_t) / std::size_t(toChannels), expectedFrames);
            out.resize(frames * std::size_t(toChannels));
        }
    }
    if (!ok)
        error = SDL_GetError();
    SDL_FreeAudioStream(stream);
    if (ok)
        samples = std::move(out);
    return ok;
}
