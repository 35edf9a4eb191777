#include "shell/MovieBackend.h"

#include "shell/HeapTrim.h"
#include "shell/MediaStart.h"
#include "shell/MoviePlacement.h"
#include "shell/ShellWindow.h"

#include "media/MoviePlayerView.h"

#include "core/FileReading.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace shell {

namespace {

ShellWindow*& installedWindow()
{
    static ShellWindow* window = nullptr;
    return window;
}

// Every backend alive, so that uninstall() can take their widgets off the window.
std::vector<MovieBackend*>& liveBackends()
{
    static std::vector<MovieBackend*> backends;
    return backends;
}

// Calls waiting for the next movie picture (poster or decoded) to be painted.
std::vector<std::function<void()>>& firstPictureCalls()
{
    static std::vector<std::function<void()>> calls;
    return calls;
}

// Calls waiting for the next decoded movie picture to be painted.
std::vector<std::function<void()>>& firstDecodedPictureCalls()
{
    static std::vector<std::function<void()>> calls;
    return calls;
}

void runAll(std::vector<std::function<void()>>& waiting)
{
    auto calls = std::move(waiting);
    waiting.clear();
    for (auto& call : calls)
        call();
}

void onStreamNotify(GObject*, GParamSpec* property, gpointer data)
{
    static_cast<MovieBackend*>(data)->streamChanged(g_param_spec_get_name(property));
}

void onPictureChanged(GdkPaintable*, gpointer data)
{
    static_cast<MovieBackend*>(data)->pictureChanged();
}

} // namespace

void MovieBackend::install(ShellWindow& window)
{
    installedWindow() = &window;
    media::MoviePlayer::setBackendFactory([](std::filesystem::path const& file, std::function<void()> ended) {
        return std::make_unique<MovieBackend>(installedWindow(), file, std::move(ended));
    });
}

void MovieBackend::uninstall()
{
    media::MoviePlayer::setBackendFactory(nullptr);
    installedWindow() = nullptr;
    for (MovieBackend* backend : liveBackends())
        backend->windowWillClose();
    firstPictureCalls().clear();
    firstDecodedPictureCalls().clear();
}

void MovieBackend::afterFirstPicture(std::function<void()> call)
{
    firstPictureCalls().push_back(std::move(call));
}

void MovieBackend::afterFirstDecodedPicture(std::function<void()> call)
{
    firstDecodedPictureCalls().push_back(std::move(call));
}

std::filesystem::path MovieBackend::posterPath(std::filesystem::path const& movie)
{
    return movie.parent_path() / (movie.stem().string() + "-poster.png");
}

MovieBackend::MovieBackend(ShellWindow* window, std::filesystem::path const& file, std::function<void()> ended)
    : m_window(window)
    , m_file(file.string())
    , m_ended(std::move(ended))
{
    m_picture = gtk_picture_new();
    g_object_ref_sink(m_picture);
    m_shown = std::make_unique<MoviePicture>(m_picture);
    gtk_picture_set_paintable(GTK_PICTURE(m_picture), m_shown->paintable());
    gtk_picture_set_content_fit(GTK_PICTURE(m_picture), GTK_CONTENT_FIT_CONTAIN);
    gtk_picture_set_can_shrink(GTK_PICTURE(m_picture), TRUE);
    // Touches that skip the movie belong to the view tree under it.
    gtk_widget_set_can_target(m_picture, FALSE);
    gtk_widget_set_focusable(m_picture, FALSE);
    gtk_widget_set_visible(m_picture, FALSE);
    loadPoster();

    m_frame = core::RunLoop::main().onFrame([this] { place(); });
    liveBackends().push_back(this);
    // Opening the file starts the media framework, which takes a good part of a second: a window that
    // has not shown its first frame yet shows it first. The wait for that paint is made on the run
    // loop's next turn, after the launch, so that what the launch's caller waits for at that paint
    // too (the start-up figure) comes before the media framework starts.
    if (m_window && !m_window->canvas().hasPainted()) {
        core::RunLoop::main().post([alive = std::weak_ptr<bool>(m_alive), this] {
            if (alive.expired() || !m_window)
                return; // gone, or the window closed before its first paint
            m_window->canvas().afterFirstPaint([alive, this] {
                if (!alive.expired())
                    startStream();
            });
        });
    } else {
        startStream();
    }
}

void MovieBackend::startStream()
{
    // The media framework starts on a worker thread (on a first run it builds its registry there);
    // the file is opened once it has, so the main thread never waits for it.
    MediaStart::whenStarted([alive = std::weak_ptr<bool>(m_alive), this] {
        if (alive.expired() || m_windowClosed)
            return;
        // Paused before it could start (a touch that ended the intro at once): opening the file now
        // would cost the main thread a frame's time while what follows the movie moves in.
        if (!m_playing && m_playThrough > 0) {
            m_openWhenPlayed = true;
            return;
        }
        openStream();
    });
}

void MovieBackend::loadPoster()
{
    auto const path = posterPath(m_file);
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing))
        return;
    // Decoded on a worker thread: the main thread is building the window's first frame meanwhile.
    m_posterLoading = true;
    struct Load {
        std::weak_ptr<bool> alive;
        MovieBackend* backend;
        std::string path;
    };
    auto* load = new Load { m_alive, this, path.string() };
    GTask* task = g_task_new(nullptr, nullptr, +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Load> load(static_cast<Load*>(data));
        GError* error = nullptr;
        auto* texture = static_cast<GdkTexture*>(g_task_propagate_pointer(G_TASK(result), &error));
        if (!load->alive.expired())
            load->backend->posterLoaded(texture, error ? error->message : "unknown error");
        else if (texture)
            g_object_unref(texture);
        g_clear_error(&error);
    }, load);
    g_task_set_task_data(task, const_cast<char*>(load->path.c_str()), nullptr);
    g_task_run_in_thread(task, +[](GTask* task, gpointer, gpointer path, GCancellable*) {
        auto bytes = core::readWholeFile(static_cast<char const*>(path));
        if (!bytes) {
            g_task_return_new_error(task, G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s", bytes.error().c_str());
            return;
        }
        auto* data = new std::string(std::move(*bytes));
        GBytes* wrapped = g_bytes_new_with_free_func(data->data(), data->size(), +[](gpointer text) { delete static_cast<std::string*>(text); }, data);
        GError* error = nullptr;
        GdkTexture* texture = gdk_texture_new_from_bytes(wrapped, &error);
        g_bytes_unref(wrapped);
        if (texture)
            g_task_return_pointer(task, texture, g_object_unref);
        else
            g_task_return_error(task, error);
    });
    g_object_unref(task);
}

void MovieBackend::posterLoaded(GdkTexture* texture, char const* problem)
{
    if (!m_posterLoading) {
        // The movie showed its own picture first.
        if (texture)
            g_object_unref(texture);
        return;
    }
    m_posterLoading = false;
    if (!texture) {
        core::Log::debug("The movie poster " + posterPath(m_file).string() + " cannot be read: " + problem);
        if (m_stream)
            m_shown->show(GDK_PAINTABLE(m_stream));
        return;
    }
    m_poster = texture;
    m_shown->show(GDK_PAINTABLE(m_poster));
    awaitPicturePaint();
}

void MovieBackend::openStream()
{
    if (m_stream)
        return;
    // The media framework opens the file by its name and would wait for ever on a pipe: what is not a
    // regular file is its error at once.
    if (auto file = core::RegularFile::open(m_file); file) {
        m_stream = gtk_media_file_new_for_filename(m_file.c_str());
    } else {
        m_stream = gtk_media_file_new();
        gtk_media_stream_error(m_stream, G_FILE_ERROR, G_FILE_ERROR_FAILED, "%s", file.error().c_str());
    }
    for (char const* signal : { "notify::prepared", "notify::ended", "notify::error" })
        g_signal_connect(m_stream, signal, G_CALLBACK(onStreamNotify), this);
    g_signal_connect(m_stream, "invalidate-contents", G_CALLBACK(onPictureChanged), this);
    // With a poster the stream takes its place at its first picture; until then it would show nothing.
    if (!m_poster && !m_posterLoading)
        m_shown->show(GDK_PAINTABLE(m_stream));
    // The error may be known at once (no media support at all).
    if (gtk_media_stream_get_error(m_stream))
        streamChanged("error");
    else if (m_playing)
        play();
}

MovieBackend::~MovieBackend()
{
    auto& live = liveBackends();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    m_frame.cancel();
    if (m_stream) {
        g_signal_handlers_disconnect_by_data(m_stream, this);
        gtk_media_stream_pause(m_stream);
    }
    takeOffWindow();
    gtk_picture_set_paintable(GTK_PICTURE(m_picture), nullptr);
    m_shown.reset();
    g_object_unref(m_picture);
    g_clear_object(&m_poster);
    if (m_stream) {
        g_object_unref(m_stream);
        // The movie's frames were made on the media framework's threads (20 to 30 MB after the
        // intro), freed once those threads have let go of the player.
        heap::trimSoon();
    }
}

void MovieBackend::play()
{
    m_playing = true;
    if (std::exchange(m_openWhenPlayed, false) && !m_windowClosed) {
        openStream(); // which plays it once it is loaded
        return;
    }
    if (!m_stream)
        return; // it starts once the file is open
    if (gtk_media_stream_get_ended(m_stream))
        gtk_media_stream_seek(m_stream, 0); // a new play-through starts from the beginning
    // Before the file is loaded the stream ignores play(); "prepared" starts it then.
    if (gtk_media_stream_is_prepared(m_stream))
        gtk_media_stream_play(m_stream);
}

void MovieBackend::pause()
{
    m_playing = false;
    ++m_playThrough;
    if (m_stream)
        gtk_media_stream_pause(m_stream);
}

void MovieBackend::seek(core::Duration time)
{
    if (!m_stream || !gtk_media_stream_is_prepared(m_stream)) {
        m_pendingSeek = time;
        return;
    }
    m_pendingSeek.reset();
    if (!gtk_media_stream_is_seekable(m_stream)) {
        core::Log::debug("The movie " + m_file + " cannot seek");
        return;
    }
    gint64 target = std::chrono::duration_cast<std::chrono::microseconds>(time).count();
    if (gint64 const length = gtk_media_stream_get_duration(m_stream); length > 0)
        target = std::min(target, length);
    gtk_media_stream_seek(m_stream, target);
}

void MovieBackend::setVideoGravity(media::VideoGravity gravity)
{
    gtk_picture_set_content_fit(GTK_PICTURE(m_picture),
        gravity == media::VideoGravity::ResizeAspectFill ? GTK_CONTENT_FIT_COVER : GTK_CONTENT_FIT_CONTAIN);
}

std::optional<core::Duration> MovieBackend::duration() const
{
    if (!m_stream || !gtk_media_stream_is_prepared(m_stream))
        return std::nullopt;
    gint64 const microseconds = gtk_media_stream_get_duration(m_stream);
    if (microseconds <= 0)
        return std::nullopt;
    return std::chrono::microseconds(microseconds);
}

void MovieBackend::showIn(std::weak_ptr<media::MoviePlayerView> view)
{
    m_view = std::move(view);
    m_placedAt.reset();
}

bool MovieBackend::isWidgetShown() const
{
    return m_onWindow && gtk_widget_get_visible(m_picture);
}

void MovieBackend::place()
{
    auto view = m_view.lock();
    auto where = view && m_window ? MoviePlacement::of(*view, core::RunLoop::main().now()) : std::nullopt;
    if (!where || where->screenFrame.isEmpty()) {
        gtk_widget_set_visible(m_picture, FALSE);
        return;
    }
    if (!m_onWindow) {
        m_window->addNativeWidget(m_picture, where->screenFrame);
        m_onWindow = true;
    } else if (m_placedAt != where->screenFrame) {
        m_window->setNativeWidgetFrame(m_picture, where->screenFrame);
    }
    m_placedAt = where->screenFrame;
    gtk_widget_set_opacity(m_picture, where->opacity);
    gtk_widget_set_visible(m_picture, TRUE);
    if (m_poster)
        awaitPicturePaint();
}

void MovieBackend::streamChanged(char const* property)
{
    std::string_view const name = property;
    if (name == "prepared") {
        if (!gtk_media_stream_is_prepared(m_stream))
            return;
        if (auto const pending = m_pendingSeek)
            seek(*pending);
        if (m_playing)
            gtk_media_stream_play(m_stream);
    } else if (name == "ended") {
        if (!m_playing || !gtk_media_stream_get_ended(m_stream))
            return;
        m_playing = false;
        auto const playThrough = ++m_playThrough;
        // Reported from the run loop, not from inside GTK's notification: the player's observers may
        // destroy this backend and its stream.
        core::RunLoop::main().post([this, alive = std::weak_ptr<bool>(m_alive), playThrough] {
            if (alive.expired() || playThrough != m_playThrough)
                return;
            auto ended = m_ended;
            if (ended)
                ended();
        });
    } else if (name == "error") {
        GError const* error = gtk_media_stream_get_error(m_stream);
        if (!error || m_failed)
            return;
        m_failed = true;
        // From the run loop, as an end is: the player's observers may destroy this backend.
        core::RunLoop::main().post([this, alive = std::weak_ptr<bool>(m_alive), why = std::string(error->message)] {
            if (!alive.expired())
                reportFailure(why);
        });
    }
}

void MovieBackend::pictureChanged()
{
    if ((m_poster || m_posterLoading) && gdk_paintable_get_intrinsic_width(GDK_PAINTABLE(m_stream)) > 0) {
        // The stream's first picture is the poster's: it takes over without a visible change (and a
        // poster still loading is not wanted any more).
        m_shown->show(GDK_PAINTABLE(m_stream));
        g_clear_object(&m_poster);
        m_posterLoading = false;
    }
    if (!m_poster && !m_posterLoading)
        awaitPicturePaint();
}

void MovieBackend::awaitPicturePaint()
{
    bool const decoded = !m_poster; // else the poster shows
    bool const someoneWaits = !firstPictureCalls().empty() || (decoded && !firstDecodedPictureCalls().empty());
    if (!someoneWaits || !isWidgetShown())
        return;
    if (m_picturePaint.isWaiting() && (m_awaitingDecoded || !decoded))
        return;
    // The picture widget has queued its redraw; the frame clock's next paint shows the picture.
    m_awaitingDecoded = decoded;
    m_picturePaint.wait(gtk_widget_get_frame_clock(m_window->window()), [decoded] {
        runAll(firstPictureCalls());
        if (decoded)
            runAll(firstDecodedPictureCalls());
    });
}

void MovieBackend::takeOffWindow()
{
    m_picturePaint.cancel();
    if (m_window && m_onWindow)
        m_window->removeNativeWidget(m_picture);
    m_onWindow = false;
    m_placedAt.reset();
    gtk_widget_set_visible(m_picture, FALSE);
}

void MovieBackend::windowWillClose()
{
    takeOffWindow();
    m_window = nullptr;
    m_windowClosed = true;
    // Nothing shows any more, so nothing sounds either.
    m_playing = false;
    ++m_playThrough;
    if (m_stream)
        gtk_media_stream_pause(m_stream);
}

} // namespace shell
