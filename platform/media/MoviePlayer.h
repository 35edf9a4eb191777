#pragma once
// media::MoviePlayer: plays one movie file (".m4v": an MP4 container, H.264 with AAC or, as the app's
// own intro, VP9 with Opus) and tells when it has played to its end. The picture is shown by a
// MoviePlayerView (the player's "layer" in a view tree).
// Owned by shared_ptr; main thread only.
//
// Contract:
//  - make() never fails: a file that is missing or cannot be played makes a player that shows nothing
//    and never reaches its end. Once the backend has found that it cannot play the file (on a later
//    run-loop turn), the player writes one system log line with the reason, stops playing for good
//    (play() does nothing any more) and posts kFailedToPlayNotification, once, with the player as
//    sender; an observer may let go of the player from inside it.
//  - play() starts or resumes, pause() holds the picture; both do nothing when already so. play()
//    after the end starts again from the beginning (a new play-through).
//  - seek() moves the movie to a time from its start, playing or paused. Before the movie is ready
//    to play (its file not loaded yet) the seek is kept and made once it is; a later seek replaces
//    a kept one.
//  - At the end of the movie, once per play-through, kDidPlayToEndNotification is posted on
//    core::NotificationCenter::defaultCenter() with the player as sender, on the main thread, on a
//    later run-loop turn than the play() that started it; the player is then no longer playing. A
//    paused player does not reach its end, and an end that the backend reports after a pause is
//    dropped. An observer may let go of the player from inside the notification.
//  - What plays the file is a Backend (MoviePlayerBackend.h), made by the factory installed with
//    setBackendFactory(). The GTK shell installs one that decodes and shows the movie in a native
//    widget stacked over the canvas; without one (tests, the headless host) a MovieFakeBackend plays:
//    it reads the movie's duration from the file and "ends" that long after play() on the main run
//    loop's clock, counting paused time out.

#include "core/Clock.h"
#include "core/Object.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace media {

class MoviePlayer : public core::Object {
public:
    static constexpr char const* kDidPlayToEndNotification = "MoviePlayerItemDidPlayToEndTimeNotification";
    static constexpr char const* kFailedToPlayNotification = "MoviePlayerItemFailedToPlayToEndTimeNotification";

    // A player of `file`, with a backend from the installed factory (the fake when none is).
    static std::shared_ptr<MoviePlayer> make(std::filesystem::path file);
    // Stops the movie: the backend goes with the player.
    ~MoviePlayer() override;

    std::filesystem::path const& file() const { return m_file; }
    void play();
    void pause();
    bool isPlaying() const { return m_playing; }
    // Why the file cannot be played, once the backend has said so.
    std::optional<std::string> const& failure() const { return m_failure; }
    void seek(core::Duration time);
    // The movie's length, when the file could be read.
    std::optional<core::Duration> duration() const;

    // What plays the file. One backend object per player; it calls `ended` on the main thread.
    class Backend;
    using BackendFactory = std::function<std::unique_ptr<Backend>(std::filesystem::path const& file, std::function<void()> ended)>;
    // Installs the factory later players use (null: the fake again). Players made before keep theirs.
    static void setBackendFactory(BackendFactory factory);
    // Never null.
    Backend* backend() const { return m_backend.get(); }

protected:
    explicit MoviePlayer(std::filesystem::path file);

private:
    void didPlayToEnd();
    void didFail(std::string const& why);

    static BackendFactory s_backendFactory;

    std::filesystem::path m_file;
    std::unique_ptr<Backend> m_backend;
    bool m_playing = false;
    std::optional<std::string> m_failure;
};

} // namespace media
