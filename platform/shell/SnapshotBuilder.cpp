#include "shell/SnapshotBuilder.h"

#include "shell/Letterbox.h"
#include "shell/TextureCache.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Image.h"
#include "ui/RenderTree.h"
#include "ui/TextLayout.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shell {

namespace {

// GSK registers its node types lazily; drawing without a display (the headless host) must ask first.
void ensureNodeTypes()
{
    static bool const done = [] {
        g_type_ensure(GSK_TYPE_COLOR_NODE);
        return true;
    }();
    (void)done;
}

// What the nodes are drawn with: the textures, and whether pictures are cairo drawings of them.
struct Painter {
    TextureCache& textures;
    bool cairoPictures = false;
    // Screen points to device pixels: device = deviceOrigin + deviceScale * point (0: not known).
    double deviceScale = 0;
    ui::Point deviceOrigin;

    // The picture filling `rect` of a node placed on the screen by `toScreen`, at `alpha` (below 1
    // only for cairo pictures).
    void picture(GtkSnapshot* snapshot, std::shared_ptr<ui::Image const> const& image, graphene_rect_t const& rect,
        ui::AffineTransform const& toScreen, float alpha = 1) const
    {
        if (!cairoPictures) {
            gtk_snapshot_append_texture(snapshot, textures.texture(image), &rect);
            return;
        }
        if (!pixelExactPicture(snapshot, image, rect, toScreen, alpha))
            appendCairo(snapshot, textures.cairoNode(image, rect.size.width, rect.size.height, 0, 0, alpha), rect.origin);
    }

    // Where the texture has the picture's device size (pictures are made at the window's resolution),
    // the picture is drawn pixel for pixel at the nearest whole device pixel - cairo then copies its
    // pixels instead of resampling them at every frame; at most half a pixel off. Answers false where
    // that does not hold (turned or stretched views, pictures shown at another size).
    bool pixelExactPicture(GtkSnapshot* snapshot, std::shared_ptr<ui::Image const> const& image, graphene_rect_t const& rect,
        ui::AffineTransform const& toScreen, float alpha) const
    {
        if (!axisAligned(toScreen))
            return false;
        double const scaleX = deviceScale * toScreen.a, scaleY = deviceScale * toScreen.d;
        auto const [pixelWidth, pixelHeight] = textures.textureSize(image);
        if (std::abs(rect.size.width * scaleX - pixelWidth) >= 1 || std::abs(rect.size.height * scaleY - pixelHeight) >= 1)
            return false;
        appendCairo(snapshot, textures.pixelExactCairoNode(image, float(pixelWidth / scaleX), float(pixelHeight / scaleY), alpha),
            onDevicePixel(rect.origin, toScreen));
        return true;
    }

    // The picture repeated over `rect` from its corner at `tile`'s size.
    void pattern(GtkSnapshot* snapshot, std::shared_ptr<ui::Image const> const& image, graphene_rect_t const& rect, graphene_size_t const& tile,
        ui::AffineTransform const& toScreen) const
    {
        if (!cairoPictures) {
            graphene_rect_t child = GRAPHENE_RECT_INIT(rect.origin.x, rect.origin.y, tile.width, tile.height);
            gtk_snapshot_push_repeat(snapshot, &rect, &child);
            gtk_snapshot_append_texture(snapshot, textures.texture(image), &child);
            gtk_snapshot_pop(snapshot);
            return;
        }
        if (!axisAligned(toScreen)) {
            appendCairo(snapshot, textures.cairoNode(image, rect.size.width, rect.size.height, tile.width, tile.height), rect.origin);
            return;
        }
        // Filled once at the device's resolution, then drawn pixel for pixel.
        auto const scaleX = float(deviceScale * toScreen.a), scaleY = float(deviceScale * toScreen.d);
        appendCairo(snapshot, textures.pixelExactCairoNode(image, rect.size.width, rect.size.height, tile.width, tile.height, scaleX, scaleY),
            onDevicePixel(rect.origin, toScreen));
    }

    bool axisAligned(ui::AffineTransform const& toScreen) const
    {
        return deviceScale > 0 && toScreen.b == 0 && toScreen.c == 0 && toScreen.a > 0 && toScreen.d > 0;
    }

    // The point near `point` (in a node placed by `toScreen`) that falls on a whole device pixel.
    graphene_point_t onDevicePixel(graphene_point_t const& point, ui::AffineTransform const& toScreen) const
    {
        double const x = std::round(deviceOrigin.x + deviceScale * (toScreen.a * point.x + toScreen.tx));
        double const y = std::round(deviceOrigin.y + deviceScale * (toScreen.d * point.y + toScreen.ty));
        return GRAPHENE_POINT_INIT(float(((x - deviceOrigin.x) / deviceScale - toScreen.tx) / toScreen.a),
            float(((y - deviceOrigin.y) / deviceScale - toScreen.ty) / toScreen.d));
    }

    static void appendCairo(GtkSnapshot* snapshot, GskRenderNode* node, graphene_point_t const& origin)
    {
        if (!node)
            return;
        gtk_snapshot_save(snapshot);
        gtk_snapshot_translate(snapshot, &origin);
        gtk_snapshot_append_node(snapshot, node);
        gtk_snapshot_restore(snapshot);
    }
};

graphene_rect_t toGraphene(ui::Rect const& r)
{
    ui::Rect s = r.standardized();
    return GRAPHENE_RECT_INIT(float(s.origin.x), float(s.origin.y), float(s.size.width), float(s.size.height));
}

GdkRGBA toRgba(ui::Color const& c, double alphaFactor = 1)
{
    return { float(c.red), float(c.green), float(c.blue), float(c.alpha * alphaFactor) };
}

void applyTransform(GtkSnapshot* snapshot, ui::AffineTransform const& t)
{
    if (t.isIdentity())
        return;
    if (t.b == 0 && t.c == 0) {
        graphene_point_t offset = GRAPHENE_POINT_INIT(float(t.tx), float(t.ty));
        gtk_snapshot_translate(snapshot, &offset);
        if (t.a != 1 || t.d != 1)
            gtk_snapshot_scale(snapshot, float(t.a), float(t.d));
        return;
    }
    // As translate, rotate, x-shear and scale steps: GSK keeps those as 2D transforms, which every
    // renderer (the cairo one included) draws; a general matrix would not be.
    auto parts = t.decompose();
    graphene_point_t offset = GRAPHENE_POINT_INIT(float(parts.translationX), float(parts.translationY));
    gtk_snapshot_translate(snapshot, &offset);
    if (parts.rotation != 0)
        gtk_snapshot_rotate(snapshot, float(parts.rotation * 180 / std::numbers::pi));
    if (parts.shear != 0) {
        GskTransform* shear = gsk_transform_skew(nullptr, float(std::atan(parts.shear) * 180 / std::numbers::pi), 0);
        gtk_snapshot_transform(snapshot, shear);
        gsk_transform_unref(shear);
    }
    if (parts.scaleX != 1 || parts.scaleY != 1)
        gtk_snapshot_scale(snapshot, float(parts.scaleX), float(parts.scaleY));
}

void appendBackground(GtkSnapshot* snapshot, ui::RenderNode const& node, Painter const& painter)
{
    ui::Color const& color = node.backgroundColor;
    if (color.isClear())
        return;
    graphene_rect_t bounds = toGraphene(node.bounds);
    float radius = float(std::min({ node.cornerRadius, node.bounds.size.width / 2, node.bounds.size.height / 2 }));
    if (radius > 0) {
        GskRoundedRect rounded;
        graphene_size_t corner = GRAPHENE_SIZE_INIT(radius, radius);
        gsk_rounded_rect_init(&rounded, &bounds, &corner, &corner, &corner, &corner);
        gtk_snapshot_push_rounded_clip(snapshot, &rounded);
    }
    if (!color.pattern) {
        GdkRGBA rgba = toRgba(color);
        gtk_snapshot_append_color(snapshot, &rgba, &bounds);
    } else if (ui::Size tile = color.pattern->size(); tile.width > 0 && tile.height > 0) {
        // The tile repeats from the bounds origin at the picture's size in points.
        painter.pattern(snapshot, color.pattern, bounds, GRAPHENE_SIZE_INIT(float(tile.width), float(tile.height)), node.toScreen);
    }
    if (radius > 0)
        gtk_snapshot_pop(snapshot);
}

void appendImage(GtkSnapshot* snapshot, ui::RenderNode const& node, Painter const& painter, float alpha)
{
    ui::Image const& image = *node.image;
    ui::Rect r = ui::RenderTree::imageRect(node.contentMode, node.bounds, image.size());
    if (r.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0)
        return;
    graphene_rect_t rect = toGraphene(r);
    painter.picture(snapshot, node.image, rect, node.toScreen, alpha);
}

void appendText(GtkSnapshot* snapshot, ui::RenderNode const& node)
{
    ui::TextLayout const& text = *node.text;
    gtk_snapshot_save(snapshot);
    graphene_point_t origin = GRAPHENE_POINT_INIT(float(node.textOrigin.x), float(node.textOrigin.y));
    gtk_snapshot_translate(snapshot, &origin);
    GdkRGBA color = toRgba(text.style().color);
    gtk_snapshot_append_layout(snapshot, text.pangoLayout(), &color);
    gtk_snapshot_restore(snapshot);
}

// The wheel is drawn by the same routine as in the cairo renderer, into a cairo node.
void appendActivity(GtkSnapshot* snapshot, ui::RenderNode const& node)
{
    graphene_rect_t area = toGraphene(ui::ActivityIndicatorView::spokesArea(node));
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot, &area);
    ui::ActivityIndicatorView::drawSpokes(cr, node);
    cairo_destroy(cr);
}

// Appends nodes[index] and its subtree; answers the index after the subtree. Nodes before
// `firstPainted` only place their subtree (transform, opacity, clip); they paint nothing themselves.
std::size_t appendNode(GtkSnapshot* snapshot, std::vector<ui::RenderNode> const& nodes, std::size_t index, Painter const& painter, std::size_t firstPainted)
{
    ui::RenderNode const& node = nodes[index];
    std::size_t end = index + 1 + node.descendantCount;
    if (end <= firstPainted)
        return end;
    gtk_snapshot_save(snapshot);
    applyTransform(snapshot, node.toParent);
    // A lone cairo picture fades by itself: GSK's cairo renderer draws an opacity group into a
    // surface of its own at every frame.
    bool const fadesItself = painter.cairoPictures && node.opacity < 1 && node.descendantCount == 0 && node.image && index >= firstPainted
        && node.backgroundColor.isClear() && !node.text && !node.activity.present;
    bool group = node.opacity < 1 && !fadesItself;
    if (group)
        gtk_snapshot_push_opacity(snapshot, node.opacity);
    if (node.clipsToBounds) {
        graphene_rect_t clip = toGraphene(node.bounds);
        gtk_snapshot_push_clip(snapshot, &clip);
    }
    if (index >= firstPainted) {
        appendBackground(snapshot, node, painter);
        if (node.image)
            appendImage(snapshot, node, painter, fadesItself ? float(node.opacity) : 1);
        if (node.text)
            appendText(snapshot, node);
        if (node.activity.present)
            appendActivity(snapshot, node);
    }
    for (std::size_t child = index + 1; child < end;)
        child = appendNode(snapshot, nodes, child, painter, firstPainted);
    if (node.clipsToBounds)
        gtk_snapshot_pop(snapshot);
    if (group)
        gtk_snapshot_pop(snapshot);
    gtk_snapshot_restore(snapshot);
    return end;
}

void appendTree(GtkSnapshot* snapshot, ui::RenderTree const& tree, Painter const& painter, std::size_t firstPainted)
{
    ensureNodeTypes();
    auto const& nodes = tree.nodes();
    if (nodes.empty())
        return;
    firstPainted = std::max(firstPainted, tree.firstVisibleNode());
    gtk_snapshot_save(snapshot);
    // The root's own placement: its bounds origin at the screen's corner.
    applyTransform(snapshot, nodes.front().toScreen);
    appendNode(snapshot, nodes, 0, painter, firstPainted);
    gtk_snapshot_restore(snapshot);
}

void appendTreeLetterboxed(GtkSnapshot* snapshot, ui::RenderTree const& tree, Painter const& painter, double width, double height,
    std::size_t firstPainted)
{
    Letterbox box = Letterbox::fit(tree.size(), width, height);
    if (box.scale <= 0)
        return;
    gtk_snapshot_save(snapshot);
    graphene_point_t offset = GRAPHENE_POINT_INIT(float(box.offsetX), float(box.offsetY));
    gtk_snapshot_translate(snapshot, &offset);
    gtk_snapshot_scale(snapshot, float(box.scale), float(box.scale));
    graphene_rect_t screen = GRAPHENE_RECT_INIT(0, 0, float(tree.size().width), float(tree.size().height));
    gtk_snapshot_push_clip(snapshot, &screen);
    appendTree(snapshot, tree, painter, firstPainted);
    gtk_snapshot_pop(snapshot);
    gtk_snapshot_restore(snapshot);
}

} // namespace

void SnapshotBuilder::append(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures, std::size_t firstPainted)
{
    appendTree(snapshot, tree, Painter { textures, false, 0, {} }, firstPainted);
}

void SnapshotBuilder::appendLetterboxed(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures, double width, double height,
    std::size_t firstPainted)
{
    appendTreeLetterboxed(snapshot, tree, Painter { textures, false, 0, {} }, width, height, firstPainted);
}

GskRenderNode* SnapshotBuilder::build(ui::RenderTree const& tree, TextureCache& textures)
{
    ensureNodeTypes();
    GtkSnapshot* snapshot = gtk_snapshot_new();
    append(snapshot, tree, textures);
    return gtk_snapshot_free_to_node(snapshot);
}

FrameNodes::FrameNodes(Pictures pictures)
    : m_pictures(pictures)
{
}

FrameNodes::~FrameNodes() = default;

void FrameNodes::setPictures(Pictures pictures)
{
    m_pictures = pictures;
}

void FrameNodes::append(GdkSnapshot* snapshot, ui::RenderTree const& tree, double width, double height, int scaleFactor)
{
    ensureNodeTypes();
    GdkRGBA black = { 0, 0, 0, 1 };
    graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    gtk_snapshot_append_color(snapshot, &black, &all);
    Letterbox const box = Letterbox::fit(tree.size(), width, height);
    // Cairo draws pictures pixel for pixel where they are made at the device's resolution exactly.
    m_textures.setPixelsPerPoint(box.scale * scaleFactor, m_pictures == Pictures::CairoSurfaces);
    Painter painter { m_textures, m_pictures == Pictures::CairoSurfaces, box.scale * scaleFactor,
        { box.offsetX * scaleFactor, box.offsetY * scaleFactor } };
    appendTreeLetterboxed(snapshot, tree, painter, width, height, 0);
}

void FrameNodes::didDraw(core::TimePoint now)
{
    m_textures.prune(now);
}

} // namespace shell
