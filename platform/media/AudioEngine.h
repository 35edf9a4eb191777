#pragma once
// media::AudioEngine: the sound output, one per core::Context (shared()); only one at a time opens the
// device. Main thread only, except open() and mode(), which any thread may call (the start-up job
// prepares players in the background).
//
// Two backends, chosen once per context before the first player exists (configure()):
// - Device: SDL2_mixer over SDL's audio subsystem alone, in a module loaded when the output is first
//   opened (SoundOutput.h). The output is opened once, by whoever starts the app or lazily by the
//   first player that needs it. Each sounding player holds one mixer channel from its play until the
//   mixer reports the channel finished; more channels are allocated when all are held. The mixer reports on the audio thread; the report is posted to the run loop with the
//   ticket of the play that held the channel, and only the player still holding that ticket hears of
//   it: a stopped player, or the next play on the same channel, never gets another play's end.
//   When the output cannot be opened (no audio device, or the module is missing or broken: one system
//   log line), players play silently on run-loop timers.
// - Recording: no device at all; players play silently on run-loop timers, on the run loop's clock
//   (the manual clock in tests and in the headless host).
// In both, every play, pause, resume, stop and finish of every player goes to the listener, on the
// main thread, in call order: the headless host writes its sound trace from it.

#include "core/RunLoop.h"
#include "media/AudioEvent.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace media {

class AudioPlayer;
class DecodedSound;
class SoundOutput;

enum class AudioEngineMode { Device, Recording };

class AudioEngine {
public:
    using Listener = std::function<void(AudioEvent const&)>;

    // The engine of the current core::Context: Device mode on the main run loop until configured
    // otherwise.
    static AudioEngine& shared();
    // Closes the output; every player must be gone by then.
    ~AudioEngine();

    // Chooses the backend and the run loop that times players and receives their completions. Only
    // while no player exists; leaving Device mode closes the output.
    void configure(AudioEngineMode mode, core::RunLoop& loop = core::RunLoop::main());
    AudioEngineMode mode() const { return m_mode.load(); }
    core::RunLoop& loop() const { return *m_loop.load(); }

    // Device mode: opens the output (44.1 kHz, 16-bit stereo) on the first call and answers whether
    // sound reaches a device; later calls answer the first call's answer until close(). Any thread.
    // Recording mode: false.
    bool open();
    bool isOpen() const;
    // The module that holds the output: the one built beside the app unless a test names another.
    // Only while the output is closed; it is loaded at the next open.
    void setOutputModule(std::string path);
    // Closes the output (at exit, and in tests). Players sounding on it finish unsuccessfully.
    void close();

    // The app went to the background (true) or came back (false): every sounding channel pauses, and
    // resumes on the way back, without its player hearing of it (a player's own pause or resume in
    // between still counts: a paused one stays paused, a resumed or new one sounds on the way back).
    // Device mode only; main thread.
    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    // Every player's events; replaces the previous listener (an empty one removes it).
    void setListener(Listener listener);

    // Mixer channels allocated so far (they only grow).
    int channelCount() const;
    // Players alive now, on any thread.
    int playerCount() const { return m_players.load(); }

    // --- For AudioPlayer only ---
    class PlayerKey {
        friend class AudioPlayer;
        PlayerKey() = default;
    };
    void playerCreated(PlayerKey) { ++m_players; }
    void playerDestroyed(PlayerKey) { --m_players; }
    std::uint64_t newTicket(PlayerKey) { return ++m_lastTicket; }
    // Starts `sound` on a free channel for the play `ticket`; the channel, or -1 when there is no
    // output or the mixer refused (the player then keeps time itself).
    int startChannel(PlayerKey, std::uint64_t ticket, std::shared_ptr<DecodedSound const> sound, int loops,
        float volume, std::weak_ptr<AudioPlayer> player);
    // These act only while `channel` still belongs to the play `ticket` (a closed output forgets them).
    void pauseChannel(PlayerKey, int channel, std::uint64_t ticket);
    void resumeChannel(PlayerKey, int channel, std::uint64_t ticket);
    void setChannelVolume(PlayerKey, int channel, std::uint64_t ticket, float volume);
    // Silences the channel at once; its player hears nothing more of this play.
    void haltChannel(PlayerKey, int channel, std::uint64_t ticket);
    void report(PlayerKey, AudioEvent const& event);

private:
    struct Slot;

    AudioEngine();

    static void channelFinishedOnAudioThread(int channel);
    void channelFinished(int channel);
    void channelDidFinish(int channel, std::uint64_t ticket);
    bool holds(int channel, std::uint64_t ticket) const;

    // The engine whose output is open: the mixer's finish reports on the audio thread go to it.
    static inline std::atomic<AudioEngine*> s_deviceOwner { nullptr };

    std::atomic<AudioEngineMode> m_mode { AudioEngineMode::Device };
    std::atomic<core::RunLoop*> m_loop;
    std::atomic<int> m_players { 0 };
    std::atomic<std::uint64_t> m_lastTicket { 0 };

    bool m_suspended = false; // main thread

    mutable std::mutex m_openLock; // guards opening and closing, and the output's module
    bool m_openAttempted = false;
    std::string m_outputModule;
    bool m_outputLoadAttempted = false;
    std::unique_ptr<SoundOutput> m_output; // made once; only the opening thread and the main thread use it
    std::atomic<bool> m_open { false };

    // Guards m_slots against the audio thread's finish reports. Never held while calling the mixer,
    // which calls back under its own lock.
    mutable std::mutex m_slotLock;
    std::vector<std::unique_ptr<Slot>> m_slots; // by channel

    std::mutex m_listenerLock;
    Listener m_listener;
};

} // namespace media
