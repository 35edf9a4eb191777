// The sound output module: media::SoundOutput over SDL2_mixer and SDL's audio subsystem alone. Loaded
// by the AudioEngine when it first opens the output; nothing else of the process links the mixer.

#include "media/SoundOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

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
        return {};
    }

    void close() override
    {
        if (!m_open)
            return;
        m_open = false;
        Mix_ChannelFinished(nullptr);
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
