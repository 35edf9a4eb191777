#pragma once
// media::MovieFakeBackend: the MoviePlayer backend of tests and the headless host. It shows and sounds
// nothing; it keeps the movie's time on a run loop's clock (the main loop's by default, the manual
// clock in tests). The length comes from the file's movie header (MovieHeader); a header without a
// length makes a movie that never ends, and a file without a readable header (missing, empty, not a
// movie) cannot be played: the backend reports that failure on the loop's next turn. The end comes `duration` of playing time after the
// first play(), paused time not counted, as one delayed call on the loop, so always on a later turn.
// It is ready to play at once, so a seek moves the playing time straight away.
// Main thread only.

#include "media/MoviePlayerBackend.h"

#include "core/RunLoop.h"
#include "core/ScheduledCall.h"

#include <filesystem>
#include <functional>

namespace media {

class MovieFakeBackend final : public MoviePlayer::Backend {
public:
    MovieFakeBackend(std::filesystem::path const& file, std::function<void()> ended, core::RunLoop& loop = core::RunLoop::main());
    MovieFakeBackend(std::optional<core::Duration> duration, std::function<void()> ended, core::RunLoop& loop = core::RunLoop::main());

    void play() override;
    void pause() override;
    void seek(core::Duration time) override;
    std::optional<core::Duration> duration() const override { return m_duration; }

    // Playing time of the current play-through (zero before the first play and after the end), or
    // where a seek put it.
    core::Duration position() const;
    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity) override { m_gravity = gravity; }

private:
    void reachEnd();

    core::RunLoop& m_loop;
    std::function<void()> m_ended;
    std::optional<core::Duration> m_duration;
    bool m_playing = false;
    core::Duration m_played {}; // before m_resumedAt
    core::TimePoint m_resumedAt {};
    core::ScheduledCall m_end;
    core::ScheduledCall m_failure;
    VideoGravity m_gravity = VideoGravity::ResizeAspect;
};

} // namespace media
