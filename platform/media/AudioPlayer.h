#pragma once
// media::AudioPlayer: plays one sound from in-memory file data. Owned by shared_ptr; main thread only,
// except that a player may be made and prepared on a background thread and thrown away there (the
// start-up job prepares every sound ahead of need).
//
// The player is stopped (at the start), playing or paused. play() starts from where it was: from the
// start after a stop or a completion, from the held position after a pause. A play-through lasts the
// sound's duration times (numberOfLoops + 1), or without end for -1. When it comes to its end the player
// stops (rewound) and then tells its delegate, on the main thread, on a later loop turn than the
// play() that started it. stop() and pause() never tell the delegate. The engine (AudioEngine) decides
// whether the sound is heard; timing and callbacks are the same either way.

#include "core/Clock.h"
#include "core/Object.h"
#include "core/Result.h"
#include "core/ScheduledCall.h"
#include "media/AudioEvent.h"
#include "media/AudioPlayerDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class RunLoop;
}

namespace media {

class AudioEngine;
class DecodedSound;

class AudioPlayer : public core::Object {
public:
    // `name` identifies the sound in traces (the file name). Decoding happens here, once per data object.
    // A player, or the reason there is none (data that cannot be decoded), which names the sound.
    static core::Result<std::shared_ptr<AudioPlayer>> make(std::shared_ptr<std::vector<std::uint8_t> const> data, std::string name);
    ~AudioPlayer() override;

    std::string const& name() const { return m_name; }
    core::Duration duration() const;
    // The position in the sound (within the current loop); zero when stopped.
    core::Duration currentTime() const;
    bool isPlaying() const { return m_state == State::Playing; }

    // 0 to 1 (clamped); applies at once, also while playing.
    float volume() const { return m_volume; }
    void setVolume(float volume);
    // 0: once; n: n more times; -1 (or any negative): until stopped. Applies from the next play from the start.
    int numberOfLoops() const { return m_numberOfLoops; }
    void setNumberOfLoops(int loops);

    std::weak_ptr<AudioPlayerDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Opens the output ahead of need (the sound is decoded already). Answers whether the player can play.
    bool prepareToPlay();
    // Starts or resumes; answers whether the player plays.
    bool play();
    // Holds the position; play() resumes from it. Nothing when not playing.
    void pause();
    // Stops and rewinds. Nothing is reported for a player that was already stopped.
    void stop();

    // --- For AudioEngine only: the end of the play `ticket` on the output. ---
    class EngineKey {
        friend class AudioEngine;
        EngineKey() = default;
    };
    void outputDidFinish(EngineKey, std::uint64_t ticket, bool successfully);

protected:
    // Subclasses decode with DecodedSound::decode() and construct through this.
    AudioPlayer(std::shared_ptr<DecodedSound const> sound, std::string name);

private:
    enum class State { Stopped, Playing, Paused };

    // Length of the current play-through; nothing when it loops without end.
    std::optional<core::Duration> playThroughLength() const;
    core::Duration playedTime() const;
    void scheduleEnd();
    void finish(bool successfully);
    void report(AudioEventKind kind);

    std::shared_ptr<DecodedSound const> m_sound;
    std::string m_name;
    AudioEngine& m_engine;
    core::RunLoop& m_loop;
    std::weak_ptr<AudioPlayerDelegate> m_delegate;
    float m_volume = 1;
    int m_numberOfLoops = 0;

    State m_state = State::Stopped;
    int m_playLoops = 0; // numberOfLoops when the current play-through started
    core::Duration m_played {}; // play time of this play-through before m_resumedAt
    core::TimePoint m_resumedAt {};
    std::uint64_t m_ticket = 0; // the current play-through's ticket; 0 when stopped
    int m_channel = -1; // the mixer channel of the current play-through; -1 when timed here
    core::ScheduledCall m_end; // the timed end when there is no channel
};

} // namespace media
