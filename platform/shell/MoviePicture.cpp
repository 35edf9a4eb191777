/*
 * A GObject that implements GdkPaintable wraps whatever paintable MoviePicture::show() hands it,
 * and passes on that paintable's invalidations and intrinsic size. When the widget's frames are
 * built from cairo surfaces, snapshotPicture downloads the current texture once, scales it to the
 * drawn device size, and caches the result together with the texture it came from. Later frames
 * then paint those cached pixels into a cairo node. In every other case it defers to the shown
 * paintable. Both show() and dispose drop the signal handlers and the cached pixels, so a cache
 * never outlives the picture it was made from.
 */
#include "shell/MoviePicture.h"

#include "shell/SnapshotBuilder.h"
#include "shell/TextureCache.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

// The paintable: forwards size and changes of what it shows, and draws it (see MoviePicture.h).
struct ZorbelMoviePicture {
    GObject parent;
    GtkWidget* widget; // not owned
    GdkPaintable* shown; // owned reference, or null
    // Handler ids on `shown`, meaningful only while `shown` is non-null; disconnectShown removes
    // both.
    gulong contentsHandler;
    gulong sizeHandler;
    // The picture last converted for cairo, the device size it was made at, and its pixels.
    GdkPaintable* made; // owned reference, or null
    int madeWidth;
    int madeHeight;
    cairo_surface_t* pixels; // owned, or null
    // Counts successful conversions only; a failed pixelsOf leaves it as it was.
    std::uint64_t picturesMade;
};
struct ZorbelMoviePictureClass {
    GObjectClass parentClass;
};

namespace {

// Once this runs `made` is null, so the next cairo snapshot always converts again.
void forgetPixels(ZorbelMoviePicture* self)
{
    g_clear_object(&self->made);
    if (self->pixels)
        cairo_surface_destroy(self->pixels);
    self->pixels = nullptr;
    self->madeWidth = self->madeHeight = 0;
}

// `texture`'s pixels at `width` x `height` device pixels, or null where cairo could not make them.
cairo_surface_t* pixelsOf(GdkTexture* texture, int width, int height)
{
    int const ownWidth = gdk_texture_get_width(texture), ownHeight = gdk_texture_get_height(texture);
    // The texture is first downloaded at its own size; scaling is a second step.
    cairo_surface_t* own = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ownWidth, ownHeight);
    if (cairo_surface_status(own) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(own);
        return nullptr;
    }
    // GDK's default memory format is cairo's ARGB32.
    gdk_texture_download(texture, cairo_image_surface_get_data(own), std::size_t(cairo_image_surface_get_stride(own)));
    cairo_surface_mark_dirty(own);
    // At the same size the downloaded surface is returned as is, without a second copy.
    if (ownWidth == width && ownHeight == height)
        return own;
    // For example, a 768 x 1024 texture drawn at 375 x 500 pixels is painted through a scale of
    // about 0.49 by 0.49.
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(scaled);
        cairo_surface_destroy(own);
        return nullptr;
    }
    cairo_t* cr = cairo_create(scaled);
    cairo_scale(cr, double(width) / ownWidth, double(height) / ownHeight);
    cairo_set_source_surface(cr, own, 0, 0);
    // Bilinear, as cairo draws a picture shrunk by no more than a quarter; its convolution for
    // smaller ones costs several times that, and a movie's next picture comes a frame or two later.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // PAD repeats the edge pixels, so bilinear sampling at the borders does not blend in
    // transparent black.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // SOURCE replaces the fresh surface's contents instead of blending onto them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(own);
    return scaled;
}

void snapshotPicture(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(paintable);
    if (!self->shown || width <= 0 || height <= 0)
        return;
    // Only frames made of cairo surfaces pay the per-frame conversion; elsewhere the shown
    // paintable draws itself.
    if (shell::FrameNodes::picturesFor(self->widget) != shell::FrameNodes::Pictures::CairoSurfaces) {
        gdk_paintable_snapshot(self->shown, snapshot, width, height);
        return;
    }
    // This returns a reference, which is released on each path below.
    GdkPaintable* current = gdk_paintable_get_current_image(self->shown);
    // A current image that is not a texture, such as an empty paintable, is drawn as it is.
    if (!GDK_IS_TEXTURE(current)) {
        gdk_paintable_snapshot(current, snapshot, width, height);
        g_object_unref(current);
        return;
    }
    int const scale = std::max(1, gtk_widget_get_scale_factor(self->widget));
    // Rounded device size, at least 1 pixel: 375.4 points at scale 2 gives 751 pixels.
    int const pixelWidth = std::max(1, int(std::lround(width * scale))), pixelHeight = std::max(1, int(std::lround(height * scale)));
    // The cache is keyed by texture pointer and size. Because `made` holds a reference, a cached
    // pointer cannot be reused by a different texture.
    if (current != self->made || pixelWidth != self->madeWidth || pixelHeight != self->madeHeight) {
        forgetPixels(self);
        self->pixels = pixelsOf(GDK_TEXTURE(current), pixelWidth, pixelHeight);
        // If conversion fails nothing is cached, so this frame falls back to the texture and the
        // next frame tries again.
        if (self->pixels) {
            self->made = GDK_PAINTABLE(g_object_ref(current));
            self->madeWidth = pixelWidth;
            self->madeHeight = pixelHeight;
            ++self->picturesMade;
        }
    }
    if (!self->pixels) {
        gdk_paintable_snapshot(current, snapshot, width, height);
        g_object_unref(current);
        return;
    }
    // The cache keeps its own reference in `made`, so `current` can be released here.
    g_object_unref(current);
    graphene_rect_t const bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    GskRenderNode* node = gsk_cairo_node_new(&bounds);
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    // Maps the device-pixel surface back onto the logical bounds: 751 pixels into 375.4 points is
    // a scale of about 0.5.
    cairo_scale(cr, width / pixelWidth, height / pixelHeight);
    cairo_pattern_t* pattern = shell::recordablePattern(self->pixels);
    cairo_set_source(cr, pattern);
    // The cairo context holds the pattern once it is set as the source, so this reference can go
    // before the paint.
    cairo_pattern_destroy(pattern);
    cairo_paint(cr);
    cairo_destroy(cr);
    gtk_snapshot_append_node(snapshot, node);
    gsk_render_node_unref(node);
}

GdkPaintable* currentImage(GdkPaintable* paintable)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(paintable);
    // With nothing shown, a 0 x 0 empty paintable is returned, so callers always receive an
    // object.
    return self->shown ? gdk_paintable_get_current_image(self->shown) : gdk_paintable_new_empty(0, 0);
}

// What it shows changes: neither its size nor its contents are fixed.
GdkPaintableFlags flags(GdkPaintable*)
{
    return GdkPaintableFlags(0);
}

int intrinsicWidth(GdkPaintable* paintable)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(paintable);
    return self->shown ? gdk_paintable_get_intrinsic_width(self->shown) : 0;
}

int intrinsicHeight(GdkPaintable* paintable)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(paintable);
    return self->shown ? gdk_paintable_get_intrinsic_height(self->shown) : 0;
}

double intrinsicAspectRatio(GdkPaintable* paintable)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(paintable);
    // Zero tells GDK there is no intrinsic aspect ratio.
    return self->shown ? gdk_paintable_get_intrinsic_aspect_ratio(self->shown) : 0;
}

void paintableInit(GdkPaintableInterface* iface)
{
    iface->snapshot = snapshotPicture;
    iface->get_current_image = currentImage;
    iface->get_flags = flags;
    iface->get_intrinsic_width = intrinsicWidth;
    iface->get_intrinsic_height = intrinsicHeight;
    iface->get_intrinsic_aspect_ratio = intrinsicAspectRatio;
}

void disconnectShown(ZorbelMoviePicture* self)
{
    if (!self->shown)
        return;
    // Handlers are disconnected before the reference is dropped, so the old picture's
    // invalidations stop reaching this paintable.
    g_signal_handler_disconnect(self->shown, self->contentsHandler);
    g_signal_handler_disconnect(self->shown, self->sizeHandler);
    g_clear_object(&self->shown);
}

} // namespace

G_DEFINE_TYPE_WITH_CODE(ZorbelMoviePicture, zorbel_movie_picture, G_TYPE_OBJECT,
    G_IMPLEMENT_INTERFACE(GDK_TYPE_PAINTABLE, paintableInit))

static void zorbel_movie_picture_dispose(GObject* object)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(object);
    // Dispose may run more than once; both helpers null what they clear, so a repeat does nothing.
    disconnectShown(self);
    forgetPixels(self);
    G_OBJECT_CLASS(zorbel_movie_picture_parent_class)->dispose(object);
}

static void zorbel_movie_picture_class_init(ZorbelMoviePictureClass* klass)
{
    G_OBJECT_CLASS(klass)->dispose = zorbel_movie_picture_dispose;
}

static void zorbel_movie_picture_init(ZorbelMoviePicture* self)
{
    self->widget = nullptr;
    self->shown = nullptr;
    self->contentsHandler = self->sizeHandler = 0;
    self->made = nullptr;
    self->madeWidth = self->madeHeight = 0;
    self->pixels = nullptr;
    self->picturesMade = 0;
}

namespace shell {

MoviePicture::MoviePicture(GtkWidget* widget)
{
    // A plain GObject starts with one full reference, which m_paintable owns and the destructor
    // releases.
    auto* self = static_cast<ZorbelMoviePicture*>(g_object_new(zorbel_movie_picture_get_type(), nullptr));
    // The widget is not referenced; it is read only for its scale factor and its frame kind.
    self->widget = widget;
    m_paintable = GDK_PAINTABLE(self);
}

MoviePicture::~MoviePicture()
{
    g_object_unref(m_paintable);
}

void MoviePicture::show(GdkPaintable* picture)
{
    auto* self = reinterpret_cast<ZorbelMoviePicture*>(m_paintable);
    // Showing the same picture again keeps the cache and emits no invalidation.
    if (picture == self->shown)
        return;
    disconnectShown(self);
    forgetPixels(self);
    if (picture) {
        self->shown = GDK_PAINTABLE(g_object_ref(picture));
        // Swapped connection: the picture's invalidations re-emit on this paintable, so the widget
        // redraws with each new frame of the stream.
        self->contentsHandler = g_signal_connect_swapped(picture, "invalidate-contents", G_CALLBACK(gdk_paintable_invalidate_contents), m_paintable);
        self->sizeHandler = g_signal_connect_swapped(picture, "invalidate-size", G_CALLBACK(gdk_paintable_invalidate_size), m_paintable);
    }
    // Size is invalidated as well as contents, because the new picture can differ in size,
    // including a change to or from nothing.
    gdk_paintable_invalidate_size(m_paintable);
    gdk_paintable_invalidate_contents(m_paintable);
}

GdkPaintable* MoviePicture::shown() const
{
    return reinterpret_cast<ZorbelMoviePicture*>(m_paintable)->shown;
}

std::uint64_t MoviePicture::picturesMade() const
{
    return reinterpret_cast<ZorbelMoviePicture*>(m_paintable)->picturesMade;
}

} // namespace shell
