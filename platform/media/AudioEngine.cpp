#include "media/AudioEngine.h"

#include "core/Check.h"
#include "core/Context.h"
#include "core/LoadableModule.h"
#include "core/Log.h"
#include "media/AudioPlayer.h"
#include "media/DecodedSound.h"
#include "media/SoundOutput.h"

namespace media {

namespace {

constexpr int firstChannelCount = 16;
// Frames per mixed buffer: about 12 ms at 44.1 kHz, so that a sound starts without audible delay.
constexpr int bufferFrames = 512;

} // namespace

// A mixer channel and the play that holds it. A slot is held (ticket non-zero) from the play's start
// until the main thread has handled the mixer's finish report for it, so a channel is never handed to
// a new play while the report of the old one is on its way.
struct AudioEngine::Slot {
    std::uint64_t ticket = 0;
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
    , m_outputModule(core::modulePath(ZORBEL_SOUND_OUTPUT_MODULE))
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

    if (!m_outputLoadAttempted) {
        m_outputLoadAttempted = true;
        auto create = core::loadModuleEntryAs<CreateSoundOutput>(m_outputModule, kCreateSoundOutputSymbol);
        if (create)
            m_output.reset((*create)());
        else
            core::Log::system("Sound output module did not load, playing silently: " + create.error());
    }
    if (!m_output)
        return false;
    if (auto failure = m_output->open(DecodedSound::sampleRate, DecodedSound::channelCount, bufferFrames); !failure.empty()) {
        core::Log::system("Sound output unavailable, playing silently: " + failure);
        return false;
    }
    int const channels = m_output->allocateChannels(firstChannelCount);
    {
        std::lock_guard slotLock(m_slotLock);
        m_slots.clear();
        for (int i = 0; i < channels; ++i)
            m_slots.push_back(std::make_unique<Slot>());
    }
    s_deviceOwner = this;
    m_output->setFinishHandler(&AudioEngine::channelFinishedOnAudioThread);
    m_open = true;
    return true;
}

bool AudioEngine::isOpen() const
{
    return m_open.load();
}

void AudioEngine::setOutputModule(std::string path)
{
    std::lock_guard lock(m_openLock);
    ZORBEL_CHECK(!m_open.load(), "close the audio output before choosing its module");
    m_outputModule = std::move(path);
    m_output.reset();
    m_outputLoadAttempted = false;
    m_openAttempted = false;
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
        m_output->close();
        s_deviceOwner = nullptr;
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
        int const allocated = m_output->allocateChannels(held * 2);
        std::lock_guard lock(m_slotLock);
        while (int(m_slots.size()) < allocated)
            m_slots.push_back(std::make_unique<Slot>());
        if (allocated <= held)
            return -1;
        channel = held;
    }
    std::int16_t const* samples = nullptr;
    std::size_t byteCount = 0;
    {
        std::lock_guard lock(m_slotLock);
        Slot& slot = *m_slots[std::size_t(channel)];
        slot.ticket = ticket;
        slot.sound = std::move(sound);
        slot.player = std::move(player);
        samples = slot.sound->samples().data();
        byteCount = slot.sound->byteCount();
    }
    if (auto failure = m_output->play(channel, samples, byteCount, loops, volume); !failure.empty()) {
        core::Log::system("Sound could not start: " + failure);
        std::lock_guard lock(m_slotLock);
        *m_slots[std::size_t(channel)] = Slot {};
        return -1;
    }
    if (m_suspended) {
        // Started in the background: it sounds when the app comes back.
        m_output->pause(channel);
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
    m_output->pause(channel);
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
    m_output->resume(channel);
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
            m_output->resume(channel);
        } else if (!m_output->isPaused(channel)) {
            m_output->pause(channel);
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
        m_output->setVolume(channel, volume);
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
    m_output->halt(channel);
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
