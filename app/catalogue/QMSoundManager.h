#pragma once
// QMSoundManager: the play app's one sound service. It plays short effects by file name or by a
// random pick from a catalogue category, keeps every sound file it has read decoded (by file name,
// for as long as the service: one run of the app, or one test; the file's bytes are let go once
// decoded, and a file that could not be decoded is kept as that reason), tags players with their owner's SoundContext so the owner can
// pause, resume, stop or ask about its own sounds, and plays one music track at a time, started half a
// second late at volume 0.5. Effects and music have separate mute flags.
//
// Threads: used on the main thread, except that the start-up job sets both mute flags and preloads
// every catalogued sound on its background thread while the main thread may already play. The flags
// are atomics; a music volume change asked for off the main thread is applied on the main loop; the
// sound cache is guarded by one lock held only around the dictionary. The player list, the music
// player and every player call stay on the main thread.
//
// Failure is silent: a missing category, file or resource, or data that the player refuses, plays
// nothing; a failed music start still ends the previous track.

#include "catalogue/QMAudioPlayer.h"
#include "core/Object.h"
#include "core/ScheduledCall.h"
#include "media/AudioPlayerDelegate.h"
#include "media/DecodedSound.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameAssetManager;

namespace core {
class Bundle;
class RunLoop;
}

class QMSoundManager final : public core::Object, public media::AudioPlayerDelegate {
public:
    // The service over the main bundle, the shared catalogue and the main run loop: one per
    // core::Context, made on first use (exactly once, from whichever thread asks first).
    static QMSoundManager& sharedSoundManager();

    // A service over other resources, catalogue and loop (tests, tools). Own it by shared_ptr.
    static std::shared_ptr<QMSoundManager> make(std::shared_ptr<core::Bundle const> resources,
        GameAssetManager const& catalogue, core::RunLoop& loop);

    // --- Effects ---
    void playSoundEffect(std::string const& name);
    void playSoundEffect(std::string const& name, SoundContext context);
    // Plays `name` once, or until stopped when `loop`, tagged with `context`, at the catalogue's volume.
    void playSoundEffect(std::string const& name, bool loop, SoundContext context);
    // One file of the category, picked at random; nothing for an empty or missing category.
    void playRandomSoundEffectForCategory(std::string_view category);

    // The kept effect players tagged `context` (music is never touched):
    void pauseSoundEffect(SoundContext context);
    // Starts them again from where they were; whether there was any.
    bool resumeSoundEffect(SoundContext context);
    bool isPlayingSoundEffectWithContext(SoundContext context) const;
    // Stops the music track when it carries `context` (and nothing else), else every kept effect
    // player tagged `context`, which then leave the list.
    void stopSoundEffect(SoundContext context);

    bool soundEffectsMuted() const { return m_soundEffectsMuted.load(); }
    void setSoundEffectsMuted(bool muted) { m_soundEffectsMuted = muted; }

    // --- Music ---
    // Replaces the music track: ends the current one (also when the new file cannot be played) and,
    // unless music is muted, starts the new one 0.5 s later at volume 0.5. `radio` changes nothing.
    void playSoundEffect(std::string const& name, bool loop, SoundContext context, bool radio);
    void pauseBackgroundMusic();
    // Stops the track and cancels its pending start; the player stays current.
    void stopBackgroundMusic();
    bool backgroundMusicMuted() const { return m_backgroundMusicMuted.load(); }
    // Stores the flag (any thread); the current track's volume becomes 0 when muted, 0.5 when not, on
    // the main loop's next turn.
    void setBackgroundMusicMuted(bool muted);
    std::shared_ptr<QMAudioPlayer> musicPlayer() const { return m_musicPlayer; }
    void setMusicPlayer(std::shared_ptr<QMAudioPlayer> player) { m_musicPlayer = std::move(player); }

    // --- Preloading (any thread) ---
    // Reads and decodes the file into the cache and prepares a throw-away player of it (decoding, output set-up).
    void preloadSoundEffect(std::string const& name);
    // preloadSoundEffect() for every sound file of the catalogue, in its order.
    void preloadAllSoundEffects();

    // The effect players that are playing or paused, in starting order.
    std::vector<std::shared_ptr<QMAudioPlayer>> const& soundPlayers() const { return m_soundPlayers; }

    // media::AudioPlayerDelegate: a finished effect leaves the list.
    void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;

    QMSoundManager(std::shared_ptr<core::Bundle const> resources, GameAssetManager const& catalogue,
        core::RunLoop& loop);

private:
    // The file's decoded sound, or why it could not be decoded, from the cache, or read from the
    // resources and decoded into it; nothing for no name, no such resource or a failed read (nothing is
    // cached then).
    std::optional<media::DecodedSound::Result> soundEffectWithFilename(std::string const& name);
    QMAudioPlayer::MakeResult makePlayer(std::string const& name, bool loop, SoundContext context);

    std::shared_ptr<core::Bundle const> m_resources;
    GameAssetManager const& m_catalogue;
    core::RunLoop& m_loop;

    std::mutex m_cacheLock;
    std::map<std::string, media::DecodedSound::Result, std::less<>> m_soundEffects;

    std::vector<std::shared_ptr<QMAudioPlayer>> m_soundPlayers;
    std::atomic<bool> m_soundEffectsMuted { false };
    std::atomic<bool> m_backgroundMusicMuted { false };
    std::shared_ptr<QMAudioPlayer> m_musicPlayer;
    core::ScheduledCall m_musicStart; // the current track's pending start
};
