#pragma once
// shell::MovieBackend: the MoviePlayer backend of the real app. GTK's media file (GStreamer
// underneath: VP9, Opus, H.264 and AAC through its decoders, sound through its own audio sink) plays the
// file; a GtkPicture shows it, aspect kept, as a native widget of the ShellWindow over the canvas.
//
// Placement: every frame of the main run loop the widget is put where the player's view is on the
// screen at that moment (MoviePlacement: presentation values, so animated moves and fades are
// followed), with the view's opacity. While the view is gone, out of the key window, hidden or
// transparent the widget is hidden; it is taken off the window when the backend goes. The widget takes
// no pointer or touch input (can-target off): clicks and touches reach the canvas below, where the
// view tree routes them as usual.
//
// The file is opened (and with it the media framework started) only after the window has painted its
// first frame, so that a movie made at launch does not hold up the first picture; until then the
// stream is null and play() waits. Playing: play() before the file is loaded waits for it; an end (the stream's "ended") is reported
// through `ended` on a later turn of the main run loop, and only when no pause() came in between. A file that cannot be played (missing, not a movie, no decoder) shows nothing and never
// ends; a debug log line says why. duration() is the stream's once it is loaded. A seek() before the
// file is loaded waits for it ("prepared") and is made before the movie starts.
//
// install() makes MoviePlayer use this backend for players made from then on; uninstall() (the window
// is going away) puts the fake back, takes every live backend's widget off the window and silences
// it, and drops the calls afterFirstPicture() still holds. Main thread only; GTK must be initialised.

#include "media/MoviePlayerBackend.h"

#include "shell/AfterPaint.h"

#include "core/ScheduledCall.h"
#include "ui/Geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkMediaStream GtkMediaStream;

namespace ui {
class View;
}

namespace shell {

class ShellWindow;

class MovieBackend final : public media::MoviePlayer::Backend {
public:
    static void install(ShellWindow& window);
    static void uninstall();
    // `call` runs once, after the window has painted the next frame that shows a new movie picture
    // (of any backend); the start-up figure of the intro's first movie picture is taken there.
    static void afterFirstPicture(std::function<void()> call);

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

    // For tests: the picture widget, the stream it shows (null until the file is opened), and whether
    // the widget shows now.
    GtkWidget* widget() const { return m_picture; }
    GtkMediaStream* stream() const { return m_stream; }
    bool isWidgetShown() const;
    // Puts the widget where the view is now (done every frame).
    void place();

    // Called from the stream's property notifications.
    void streamChanged(char const* property);
    // Called when the stream has a new picture.
    void pictureChanged();

private:
    void openStream();
    void takeOffWindow();
    // The window is going away (uninstall): the widget leaves it and the movie falls silent.
    void windowWillClose();

    ShellWindow* m_window = nullptr;
    std::string m_file;
    std::function<void()> m_ended;
    GtkMediaStream* m_stream = nullptr; // owned reference
    GtkWidget* m_picture = nullptr;     // owned reference
    std::weak_ptr<ui::View> m_view;
    bool m_onWindow = false;            // the window holds the picture
    std::optional<ui::Rect> m_placedAt; // the frame given to the window last
    bool m_playing = false;
    std::optional<core::Duration> m_pendingSeek; // asked for before the file was loaded
    std::uint64_t m_playThrough = 0; // moves on at every pause and end: a queued end of an older one is dropped
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // expires with the backend: a posted end sees it is gone
    core::ScheduledCall m_frame;
    AfterPaint m_picturePaint; // while the frame that shows a new picture is awaited
};

} // namespace shell
