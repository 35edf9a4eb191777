// The movie backend in a real window. Needs a display: ctest runs these under Xvfb
// (shell_display_tests_under_xvfb); without one they fail. No sound card is needed: the audio sinks
// that want one are ranked out, so GStreamer's automatic sink falls back to a fake one that keeps time.
//
// Under the leak checker GTK runs without a media backend: GStreamer's plugin registry grows GLib's
// process-wide quark table from its own threads, which the checker reports as lost. The placement
// tests run there all the same (a stream that cannot play); the playback tests need GStreamer and are left out of that build.

#include "DisplayTestSupport.h"
#include "support/TestPictures.h"

#include "shell/MediaStart.h"
#include "shell/MovieBackend.h"
#include "shell/ShellWindow.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerView.h"

#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/GLibRunLoopDriver.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace shell;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool withGStreamer = false;
#else
constexpr bool withGStreamer = true;
#endif

using displaytest::spinUntil;

// The window as drawn (canvas and the widgets over it), read back: the colour at a point of the window.
std::uint32_t windowPixelAt(GtkWidget* window, int x, int y)
{
    GdkPaintable* paintable = gtk_widget_paintable_new(window);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(window), gtk_widget_get_height(window));
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    std::uint32_t pixel = 0;
    if (node) {
        GskRenderer* renderer = gtk_native_get_renderer(gtk_widget_get_native(window));
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
        int width = gdk_texture_get_width(texture);
        std::vector<std::uint32_t> pixels(std::size_t(width) * gdk_texture_get_height(texture));
        gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), std::size_t(width) * 4);
        pixel = pixels[std::size_t(y) * width + x];
        g_object_unref(texture);
        gsk_render_node_unref(node);
    }
    g_object_unref(paintable);
    return pixel;
}

#if !defined(__SANITIZE_ADDRESS__)
// A texture's pixels, as cairo keeps them (premultiplied ARGB in native words).
std::vector<std::uint32_t> pixelsOf(GdkTexture* texture)
{
    int const width = gdk_texture_get_width(texture);
    std::vector<std::uint32_t> pixels(std::size_t(width) * gdk_texture_get_height(texture));
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), std::size_t(width) * 4);
    return pixels;
}
#endif

// A folder of its own for one test's movie files, removed with it.
struct MovieFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("zorbel-movie-" + std::to_string(getpid()));
    MovieFolder()
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~MovieFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path write(std::string const& name, std::string const& bytes) const
    {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
};

class MovieDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        // Before GStreamer starts (with the first media file): no sink that needs a sound server or card.
        setenv("GST_PLUGIN_FEATURE_RANK", "pulsesink:NONE,alsasink:NONE,osssink:NONE,jackaudiosink:NONE,pipewiresink:NONE", 1);
        if (!withGStreamer)
            setenv("GTK_MEDIA", "none", 1);
        ASSERT_TRUE(displaytest::haveDisplay()) << "needs a display: run it under tests/scripts/under-xvfb.sh (ctest does)";
        core::Device::current().setScreen({ 768, 1024 }, 1, core::Idiom::Tablet);
        driver = std::make_unique<core::GLibRunLoopDriver>(core::RunLoop::main());
        driver->setExternalFrames(true);
        window = ui::Window::make();
        below = ui::View::make({ 0, 0, 768, 1024 });
        below->setBackgroundColor(ui::Color::rgba(1, 1, 1));
        window->addSubview(below);
        window->makeKeyAndVisible();
        shell = std::make_unique<ShellWindow>(nullptr);
        ASSERT_TRUE(displaytest::presentLetterboxed(*shell));
        MovieBackend::install(*shell);
        auto bundle = core::Bundle::main();
        if (auto file = bundle ? bundle->pathForResource("intro", "m4v") : std::nullopt)
            introFile = *file;
    }
    void TearDown() override
    {
        MovieBackend::uninstall();
        view.reset();
        player.reset();
        shell.reset();
        window.reset();
        below.reset();
        driver.reset();
    }

    MovieBackend& backend() { return *static_cast<MovieBackend*>(player->backend()); }
    // The stream, once the file has been opened (after the media framework's start).
    GtkMediaStream* openedStream()
    {
        EXPECT_TRUE(spinUntil([&] { return backend().stream() != nullptr; }, std::chrono::seconds(30)));
        return backend().stream();
    }
    // Where the window puts the movie widget now, in widget coordinates.
    std::optional<ui::Rect> widgetPlace() { return shell->nativeWidgetAllocation(backend().widget()); }
    ui::Rect expectedPlace(ui::Rect screenFrame)
    {
        Letterbox box = shell->canvas().letterbox();
        ui::Point origin = box.toWidget(screenFrame.origin);
        return { origin.x, origin.y, screenFrame.size.width * box.scale, screenFrame.size.height * box.scale };
    }
    // Lets the frame clock run a few frames.
    void frames(int count = 3)
    {
        auto until = shell->canvas().framesTicked() + std::uint64_t(count);
        shell->canvas().requestFrames(count);
        ASSERT_TRUE(spinUntil([&] { return shell->canvas().framesTicked() >= until; }));
    }

    std::unique_ptr<core::GLibRunLoopDriver> driver;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> below;
    std::unique_ptr<ShellWindow> shell;
    std::filesystem::path introFile = "/nonexistent/intro.m4v";
    std::shared_ptr<media::MoviePlayer> player;
    std::shared_ptr<media::MoviePlayerView> view;
};

} // namespace

TEST_F(MovieDisplay, TheWidgetSitsOverTheViewFollowsItAndLeavesWithThePlayer)
{
    player = media::MoviePlayer::make(introFile);
    ASSERT_NE(dynamic_cast<MovieBackend*>(player->backend()), nullptr) << "the installed backend plays";
    view = media::MoviePlayerView::make(player);
    view->setFrame({ 100, 100, 200, 300 });
    frames();
    EXPECT_FALSE(backend().isWidgetShown()) << "the view is in no window yet";

    below->addSubview(view);
    ASSERT_TRUE(spinUntil([&] { return backend().isWidgetShown(); }));
    EXPECT_EQ(widgetPlace(), expectedPlace({ 100, 100, 200, 300 }));
    EXPECT_FALSE(gtk_widget_get_can_target(backend().widget()));

    view->setCenter({ 400, 600 });
    ASSERT_TRUE(spinUntil([&] { return widgetPlace() == expectedPlace({ 300, 450, 200, 300 }); }));
    view->setAlpha(0.5);
    ASSERT_TRUE(spinUntil([&] { return std::abs(gtk_widget_get_opacity(backend().widget()) - 0.5) < 0.01; }));

    view->setHidden(true);
    ASSERT_TRUE(spinUntil([&] { return !backend().isWidgetShown(); }));
    view->setHidden(false);
    ASSERT_TRUE(spinUntil([&] { return backend().isWidgetShown(); }));
    view->removeFromSuperview();
    ASSERT_TRUE(spinUntil([&] { return !backend().isWidgetShown(); }));

    GtkWidget* widget = backend().widget();
    GWeakRef widgetRef, streamRef;
    g_weak_ref_init(&widgetRef, widget);
    g_weak_ref_init(&streamRef, backend().stream());
    player.reset();
    view.reset(); // the view owns the player; the backend goes with it
    EXPECT_FALSE(shell->nativeWidgetAllocation(widget)) << "taken off the window";
    EXPECT_EQ(g_weak_ref_get(&widgetRef), nullptr) << "the picture widget is freed";
    EXPECT_EQ(g_weak_ref_get(&streamRef), nullptr) << "the stream is freed";
    g_weak_ref_clear(&widgetRef);
    g_weak_ref_clear(&streamRef);
}

TEST_F(MovieDisplay, ClicksOnTheMovieGoThroughToTheCanvas)
{
    player = media::MoviePlayer::make(introFile);
    view = media::MoviePlayerView::make(player);
    view->setFrame({ 0, 0, 768, 1024 });
    below->addSubview(view);
    ASSERT_TRUE(spinUntil([&] { return backend().isWidgetShown() && gtk_widget_get_width(backend().widget()) > 0; }));
    ui::Point middle = shell->canvas().letterbox().toWidget({ 384, 512 });
    GtkWidget* picked = gtk_widget_pick(shell->window(), middle.x, middle.y, GTK_PICK_DEFAULT);
    EXPECT_EQ(picked, shell->canvas().widget());
}

#if !defined(__SANITIZE_ADDRESS__) // the player's real decoding: GStreamer, which the leak-checked build leaves out
TEST_F(MovieDisplay, TheIntroMoviePlaysToItsEndOnce)
{
    ASSERT_NE(introFile, "/nonexistent/intro.m4v") << "intro.m4v was not generated; build the target `resources`";
    int ends = 0;
    auto token = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kDidPlayToEndNotification, nullptr,
        [&](core::Notification const&) { ++ends; });
    int firstPictures = 0, firstDecoded = 0;
    int widthAtFirstPicture = 0, streamWidthAtFirstDecoded = 0;
    MovieBackend::afterFirstPicture([&] {
        ++firstPictures;
        // The poster, or the stream when the movie has none.
        widthAtFirstPicture = gdk_paintable_get_intrinsic_width(backend().shown());
    });
    MovieBackend::afterFirstDecodedPicture([&] {
        ++firstDecoded;
        streamWidthAtFirstDecoded = gdk_paintable_get_intrinsic_width(GDK_PAINTABLE(backend().stream()));
    });
    player = media::MoviePlayer::make(introFile);
    view = media::MoviePlayerView::make(player);
    view->setFrame({ 0, 0, 768, 1024 });
    below->addSubview(view);
    auto started = std::chrono::steady_clock::now();
    player->play(); // before the file is loaded: it starts once it is
    ASSERT_NE(openedStream(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return gtk_media_stream_get_timestamp(backend().stream()) > 1'000'000; }));
    GdkPaintable* picture = GDK_PAINTABLE(backend().stream());
    EXPECT_EQ(gdk_paintable_get_intrinsic_width(picture), 768);
    EXPECT_EQ(gdk_paintable_get_intrinsic_height(picture), 1024);
    ui::Point middle = shell->canvas().letterbox().toWidget({ 384, 512 });
    EXPECT_NE(windowPixelAt(shell->window(), int(middle.x), int(middle.y)), 0xffffffffu) << "the movie covers the white view below";
    ASSERT_TRUE(spinUntil([&] { return ends > 0 || gtk_media_stream_get_error(backend().stream()); }, std::chrono::seconds(60)));
    ASSERT_EQ(gtk_media_stream_get_error(backend().stream()), nullptr) << gtk_media_stream_get_error(backend().stream())->message;
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->duration());
    EXPECT_NEAR(core::toSeconds(*player->duration()), 4.0, 0.1);
    EXPECT_GT(took, 3.5) << "played in real time";
    EXPECT_GT(gtk_widget_get_width(backend().widget()), 0);
    frames(10);
    EXPECT_EQ(ends, 1) << "once per play-through";
    EXPECT_EQ(firstPictures, 1) << "the first painted picture is reported once";
    EXPECT_EQ(widthAtFirstPicture, 768) << "reported with a picture shown";
    EXPECT_EQ(firstDecoded, 1) << "the first decoded picture is reported once";
    EXPECT_EQ(streamWidthAtFirstDecoded, 768) << "reported with a picture in the stream";
}

TEST_F(MovieDisplay, PausedTheMovieHoldsAndDoesNotEnd)
{
    ASSERT_NE(introFile, "/nonexistent/intro.m4v") << "intro.m4v was not generated; build the target `resources`";
    int ends = 0;
    auto token = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kDidPlayToEndNotification, nullptr,
        [&](core::Notification const&) { ++ends; });
    int firstPictures = 0;
    int widthAtFirstPicture = 0;
    MovieBackend::afterFirstPicture([&] {
        ++firstPictures;
        widthAtFirstPicture = gdk_paintable_get_intrinsic_width(GDK_PAINTABLE(backend().stream()));
    });
    player = media::MoviePlayer::make(introFile);
    player->play();
    ASSERT_NE(openedStream(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return gtk_media_stream_get_timestamp(backend().stream()) > 500'000; }));
    player->pause();
    frames();
    auto heldAt = gtk_media_stream_get_timestamp(backend().stream());
    displaytest::spinFor(std::chrono::milliseconds(4500));
    EXPECT_EQ(ends, 0);
    EXPECT_LT(gtk_media_stream_get_timestamp(backend().stream()) - heldAt, 100'000) << "held";
}

TEST_F(MovieDisplay, ASeekBeforeTheFileIsLoadedWaitsForItAndTheMovieStartsThere)
{
    ASSERT_NE(introFile, "/nonexistent/intro.m4v") << "intro.m4v was not generated; build the target `resources`";
    player = media::MoviePlayer::make(introFile);
    ASSERT_NE(openedStream(), nullptr);
    ASSERT_FALSE(gtk_media_stream_is_prepared(backend().stream()));
    player->seek(core::seconds(2.5));
    player->play();
    ASSERT_TRUE(spinUntil([&] { return gtk_media_stream_get_timestamp(backend().stream()) > 0; }));
    EXPECT_GE(gtk_media_stream_get_timestamp(backend().stream()), 2'400'000) << "started at the seek, not at the beginning";
    player->seek(core::seconds(1));
    ASSERT_TRUE(spinUntil([&] { return gtk_media_stream_get_timestamp(backend().stream()) < 2'000'000; }));
}
#endif

TEST_F(MovieDisplay, TheViewsGravityFitsOrFillsThePicture)
{
    player = media::MoviePlayer::make(introFile);
    view = media::MoviePlayerView::make(player);
    EXPECT_EQ(gtk_picture_get_content_fit(GTK_PICTURE(backend().widget())), GTK_CONTENT_FIT_CONTAIN);
    view->setVideoGravity(media::VideoGravity::ResizeAspectFill);
    EXPECT_EQ(gtk_picture_get_content_fit(GTK_PICTURE(backend().widget())), GTK_CONTENT_FIT_COVER);
    view->setVideoGravity(media::VideoGravity::ResizeAspect);
    EXPECT_EQ(gtk_picture_get_content_fit(GTK_PICTURE(backend().widget())), GTK_CONTENT_FIT_CONTAIN);
}

// A movie that has not (or never) got a picture of its own shows its poster, where the movie shows,
// and the first painted frame with it counts as the movie's first picture; it is not a decoded one.
TEST_F(MovieDisplay, APosterShowsInTheMoviesPlaceUntilTheMovieHasAPicture)
{
    MovieFolder folder;
    auto movie = folder.write("movie.m4v", "not a movie: it never has a picture of its own");
    folder.write("movie-poster.png", testsupport::pngBytes(768, 1024, 0xff0000ff));
    int firstPictures = 0, firstDecoded = 0;
    MovieBackend::afterFirstPicture([&] { ++firstPictures; });
    MovieBackend::afterFirstDecodedPicture([&] { ++firstDecoded; });
    player = media::MoviePlayer::make(movie);
    ASSERT_TRUE(spinUntil([&] { return backend().poster() != nullptr; })) << "read on a worker thread";
    EXPECT_EQ(backend().shown(), GDK_PAINTABLE(backend().poster()));
    view = media::MoviePlayerView::make(player);
    view->setFrame({ 100, 100, 300, 400 });
    below->addSubview(view);
    player->play();
    ASSERT_TRUE(spinUntil([&] { return firstPictures > 0; }));
    EXPECT_EQ(widgetPlace(), expectedPlace({ 100, 100, 300, 400 }));
    ui::Point inside = shell->canvas().letterbox().toWidget({ 250, 250 });
    ui::Point outside = shell->canvas().letterbox().toWidget({ 50, 50 });
    EXPECT_EQ(windowPixelAt(shell->window(), int(inside.x), int(inside.y)), 0xffff0000u) << "the poster shows";
    EXPECT_EQ(windowPixelAt(shell->window(), int(outside.x), int(outside.y)), 0xffffffffu) << "only where the movie is";
    frames(5);
    EXPECT_EQ(firstPictures, 1);
    EXPECT_EQ(firstDecoded, 0) << "a poster is not a decoded picture";
    EXPECT_NE(backend().poster(), nullptr) << "the movie never had a picture to take its place";
}

// Without a poster beside it, or with one that cannot be read, a movie shows its stream from the start.
TEST_F(MovieDisplay, WithoutAReadablePosterTheMovieShowsAsItComes)
{
    for (char const* poster : { "", "not a picture" }) {
        SCOPED_TRACE(poster);
        MovieFolder folder;
        auto movie = folder.write("movie.m4v", "not a movie");
        if (*poster)
            folder.write("movie-poster.png", poster);
        player = media::MoviePlayer::make(movie);
        ASSERT_TRUE(spinUntil([&] { return backend().stream() != nullptr; })) << "opened: the window has painted";
        EXPECT_TRUE(spinUntil([&] { return backend().shown() == GDK_PAINTABLE(backend().stream()); }));
        EXPECT_EQ(backend().poster(), nullptr);
        player.reset();
    }
}

#if !defined(__SANITIZE_ADDRESS__) // GStreamer decodes it; the leak-checked build leaves GStreamer out
// The intro's poster, made with the movie, is the very picture the movie starts with, pixel for pixel;
// the stream takes its place once it has that picture.
TEST_F(MovieDisplay, TheIntrosPosterIsItsFirstDecodedPicture)
{
    ASSERT_NE(introFile, "/nonexistent/intro.m4v") << "intro.m4v was not generated; build the target `resources`";
    ASSERT_TRUE(std::filesystem::exists(MovieBackend::posterPath(introFile))) << "the intro's poster was not generated";
    GError* error = nullptr;
    GdkTexture* poster = gdk_texture_new_from_filename(MovieBackend::posterPath(introFile).c_str(), &error);
    ASSERT_NE(poster, nullptr) << error->message;
    int firstPictures = 0, firstDecoded = 0;
    bool posterAtFirstPicture = false;
    MovieBackend::afterFirstPicture([&] {
        ++firstPictures;
        posterAtFirstPicture = backend().poster() != nullptr;
    });
    MovieBackend::afterFirstDecodedPicture([&] { ++firstDecoded; });
    player = media::MoviePlayer::make(introFile);
    ASSERT_TRUE(spinUntil([&] { return backend().poster() != nullptr; }));
    view = media::MoviePlayerView::make(player);
    view->setFrame({ 0, 0, 768, 1024 });
    below->addSubview(view);
    // Not playing: the stream stops at its first picture.
    ASSERT_TRUE(spinUntil([&] { return backend().poster() == nullptr || gtk_media_stream_get_error(backend().stream()); }));
    ASSERT_EQ(gtk_media_stream_get_error(backend().stream()), nullptr) << gtk_media_stream_get_error(backend().stream())->message;
    EXPECT_EQ(backend().shown(), GDK_PAINTABLE(backend().stream()));
    GdkPaintable* current = gdk_paintable_get_current_image(GDK_PAINTABLE(backend().stream()));
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(current, snapshot, 768, 1024);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(gsk_render_node_get_node_type(node), GSK_TEXTURE_NODE);
    GdkTexture* decoded = gsk_texture_node_get_texture(node);
    EXPECT_EQ(gdk_texture_get_width(decoded), gdk_texture_get_width(poster));
    EXPECT_EQ(gdk_texture_get_height(decoded), gdk_texture_get_height(poster));
    EXPECT_TRUE(pixelsOf(decoded) == pixelsOf(poster)) << "the poster is the movie's first picture";
    gsk_render_node_unref(node);
    g_object_unref(current);
    g_object_unref(poster);
    ASSERT_TRUE(spinUntil([&] { return firstDecoded > 0; }));
    frames(5);
    EXPECT_EQ(firstPictures, 1);
    EXPECT_EQ(firstDecoded, 1);
    EXPECT_TRUE(posterAtFirstPicture) << "the poster was painted before the movie had its picture";
}
#endif

// A movie made before its window's first paint opens its file after that paint; a window that closes
// before then leaves it unopened (and nothing touches the window once it is gone).
TEST_F(MovieDisplay, AMovieWhoseWindowClosesBeforeItsFirstPaintIsNeverOpened)
{
    auto unpainted = std::make_unique<ShellWindow>(nullptr);
    ASSERT_FALSE(unpainted->canvas().hasPainted());
    auto movie = std::make_unique<MovieBackend>(unpainted.get(), introFile, nullptr);
    EXPECT_EQ(movie->stream(), nullptr) << "waits for the first paint";
    MovieBackend::uninstall(); // the window is going away
    unpainted.reset();
    bool turned = false;
    core::RunLoop::main().post([&] { turned = true; });
    ASSERT_TRUE(spinUntil([&] { return turned; }));
    frames();
    EXPECT_EQ(movie->stream(), nullptr);
}

// A movie paused before the media framework had started (the intro ended by a touch at once) leaves
// its file unopened until it is played again.
TEST_F(MovieDisplay, AMoviePausedBeforeItCouldStartOpensItsFileOnlyWhenPlayedAgain)
{
    ASSERT_NE(introFile, "/nonexistent/intro.m4v") << "intro.m4v was not generated; build the target `resources`";
    auto unpainted = std::make_unique<ShellWindow>(nullptr);
    auto movie = std::make_unique<MovieBackend>(unpainted.get(), introFile, nullptr);
    movie->play();
    movie->pause();
    ASSERT_TRUE(displaytest::presentLetterboxed(*unpainted));
    bool started = false;
    MediaStart::whenStarted([&] { started = true; });
    ASSERT_TRUE(spinUntil([&] { return started; }, std::chrono::seconds(30)));
    frames();
    EXPECT_EQ(movie->stream(), nullptr) << "paused before it could start";

    movie->play();
    ASSERT_NE(movie->stream(), nullptr);
#if !defined(__SANITIZE_ADDRESS__) // it plays: GStreamer, which the leak-checked build leaves out
    EXPECT_TRUE(spinUntil([&] { return gtk_media_stream_get_timestamp(movie->stream()) > 0 || gtk_media_stream_get_error(movie->stream()); }));
    EXPECT_EQ(gtk_media_stream_get_error(movie->stream()), nullptr);
#endif
    movie.reset();
    unpainted.reset();
}

// A file the media framework cannot play is the player's failure, reported once on a later turn; it
// never ends.
TEST_F(MovieDisplay, AFileThatIsNoMovieIsThePlayersFailure)
{
    MovieFolder folder;
    int failures = 0, ends = 0;
    auto failed = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kFailedToPlayNotification, nullptr,
        [&](core::Notification const&) { ++failures; });
    auto ended = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kDidPlayToEndNotification, nullptr,
        [&](core::Notification const&) { ++ends; });
    player = media::MoviePlayer::make(folder.write("movie.m4v", "not a movie"));
    player->play();
    EXPECT_EQ(failures, 0) << "not from inside make() or play()";
    ASSERT_TRUE(spinUntil([&] { return failures > 0; }));
    EXPECT_TRUE(player->failure());
    EXPECT_FALSE(player->isPlaying());
    frames(5);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(ends, 0);
}

// A first run of the media framework (its plugin registry built from nothing) holds up no frame: the
// window goes on drawing while it starts, and the movie's file is opened afterwards. It needs a process
// in which the framework has not started yet: ctest runs it on its own (media_first_start_under_xvfb).
#if !defined(__SANITIZE_ADDRESS__) // GStreamer, which the leak-checked build leaves out
class MediaFirstStartDisplay : public MovieDisplay { };

TEST_F(MediaFirstStartDisplay, TheWindowGoesOnDrawingWhileTheFrameworkBuildsItsRegistry)
{
    if (void* library = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD)) {
        auto const isInitialized = reinterpret_cast<int (*)()>(dlsym(library, "gst_is_initialized"));
        ASSERT_FALSE(isInitialized && isInitialized()) << "the media framework has started in this process already; run this test on its own";
    }
    auto const registry = std::filesystem::temp_directory_path() / ("zorbel-first-registry-" + std::to_string(getpid()) + ".bin");
    std::filesystem::remove(registry);
    setenv("GST_REGISTRY", registry.c_str(), 1);
    auto const before = shell->canvas().framesTicked();
    player = media::MoviePlayer::make(introFile); // the window has painted: the framework starts now
    ASSERT_TRUE(spinUntil([&] {
        shell->canvas().requestFrames(2);
        return backend().stream() != nullptr;
    }, std::chrono::seconds(60)));
    EXPECT_GE(shell->canvas().framesTicked() - before, 3u) << "frames were drawn while the framework started";
    EXPECT_TRUE(std::filesystem::exists(registry)) << "the registry was built";
    // The player's own thread is still setting up its pipeline (loading plugins); the process does
    // not end under it.
    EXPECT_TRUE(spinUntil([&] { return gtk_media_stream_is_prepared(backend().stream()) || gtk_media_stream_get_error(backend().stream()); },
        std::chrono::seconds(30)));
    std::filesystem::remove(registry);
}
#endif
