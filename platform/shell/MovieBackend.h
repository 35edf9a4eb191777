#pragma once
// shell::MovieBackend: the MoviePlayer backend of the real app. GTK's media file (GStreamer
// underneath: VP9, Opus, H.264 and AAC through its decoders, sound through its own audio sink) plays the
// file; a GtkPicture shows it (through MoviePicture, which spares GSK's cairo renderer a conversion and
// resampling of the picture at every frame), aspect kept, as a native widget of the ShellWindow over
// the canvas.
//
// Placement: every frame of the main run loop the widget is put where the player's view is on the
// screen at that moment (MoviePlacement: presentation values, so animated moves and fades are
// followed), with the view's opacity. While the view is gone, out of the key window, hidden or
// transparent the widget is hidden; it is taken off the window when the backend goes. The widget takes
// no pointer or touch input (can-target off): clicks and touches reach the canvas below, where the
// view tree routes them as usual.
//
// The file is opened only after the window has painted its first frame, so that a movie made at launch
// does not hold up the first picture, and after the media framework has started on a worker thread
// (MediaStart), so that its start holds up no touch; until then the stream is null and play() waits.
// A window that closes before then leaves the file unopened, and a movie paused before then opens it at its next play(). Playing: play() before the file is loaded waits for it; an end (the stream's "ended") is reported
// through `ended` on a later turn of the main run loop, and only when no pause() came in between. A file that cannot be played (missing, not a movie, no decoder) shows nothing and never
// ends; the stream's error is reported as the player's failure, once, on a later turn of the main run
// loop. duration() is the stream's once it is loaded. A seek() before the
// file is loaded waits for it ("prepared") and is made before the movie starts.
//
// Poster: a movie "name.m4v" with a picture "name-poster.png" beside it (the app's intro: its first
// picture, as this backend decodes it, made with the movie) shows that picture from the start, in the
// same place and with the same gravity as the movie, until the stream's first picture replaces it; the
// window's first frame can so show the movie's first picture while the media framework is still
// starting. The poster is read on a worker thread; it shows from the frame after it has been read
// (the stream, should its picture come first, wins). A movie without a poster shows nothing until its
// first picture, as before; a poster that cannot be read is a debug log line and no poster.
//
// install() makes MoviePlayer use this backend for players made from then on; uninstall() (the window
// is going away) puts the fake back, takes every live backend's widget off the window and silences
// it, and drops the calls afterFirstPicture() and afterFirstDecodedPicture() still hold. Main thread
// only; GTK must be initialised.

#include "media/MoviePlayerBackend.h"

#include "shell/AfterPaint.h"
#include "shell/MoviePicture.h"

#include "core/ScheduledCall.h"
#include "ui/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkMediaStream GtkMediaStream;
typedef struct _GdkTexture GdkTexture;

namespace ui {
class View;
}

namespace shell {

class ShellWindow;

class MovieBackend final : public media::MoviePlayer::Backend {
public:
    static void install(ShellWindow& window);
    static void uninstall();
    // `call` runs once, after the window has painted the next frame that shows a movie's picture (of
    // any backend), its poster or a picture of the stream; the start-up figure of the intro's first
    // movie picture is taken there.
    static void afterFirstPicture(std::function<void()> call);
    // The same for the next painted frame that shows a picture decoded from a stream (not a poster).
    static void afterFirstDecodedPicture(std::function<void()> call);
    // Where the poster of `movie` would be: "name.m4v" -> "name-poster.png" in the same folder.
    static std::filesystem::path posterPath(std::filesystem::path const& movie);

    // `window` may be null: the movie then plays unseen.
    MovieBackend(ShellWindow* window, std::filesystem::path const& file, std::function<void()> ended);
    ~MovieBackend() override;
    MovieBackend(MovieBackend const&) = delete;
    MovieBackend& operator=(MovieBackend const&) = delete;

    void play() override;
    void pause() override;
    void seek(core::Duration time) override;
    std::optional<core::Duration> duration() const override;
    void showIn(std::weak_ptr<media::MoviePlayerView> view) override;
    void setVideoGravity(media::VideoGravity gravity) override;

    // For tests: the picture widget, the stream (null until the file is opened), the poster while it
    // shows (null while it is read, when there is none, and once the stream has a picture), and
    // whether the widget shows now.
    GtkWidget* widget() const { return m_picture; }
    GtkMediaStream* stream() const { return m_stream; }
    GdkTexture* poster() const { return m_poster; }
    // What the picture widget shows: the poster, the stream or nothing.
    GdkPaintable* shown() const { return m_shown->shown(); }
    bool isWidgetShown() const;
    // Puts the widget where the view is now (done every frame).
    void place();

    // Called from the stream's property notifications.
    void streamChanged(char const* property);
    // Called when the stream has a new picture.
    void pictureChanged();

private:
    void loadPoster();
    // The poster's texture, or null and why not.
    void posterLoaded(GdkTexture* texture, char const* problem);
    // Waits for the next painted frame, when a first-picture call waits for what the widget shows.
    void awaitPicturePaint();
    // Opens the file once the media framework has started.
    void startStream();
    void openStream();
    void takeOffWindow();
    // The window is going away (uninstall): the widget leaves it and the movie falls silent.
    void windowWillClose();

    ShellWindow* m_window = nullptr;
    std::string m_file;
    std::function<void()> m_ended;
    GtkMediaStream* m_stream = nullptr; // owned reference
    GtkWidget* m_picture = nullptr;     // owned reference
    std::unique_ptr<MoviePicture> m_shown; // what m_picture draws
    GdkTexture* m_poster = nullptr;     // owned reference; shown until the stream has a picture
    bool m_posterLoading = false;       // the poster is being read; the stream waits with it
    std::weak_ptr<ui::View> m_view;
    bool m_onWindow = false;            // the window holds the picture
    bool m_windowClosed = false;        // uninstall() came: the file is not opened any more
    std::optional<ui::Rect> m_placedAt; // the frame given to the window last
    bool m_playing = false;
    bool m_openWhenPlayed = false; // paused before the media framework had started: opened at the next play()
    bool m_failed = false; // the stream's error has been reported
    std::optional<core::Duration> m_pendingSeek; // asked for before the file was loaded
    std::uint64_t m_playThrough = 0; // moves on at every pause and end: a queued end of an older one is dropped
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // expires with the backend: a posted end sees it is gone
    core::ScheduledCall m_frame;
    AfterPaint m_picturePaint; // while the frame that shows a new picture is awaited
    bool m_awaitingDecoded = false; // that frame shows a picture of the stream
};

} // namespace shell
