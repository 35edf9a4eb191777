#pragma once
// media::MoviePlayer::Backend: what actually plays a MoviePlayer's file. Made by the installed factory
// with the file and an `ended` callback, owned by its player, destroyed with it (which stops the
// movie). Main thread only.
//
// The player calls play() and pause() only when its own state changes, so a backend sees them
// alternate, starting with play(). After the movie has played to its end the backend calls `ended`
// once (on the main thread, never from inside play()); the next play() starts from the beginning.
// `ended` may destroy the player and with it the backend: a backend copies the callback before
// calling it and touches nothing of itself afterwards.
//
// A backend that finds the file cannot be played (missing, not a movie, no decoder for it) says so
// once through reportFailure(), on the main thread and never from inside play(); the same rules hold
// as for `ended`. It then never ends.

#include "media/MoviePlayer.h"
#include "media/VideoGravity.h"

#include "core/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace media {

class MoviePlayerView;

class MoviePlayer::Backend {
public:
    virtual ~Backend() = default;

    // Starts or resumes; after the end, from the beginning.
    virtual void play() = 0;
    // Holds the picture where it is.
    virtual void pause() = 0;
    // Moves to `time` (never negative) from the start; before the file is ready to play, once it is.
    // A time past the end goes to the end. Backends that cannot seek ignore it.
    virtual void seek(core::Duration time) { (void)time; }
    // The movie's length, when known.
    virtual std::optional<core::Duration> duration() const = 0;
    // The view the picture shows in; a later view takes over from an earlier one. Held weakly.
    // Backends that show nothing ignore it.
    virtual void showIn(std::weak_ptr<MoviePlayerView> view) { (void)view; }
    // How the picture fits the view's bounds (the view tells it whenever it changes).
    virtual void setVideoGravity(VideoGravity gravity) { (void)gravity; }

    // The player hears of a failure through this (set once it has made the backend).
    void setFailureHandler(std::function<void(std::string const& why)> failed) { m_failed = std::move(failed); }

protected:
    // The file cannot be played, because of `why`. The handler may destroy this backend.
    void reportFailure(std::string const& why) const
    {
        auto failed = m_failed;
        if (failed)
            failed(why);
    }

private:
    std::function<void(std::string const&)> m_failed;
};

} // namespace media
