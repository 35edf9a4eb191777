#include "media/AudioEngine.h"

#include "core/Check.h"
#include "core/Context.h"

#include "core/Log.h"
#include "media/AudioPlayer.h"
#include "media/DecodedSound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>

namespace media {

namespace {

constexpr int firstChannelCount = 16;
// Frames per mixed buffer: about 12 ms at 44.1 kHz, so that a sound starts without audible delay.
constexpr int bufferFrames = 512;

int mixerVolume(float volume)
{
    return int(std::lround(double(volume) * MIX_MAX_VOLUME));
}

} // namespace

// A mixer channel and the play that holds it. A slot is held (ticket non-zero) from the play's start
// until the main thread has handled the mixer's finish report for it, so a channel is never handed to
// a new play while the report of the old one is on its way.
struct AudioEngine::Slot {
    std::uint64_t ticket = 0;
    Mix_Chunk chunk {};
    std::shared_ptr<DecodedSound const> sound; // keeps the samples alive while the mixer reads them
    std::weak_ptr<AudioPlayer> player; // cleared when the player stops or goes away
    bool heldBySuspension = false; // paused by setSuspended(), resumed when it ends
};

AudioEngine& AudioEngine::shared()
{
    return core::Context::current().service<AudioEngine>([] { return std::shared_ptr<AudioEngine>(new AudioEngine); });
}

AudioEngine::AudioEngine()
    : m_loop(&core::RunLoop::main()) // made first, so it outlives the engine in the context
{
}

AudioEngine::~AudioEngine()
{
    close();
}

void AudioEngine::configure(AudioEngineMode mode, core::RunLoop& loop)
{
    ZORBEL_CHECK(m_players.load() == 0, "configure the audio engine before making the first player");
    if (mode != AudioEngineMode::Device)
        close();
    m_mode = mode;
    m_loop = &loop;
    std::lock_guard lock(m_openLock);
    m_openAttempted = false;
}

bool AudioEngine::open()
{
    if (m_mode.load() != AudioEngineMode::Device)
        return false;
    if (m_open.load())
        return true;
    std::lock_guard lock(m_openLock);
    if (m_openAttempted)
        return m_open.load();
    m_openAttempted = true;

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::Log::system(std::string("Sound output unavailable, playing silently: ") + SDL_GetError());
        return false;
    }
    // No allowed changes: SDL converts to whatever the device wants, so decoded sounds always match.
    if (Mix_OpenAudioDevice(DecodedSound::sampleRate, AUDIO_S16SYS, DecodedSound::channelCount, bufferFrames,
            nullptr, 0)
        != 0) {
        core::Log::system(std::string("Sound output unavailable, playing silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int const channels = Mix_AllocateChannels(firstChannelCount);
    {
        std::lock_guard slotLock(m_slotLock);
        m_slots.clear();
        for (int i = 0; i < channels; ++i)
            m_slots.push_back(std::make_unique<Slot>());
    }
    s_deviceOwner = this;
    Mix_ChannelFinished(&AudioEngine::channelFinishedOnAudioThread);
    m_open = true;
    return true;
}

bool AudioEngine::isOpen() const
{
    return m_open.load();
}

void AudioEngine::close()
{
    std::vector<std::unique_ptr<Slot>> slots;
    {
        std::lock_guard lock(m_openLock);
        m_openAttempted = false;
        if (!m_open.load())
            return;
        m_open = false;
        {
            std::lock_guard slotLock(m_slotLock);
            slots.swap(m_slots);
        }
        // The slots are gone, so the halts below report nothing; the samples stay alive until the
        // mixer has stopped reading them.
        Mix_ChannelFinished(nullptr);
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        s_deviceOwner = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    auto& loop = *m_loop.load();
    for (auto& slot : slots) {
        if (slot->ticket == 0)
            continue;
        loop.post([player = slot->player, ticket = slot->ticket] {
            if (auto strong = player.lock())
                strong->outputDidFinish({}, ticket, false);
        });
    }
}

void AudioEngine::setListener(Listener listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listener = std::move(listener);
}

int AudioEngine::channelCount() const
{
    std::lock_guard lock(m_slotLock);
    return int(m_slots.size());
}

int AudioEngine::startChannel(PlayerKey, std::uint64_t ticket, std::shared_ptr<DecodedSound const> sound, int loops,
    float volume, std::weak_ptr<AudioPlayer> player)
{
    if (!sound || sound->byteCount() == 0 || !open())
        return -1;
    int channel = -1;
    Mix_Chunk* chunk = nullptr;
    int held = 0;
    {
        std::lock_guard lock(m_slotLock);
        held = int(m_slots.size());
        for (int i = 0; i < held; ++i) {
            if (m_slots[std::size_t(i)]->ticket == 0) {
                channel = i;
                break;
            }
        }
    }
    if (channel < 0) {
        // Every channel is held: double them. Only the main thread allocates, so `held` is still current.
        int const allocated = Mix_AllocateChannels(held * 2);
        std::lock_guard lock(m_slotLock);
        while (int(m_slots.size()) < allocated)
            m_slots.push_back(std::make_unique<Slot>());
        if (allocated <= held)
            return -1;
        channel = held;
    }
    {
        std::lock_guard lock(m_slotLock);
        Slot& slot = *m_slots[std::size_t(channel)];
        slot.ticket = ticket;
        slot.sound = std::move(sound);
        slot.player = std::move(player);
        slot.chunk.allocated = 0;
        slot.chunk.abuf = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(slot.sound->samples().data()));
        slot.chunk.alen = Uint32(slot.sound->byteCount());
        slot.chunk.volume = MIX_MAX_VOLUME;
        chunk = &slot.chunk;
    }
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loops < 0 ? -1 : loops) < 0) {
        core::Log::system(std::string("Sound could not start: ") + Mix_GetError());
        std::lock_guard lock(m_slotLock);
        *m_slots[std::size_t(channel)] = Slot {};
        return -1;
    }
    if (m_suspended) {
        // Started in the background: it sounds when the app comes back.
        Mix_Pause(channel);
        std::lock_guard lock(m_slotLock);
        m_slots[std::size_t(channel)]->heldBySuspension = true;
    }
    return channel;
}

bool AudioEngine::holds(int channel, std::uint64_t ticket) const
{
    std::lock_guard lock(m_slotLock);
    return channel >= 0 && std::size_t(channel) < m_slots.size() && m_slots[std::size_t(channel)]->ticket == ticket;
}

// Only the main thread hands slots out or frees them, so a slot that holds the ticket here still holds
// it when the mixer is called just after.
void AudioEngine::pauseChannel(PlayerKey, int channel, std::uint64_t ticket)
{
    if (!holds(channel, ticket))
        return;
    Mix_Pause(channel);
    std::lock_guard lock(m_slotLock);
    m_slots[std::size_t(channel)]->heldBySuspension = false; // its player's pause outlasts the suspension
}

void AudioEngine::resumeChannel(PlayerKey, int channel, std::uint64_t ticket)
{
    if (!holds(channel, ticket))
        return;
    if (m_suspended) {
        std::lock_guard lock(m_slotLock);
        m_slots[std::size_t(channel)]->heldBySuspension = true;
        return;
    }
    Mix_Resume(channel);
}

void AudioEngine::setSuspended(bool suspended)
{
    if (m_suspended == suspended)
        return;
    m_suspended = suspended;
    if (!m_open)
        return;
    // The mixer is called outside the slot lock (it reports finished channels under its own). Only
    // the main thread hands channels out, so the list stays true in between.
    std::vector<int> channels;
    {
        std::lock_guard lock(m_slotLock);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            if (suspended ? m_slots[i]->ticket != 0 : m_slots[i]->heldBySuspension)
                channels.push_back(int(i));
        }
    }
    for (int channel : channels) {
        if (!suspended) {
            Mix_Resume(channel);
        } else if (!Mix_Paused(channel)) {
            Mix_Pause(channel);
        } else {
            continue; // its player paused it: it stays paused
        }
        std::lock_guard lock(m_slotLock);
        m_slots[std::size_t(channel)]->heldBySuspension = suspended;
    }
}

void AudioEngine::setChannelVolume(PlayerKey, int channel, std::uint64_t ticket, float volume)
{
    if (holds(channel, ticket))
        Mix_Volume(channel, mixerVolume(volume));
}

void AudioEngine::haltChannel(PlayerKey, int channel, std::uint64_t ticket)
{
    {
        std::lock_guard lock(m_slotLock);
        if (channel < 0 || std::size_t(channel) >= m_slots.size() || m_slots[std::size_t(channel)]->ticket != ticket)
            return;
        m_slots[std::size_t(channel)]->player.reset();
    }
    // The mixer reports the halt at once (on this thread); the slot is freed when that report is handled.
    Mix_HaltChannel(channel);
}

void AudioEngine::report(PlayerKey, AudioEvent const& event)
{
    Listener listener;
    {
        std::lock_guard lock(m_listenerLock);
        listener = m_listener;
    }
    if (listener)
        listener(event);
}

void AudioEngine::channelFinishedOnAudioThread(int channel)
{
    if (AudioEngine* engine = s_deviceOwner.load())
        engine->channelFinished(channel);
}

void AudioEngine::channelFinished(int channel)
{
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_slotLock);
        if (channel < 0 || std::size_t(channel) >= m_slots.size())
            return;
        ticket = m_slots[std::size_t(channel)]->ticket;
    }
    if (ticket == 0)
        return;
    m_loop.load()->post([this, channel, ticket] { channelDidFinish(channel, ticket); });
}

void AudioEngine::channelDidFinish(int channel, std::uint64_t ticket)
{
    std::shared_ptr<AudioPlayer> player;
    std::shared_ptr<DecodedSound const> sound; // released after the lock, outside the mixer
    {
        std::lock_guard lock(m_slotLock);
        if (std::size_t(channel) >= m_slots.size() || m_slots[std::size_t(channel)]->ticket != ticket)
            return;
        Slot& slot = *m_slots[std::size_t(channel)];
        player = slot.player.lock();
        sound = std::move(slot.sound);
        slot = Slot {};
    }
    if (player)
        player->outputDidFinish({}, ticket, true);
}

} // namespace media
