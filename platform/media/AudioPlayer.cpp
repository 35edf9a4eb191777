/*
 * An audio player sounds on an engine mixer channel when startChannel grants one, and otherwise
 * ends on a run-loop timer. Its position is the time played before the last pause plus the
 * run-loop time since the last resume. Each play takes a new ticket, and the engine's finish
 * report counts only when it carries the current ticket, so a stale report is ignored. Every state
 * change is reported to the engine's listener, and finish also tells the delegate.
 */
#include "media/AudioPlayer.h"

#include "core/RunLoop.h"
#include "media/AudioEngine.h"
#include "media/DecodedSound.h"

#include <algorithm>
#include <cmath>

namespace media {

core::Result<std::shared_ptr<AudioPlayer>> AudioPlayer::make(std::shared_ptr<std::vector<std::uint8_t> const> data, std::string name)
{
    auto decoded = DecodedSound::decode(data);
    if (!decoded)
        return core::Error { name + ": " + decoded.error() };
    return std::shared_ptr<AudioPlayer>(new AudioPlayer(std::move(*decoded), std::move(name)));
}

AudioPlayer::AudioPlayer(std::shared_ptr<DecodedSound const> sound, std::string name)
    : m_sound(std::move(sound))
    , m_name(std::move(name))
    , m_engine(AudioEngine::shared())
    , m_loop(m_engine.loop())
{
    // Counted so that the engine's configure() refuses once any player exists.
    m_engine.playerCreated({});
}

AudioPlayer::~AudioPlayer()
{
    // Halting also drops the engine's weak link to this player, so no finish report reaches it
    // afterwards.
    if (m_channel >= 0)
        m_engine.haltChannel({}, m_channel, m_ticket);
    m_engine.playerDestroyed({});
}

core::Duration AudioPlayer::duration() const
{
    return m_sound->duration();
}

core::Duration AudioPlayer::currentTime() const
{
    core::Duration const length = duration();
    if (m_state == State::Stopped || length <= core::Duration::zero())
        return {};
    core::Duration const played = playedTime();
    // Example: a 2 s sound with one loop plays 4 s in total; at 3 s this answers 1 s, and at 5 s
    // it answers 2 s (the end) rather than 1 s.
    if (auto total = playThroughLength(); total && played >= *total)
        return length;
    return played % length;
}

void AudioPlayer::setVolume(float volume)
{
    // NaN becomes silence; the engine ignores the volume if the channel no longer belongs to this
    // play.
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (m_channel >= 0)
        m_engine.setChannelVolume({}, m_channel, m_ticket, m_volume);
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    // Any value below -1 means forever, the same as -1.
    m_numberOfLoops = std::max(loops, -1);
}

bool AudioPlayer::prepareToPlay()
{
    if (m_engine.mode() == AudioEngineMode::Device)
        m_engine.open(); // without a device the player still plays, silently
    return true;
}

bool AudioPlayer::play()
{
    switch (m_state) {
    case State::Playing:
        return true;
    case State::Paused:
        m_state = State::Playing;
        // The silent timer was cancelled by pause(), so it is scheduled again for the time that
        // remains.
        m_resumedAt = m_loop.now();
        if (m_channel >= 0)
            m_engine.resumeChannel({}, m_channel, m_ticket);
        else
            scheduleEnd();
        report(AudioEventKind::Resume);
        return true;
    case State::Stopped:
        break;
    }
    m_state = State::Playing;
    m_ticket = m_engine.newTicket({});
    // Frozen for this play, so setNumberOfLoops only affects the next play.
    m_playLoops = m_numberOfLoops;
    m_played = {};
    m_resumedAt = m_loop.now();
    m_channel = m_engine.startChannel({}, m_ticket, m_sound, m_playLoops, m_volume, weakAs<AudioPlayer>());
    if (m_channel < 0)
        scheduleEnd();
    report(AudioEventKind::Play);
    return true;
}

void AudioPlayer::pause()
{
    if (m_state != State::Playing)
        return;
    // Accumulated before the state changes, because playedTime() counts the running interval only
    // while Playing.
    m_played += m_loop.now() - m_resumedAt;
    m_state = State::Paused;
    if (m_channel >= 0)
        m_engine.pauseChannel({}, m_channel, m_ticket);
    m_end.cancel();
    report(AudioEventKind::Pause);
}

void AudioPlayer::stop()
{
    if (m_state == State::Stopped)
        return;
    // Kept before clearing, so the halt still targets this play while any finish report for it no
    // longer matches the ticket.
    int const channel = m_channel;
    std::uint64_t const ticket = m_ticket;
    m_state = State::Stopped;
    m_played = {};
    m_ticket = 0;
    m_channel = -1;
    m_end.cancel();
    if (channel >= 0)
        m_engine.haltChannel({}, channel, ticket);
    report(AudioEventKind::Stop);
}

void AudioPlayer::outputDidFinish(EngineKey, std::uint64_t ticket, bool successfully)
{
    if (ticket != m_ticket || m_state == State::Stopped)
        return;
    m_channel = -1;
    if (m_state == State::Paused) {
        // The output ended just as the player was paused: the end is told when it is resumed. A closed
        // output leaves the position where it was and the rest plays silently.
        if (successfully)
            m_played = playThroughLength().value_or(m_played);
        return;
    }
    finish(successfully);
}

std::optional<core::Duration> AudioPlayer::playThroughLength() const
{
    if (m_playLoops < 0)
        return std::nullopt;
    // Example: a 1.5 s sound with 2 loops plays for 4.5 s.
    return duration() * (std::int64_t(m_playLoops) + 1);
}

core::Duration AudioPlayer::playedTime() const
{
    if (m_state == State::Playing)
        return m_played + (m_loop.now() - m_resumedAt);
    return m_played;
}

void AudioPlayer::scheduleEnd()
{
    auto const total = playThroughLength();
    if (!total)
        return; // loops until stopped
    // Clamped so that a position already at the end, as set by a finish report while paused,
    // finishes on the next timer turn.
    core::Duration const remaining = std::max(*total - m_played, core::Duration::zero());
    // The handle is ours, so the call never outlives this player.
    m_end = m_loop.after(remaining, [this] { finish(true); });
}

void AudioPlayer::finish(bool successfully)
{
    // Keeps the player alive through the delegate call in case the last owner lets go.
    auto protector = shared_from_this();
    // The state is reset before the report and the delegate, so a play() called from the delegate
    // starts a fresh play.
    m_state = State::Stopped;
    m_played = {};
    m_ticket = 0;
    m_channel = -1;
    report(AudioEventKind::Finish);
    if (auto delegate = m_delegate.lock())
        delegate->audioPlayerDidFinishPlaying(*this, successfully);
}

void AudioPlayer::report(AudioEventKind kind)
{
    m_engine.report({}, AudioEvent { kind, m_name, m_numberOfLoops, m_volume });
}

} // namespace media
