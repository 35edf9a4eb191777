// zorbel-movie-poster MOVIE PNG: writes the first picture of MOVIE, as the app's own movie backend
// decodes it (GTK's media file: GStreamer's demuxer, decoder and colour conversion), to PNG. The
// generator runs it on the intro movie it has just made, so that the app can show that very picture
// before the movie has started: the poster and the first frame of the movie are the same pixels.
//
// No display is needed: the media file decodes to memory textures without one. Sound stays silent.
// Exits 1 with a message on standard error when the movie has no picture within 20 s or cannot be
// played (no media backend, no decoder); the generator then makes no poster.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

// In the leak-checked build: GStreamer keeps process-wide registries and caches for the life of the
// process, which the checker would report and so fail the generator.
extern "C" char const* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

struct Decoding {
    char const* output = nullptr;
    GMainLoop* loop = nullptr;
    bool written = false;
    char const* failure = nullptr;
    std::string detail;
};

void pictureChanged(GdkPaintable* stream, gpointer data)
{
    auto& decoding = *static_cast<Decoding*>(data);
    if (decoding.written || gdk_paintable_get_intrinsic_width(stream) <= 0)
        return;
    // The stream's picture is a texture node of the decoded frame, drawn at its own size.
    GdkPaintable* image = gdk_paintable_get_current_image(stream);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(image, snapshot, gdk_paintable_get_intrinsic_width(image), gdk_paintable_get_intrinsic_height(image));
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (node && gsk_render_node_get_node_type(node) == GSK_TEXTURE_NODE) {
        decoding.written = gdk_texture_save_to_png(gsk_texture_node_get_texture(node), decoding.output);
        if (!decoding.written)
            decoding.failure = "cannot write the picture";
    } else {
        decoding.failure = "the movie's picture is not a decoded frame";
    }
    if (node)
        gsk_render_node_unref(node);
    g_object_unref(image);
    g_main_loop_quit(decoding.loop);
}

void errorChanged(GObject* stream, GParamSpec*, gpointer data)
{
    auto& decoding = *static_cast<Decoding*>(data);
    if (GError const* error = gtk_media_stream_get_error(GTK_MEDIA_STREAM(stream))) {
        decoding.failure = "the movie cannot be played";
        decoding.detail = error->message;
        g_main_loop_quit(decoding.loop);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorbel-movie-poster MOVIE PNG\n");
        return 2;
    }
    // Without a display GTK's windows are unavailable, but its media file works all the same.
    (void)gtk_init_check();
    Decoding decoding;
    decoding.output = argv[2];
    decoding.loop = g_main_loop_new(nullptr, FALSE);
    GtkMediaStream* stream = gtk_media_file_new_for_filename(argv[1]);
    gtk_media_stream_set_muted(stream, TRUE);
    g_signal_connect(stream, "invalidate-contents", G_CALLBACK(pictureChanged), &decoding);
    g_signal_connect(stream, "notify::error", G_CALLBACK(errorChanged), &decoding);
    if (gtk_media_stream_get_error(stream))
        errorChanged(G_OBJECT(stream), nullptr, &decoding);
    else
        g_timeout_add_seconds(20, +[](gpointer data) -> gboolean {
            auto& decoding = *static_cast<Decoding*>(data);
            decoding.failure = "no picture within 20 s";
            g_main_loop_quit(decoding.loop);
            return G_SOURCE_REMOVE;
        }, &decoding);
    // Paused, the movie stops at its first picture (the sink shows the frame it prerolls).
    if (!decoding.failure)
        g_main_loop_run(decoding.loop);
    g_signal_handlers_disconnect_by_data(stream, &decoding);
    g_object_unref(stream);
    g_main_loop_unref(decoding.loop);
    if (!decoding.written) {
        std::fprintf(stderr, "zorbel-movie-poster: %s: %s%s%s\n", argv[1], decoding.failure ? decoding.failure : "no picture",
            decoding.detail.empty() ? "" : ": ", decoding.detail.c_str());
        return 1;
    }
    return 0;
}
