// The movie's picture as a window draws it, in a real window (ctest runs it under Xvfb with GSK's
// cairo renderer).

#include "DisplayTestSupport.h"

#include "shell/MoviePicture.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A picture of `width` x `height` whose left half is `left` and right half `right` (ARGB words).
GdkTexture* halves(int width, int height, std::uint32_t left, std::uint32_t right)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] = x < width / 2 ? left : right;
    }
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size() * 4);
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_DEFAULT, bytes, std::size_t(width) * 4);
    g_bytes_unref(bytes);
    return texture;
}

// What the picture draws at `width` x `height`.
GskRenderNode* drawn(shell::MoviePicture const& picture, double width, double height)
{
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(picture.paintable(), snapshot, width, height);
    return gtk_snapshot_free_to_node(snapshot);
}

bool hasTextureNode(GskRenderNode* node)
{
    switch (gsk_render_node_get_node_type(node)) {
    case GSK_TEXTURE_NODE:
        return true;
    case GSK_CONTAINER_NODE:
        for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i) {
            if (hasTextureNode(gsk_container_node_get_child(node, i)))
                return true;
        }
        return false;
    case GSK_TRANSFORM_NODE:
        return hasTextureNode(gsk_transform_node_get_child(node));
    case GSK_CLIP_NODE:
        return hasTextureNode(gsk_clip_node_get_child(node));
    default:
        return false;
    }
}

// The colour the window's renderer draws `node` with at (x, y).
std::uint32_t renderedAt(GskRenderer* renderer, GskRenderNode* node, int x, int y)
{
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    int const width = gdk_texture_get_width(texture);
    std::vector<std::uint32_t> pixels(std::size_t(width) * gdk_texture_get_height(texture));
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), std::size_t(width) * 4);
    g_object_unref(texture);
    return pixels[std::size_t(y) * width + x];
}

} // namespace

// The tablet's intro (768 x 1024) shrunk into a phone's window: GSK's cairo renderer converted and
// resampled a texture at every frame that drew it. The picture is made once per picture and size.
TEST(MoviePictureDisplay, UnderTheCairoRendererEachPictureIsMadeOnceAtTheSizeItIsDrawn)
{
    ASSERT_TRUE(displaytest::haveDisplay()) << "needs a display: run it under tests/scripts/under-xvfb.sh (ctest does)";
    GtkWidget* window = gtk_window_new();
    GtkWidget* widget = gtk_picture_new();
    gtk_window_set_child(GTK_WINDOW(window), widget);
    gtk_window_set_default_size(GTK_WINDOW(window), 375, 667);
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(displaytest::spinUntil([&] { return gtk_widget_get_mapped(widget); }));
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    if (!GSK_IS_CAIRO_RENDERER(renderer)) {
        gtk_window_destroy(GTK_WINDOW(window));
        GTEST_SKIP() << "the window is not drawn by GSK's cairo renderer (GSK_RENDERER=cairo)";
    }
    int const scale = gtk_widget_get_scale_factor(widget);

    shell::MoviePicture picture(widget);
    EXPECT_EQ(gdk_paintable_get_intrinsic_width(picture.paintable()), 0);
    GdkTexture* poster = halves(768, 1024, 0xffff0000, 0xff0000ff);
    picture.show(GDK_PAINTABLE(poster));
    EXPECT_EQ(picture.shown(), GDK_PAINTABLE(poster));
    EXPECT_EQ(gdk_paintable_get_intrinsic_width(picture.paintable()), 768);
    EXPECT_EQ(gdk_paintable_get_intrinsic_height(picture.paintable()), 1024);

    // Frames of a reveal: the same picture at the same size, made once.
    for (int frame = 0; frame < 3; ++frame) {
        GskRenderNode* node = drawn(picture, 500, 667);
        EXPECT_FALSE(hasTextureNode(node)) << "a texture is converted and resampled by GSK at every frame";
        EXPECT_EQ(renderedAt(renderer, node, 100 * scale, 300 * scale), 0xffff0000u);
        EXPECT_EQ(renderedAt(renderer, node, 400 * scale, 300 * scale), 0xff0000ffu);
        gsk_render_node_unref(node);
    }
    EXPECT_EQ(picture.picturesMade(), 1u);

    // Another size, then the stream's next picture: made again, each once.
    gsk_render_node_unref(drawn(picture, 375, 500));
    gsk_render_node_unref(drawn(picture, 375, 500));
    EXPECT_EQ(picture.picturesMade(), 2u);
    GdkTexture* next = halves(768, 1024, 0xff00ff00, 0xff00ff00);
    picture.show(GDK_PAINTABLE(next));
    GskRenderNode* node = drawn(picture, 375, 500);
    EXPECT_EQ(renderedAt(renderer, node, 300 * scale, 200 * scale), 0xff00ff00u);
    gsk_render_node_unref(node);
    EXPECT_EQ(picture.picturesMade(), 3u);

    // Nothing shown: nothing drawn.
    picture.show(nullptr);
    EXPECT_EQ(drawn(picture, 375, 500), nullptr);

    g_object_unref(next);
    g_object_unref(poster);
    gtk_window_destroy(GTK_WINDOW(window));
}
