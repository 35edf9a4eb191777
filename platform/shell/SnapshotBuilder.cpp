#include "shell/SnapshotBuilder.h"

#include "shell/HeapTrim.h"
#include "shell/Letterbox.h"
#include "shell/TextureCache.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Image.h"
#include "ui/RenderTree.h"
#include "ui/TextLayout.h"

#include <gtk/gtk.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>
#include <cmath>
#include <limits>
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

// The nodes that paint, [first, end): nodes outside only place, fade and clip the ones inside.
struct PaintRange {
    std::size_t first = 0;
    std::size_t end = std::numeric_limits<std::size_t>::max();
    bool contains(std::size_t index) const { return index >= first && index < end; }
};

// Appends nodes[index] and its subtree; answers the index after the subtree. Nodes outside `painted`
// only place their subtree (transform, opacity, clip); they paint nothing themselves.
std::size_t appendNode(GtkSnapshot* snapshot, std::vector<ui::RenderNode> const& nodes, std::size_t index, Painter const& painter, PaintRange painted)
{
    ui::RenderNode const& node = nodes[index];
    std::size_t end = index + 1 + node.descendantCount;
    if (end <= painted.first || index >= painted.end)
        return end;
    gtk_snapshot_save(snapshot);
    applyTransform(snapshot, node.toParent);
    // A lone cairo picture fades by itself: GSK's cairo renderer draws an opacity group into a
    // surface of its own at every frame.
    bool const fadesItself = painter.cairoPictures && node.opacity < 1 && node.descendantCount == 0 && node.image && painted.contains(index)
        && node.backgroundColor.isClear() && !node.text && !node.activity.present;
    bool group = node.opacity < 1 && !fadesItself;
    if (group)
        gtk_snapshot_push_opacity(snapshot, node.opacity);
    if (node.clipsToBounds) {
        graphene_rect_t clip = toGraphene(node.bounds);
        gtk_snapshot_push_clip(snapshot, &clip);
    }
    if (painted.contains(index)) {
        appendBackground(snapshot, node, painter);
        if (node.image)
            appendImage(snapshot, node, painter, fadesItself ? float(node.opacity) : 1);
        if (node.text)
            appendText(snapshot, node);
        if (node.activity.present)
            appendActivity(snapshot, node);
    }
    for (std::size_t child = index + 1; child < end;)
        child = appendNode(snapshot, nodes, child, painter, painted);
    if (node.clipsToBounds)
        gtk_snapshot_pop(snapshot);
    if (group)
        gtk_snapshot_pop(snapshot);
    gtk_snapshot_restore(snapshot);
    return end;
}

void appendTree(GtkSnapshot* snapshot, ui::RenderTree const& tree, Painter const& painter, PaintRange painted)
{
    ensureNodeTypes();
    auto const& nodes = tree.nodes();
    if (nodes.empty())
        return;
    painted.first = std::max(painted.first, tree.firstVisibleNode());
    gtk_snapshot_save(snapshot);
    // The root's own placement: its bounds origin at the screen's corner.
    applyTransform(snapshot, nodes.front().toScreen);
    appendNode(snapshot, nodes, 0, painter, painted);
    gtk_snapshot_restore(snapshot);
}

void appendTreeLetterboxed(GtkSnapshot* snapshot, ui::RenderTree const& tree, Painter const& painter, double width, double height,
    PaintRange painted)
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
    appendTree(snapshot, tree, painter, painted);
    gtk_snapshot_pop(snapshot);
    gtk_snapshot_restore(snapshot);
}

} // namespace

void SnapshotBuilder::append(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures, std::size_t firstPainted)
{
    appendTree(snapshot, tree, Painter { textures, false, 0, {} }, { firstPainted });
}

GskRenderNode* SnapshotBuilder::build(ui::RenderTree const& tree, TextureCache& textures)
{
    ensureNodeTypes();
    GtkSnapshot* snapshot = gtk_snapshot_new();
    append(snapshot, tree, textures);
    return gtk_snapshot_free_to_node(snapshot);
}

namespace {

// What a node draws, as far as it can change: two equal looks draw the same pixels (pictures and
// text layouts do not change once made; holding them keeps their addresses from being reused).
struct Look {
    std::uint64_t parent = 0;
    ui::AffineTransform toScreen;
    ui::Rect bounds;
    double opacity = 1;
    bool clipsToBounds = false;
    ui::Color background;
    double cornerRadius = 0;
    std::shared_ptr<ui::Image const> image;
    ui::ContentMode contentMode = ui::ContentMode::ScaleToFill;
    std::shared_ptr<ui::TextLayout const> text;
    ui::Point textOrigin;
    bool activity = false;
    bool largeActivity = false;
    ui::Color activityColor;
    double activityPhase = 0;

    Look(ui::RenderNode const& node, std::uint64_t parentId)
        : parent(parentId)
        , toScreen(node.toScreen)
        , bounds(node.bounds)
        , opacity(node.opacity)
        , clipsToBounds(node.clipsToBounds)
        , background(node.backgroundColor)
        , cornerRadius(node.cornerRadius)
        , image(node.image)
        , contentMode(node.contentMode)
        , text(node.text)
        , textOrigin(node.textOrigin)
        , activity(node.activity.present)
        , largeActivity(node.activity.large)
        , activityColor(node.activity.color)
        , activityPhase(node.activity.phase)
    {
    }
    bool operator==(Look const&) const = default;

    bool paints() const { return image || !background.isClear() || text || activity; }
};

} // namespace

// A transparent picture whose pixels are a mapping of their own, given back to the system when the
// surface goes: layers come and go in sizes that the allocator would keep as free heap.
cairo_surface_t* mappedSurface(int width, int height)
{
    int const stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    std::size_t const size = std::size_t(stride) * std::size_t(height);
    void* pixels = stride > 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) : MAP_FAILED;
    if (pixels == MAP_FAILED)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, width, height, stride);
    struct Mapping {
        void* pixels;
        std::size_t size;
    };
    static cairo_user_data_key_t key;
    cairo_surface_set_user_data(surface, &key, new Mapping { pixels, size }, [](void* data) {
        auto* mapping = static_cast<Mapping*>(data);
        munmap(mapping->pixels, mapping->size);
        delete mapping;
    });
    return surface;
}

struct FrameNodes::StillViews {
    struct Seen {
        Look look;
        core::TimePoint changed;
        std::uint64_t stamp = 0; // unique to this look of this view
    };
    // A run of still views drawn once: its views with the stamps of their looks (or of an ancestor's,
    // if that changed later), the widget it was drawn for, and the node that draws it.
    struct Layer {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> views;
        std::array<double, 3> widget {}; // width, height, device pixels per unit
        GskRenderNode* node = nullptr; // its drawing holds the layer's pixels
        std::size_t pixels = 0; // the layer's
        core::TimePoint lastDrawn;
        bool drawn = false; // in the frame being made
        bool dropped = false;
    };

    std::unordered_map<std::uint64_t, Seen> seen;
    std::uint64_t nextStamp = 1;
    // Per node of the frame being made: the latest stamp of it and its ancestors.
    std::vector<std::uint64_t> stamps;
    std::vector<Layer> layers;
    // Views that began a run of still views after a changing one, and when: a run still begins
    // there for settleTime() after (a view fading out and in again leaves the layers as they are,
    // where joining the runs around it for a frame would redraw them and the whole window).
    std::unordered_map<std::uint64_t, core::TimePoint> runStarts;

    bool startsRun(std::uint64_t viewId, core::TimePoint now) const
    {
        auto found = runStarts.find(viewId);
        return found != runStarts.end() && now - found->second < settleTime();
    }

    ~StillViews()
    {
        for (auto& layer : layers)
            release(layer);
    }

    static void release(Layer const& layer)
    {
        if (layer.node)
            gsk_render_node_unref(layer.node);
    }

    // Which nodes changed within settleTime() before the tree's time, with the views under them
    // (they move, fade or are clipped with them) and the whole of any faded group that holds one
    // (a group fades as one picture, so it cannot be cut between layers).
    std::vector<char> changing(ui::RenderTree const& tree)
    {
        auto const& nodes = tree.nodes();
        core::TimePoint const now = tree.time();
        std::vector<char> result(nodes.size(), 0);
        stamps.assign(nodes.size(), 0);
        std::vector<std::size_t> parents; // the ancestors of the node being looked at, by depth
        std::unordered_map<std::uint64_t, Seen> nowSeen;
        nowSeen.reserve(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            auto const& node = nodes[i];
            parents.resize(std::min(parents.size(), std::size_t(std::max(node.depth, 0))));
            bool const root = parents.empty();
            std::size_t const parent = root ? i : parents.back();
            Look look(node, root ? 0 : nodes[parent].viewId);
            auto known = seen.find(node.viewId);
            Seen now_ = known != seen.end() && known->second.look == look ? std::move(known->second) : Seen { std::move(look), now, nextStamp++ };
            result[i] = now - now_.changed < settleTime() || (!root && result[parent]);
            stamps[i] = std::max(now_.stamp, root ? 0 : stamps[parent]);
            nowSeen.insert_or_assign(node.viewId, std::move(now_));
            parents.push_back(i);
        }
        seen = std::move(nowSeen);
        for (std::size_t i = nodes.size(); i-- > 0;) {
            auto const from = result.begin() + long(i), to = from + 1 + long(nodes[i].descendantCount);
            if (nodes[i].opacity < 1 && nodes[i].descendantCount > 0 && std::find(from, to, 1) != to)
                std::fill(from, to, 1);
        }
        return result;
    }

    // A node that draws the still views in [first, end) (the caller owns a reference): their layer,
    // drawn now if it was not and the layers' pixels stay within `budget` (layers not drawn in this
    // frame are let go for it, the least recently drawn first), else the views' own nodes.
    GskRenderNode* layer(ui::RenderTree const& tree, std::size_t first, std::size_t end, Painter const& painter, std::array<double, 3> const& widget,
        std::size_t budget)
    {
        auto const& nodes = tree.nodes();
        std::vector<std::pair<std::uint64_t, std::uint64_t>> views;
        views.reserve(end - first);
        for (std::size_t i = first; i < end; ++i)
            views.emplace_back(nodes[i].viewId, stamps[i]);
        auto known = std::find_if(layers.begin(), layers.end(), [&](Layer const& layer) { return layer.widget == widget && layer.views == views; });
        if (known == layers.end()) {
            GtkSnapshot* snapshot = gtk_snapshot_new();
            appendTreeLetterboxed(snapshot, tree, painter, widget[0], widget[1], { first, end });
            GskRenderNode* content = gtk_snapshot_free_to_node(snapshot);
            if (!content)
                return nullptr;
            PixelArea const area = pixelArea(content, widget);
            if (area.empty() || !makeRoom(area.pixels(), budget))
                return content;
            GskRenderNode* node = draw(content, area, widget[2]);
            gsk_render_node_unref(content);
            layers.push_back({ std::move(views), widget, node, area.pixels(), tree.time(), false, false });
            known = layers.end() - 1;
        }
        known->drawn = true;
        known->lastDrawn = tree.time();
        // The pictures drawn into it stay made, for when it is drawn again.
        for (std::size_t i = first; i < end; ++i) {
            painter.textures.keep(nodes[i].image);
            painter.textures.keep(nodes[i].backgroundColor.pattern);
        }
        return gsk_render_node_ref(known->node);
    }

    // Whole device pixels [x0, x1) x [y0, y1) of the widget.
    struct PixelArea {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        std::size_t pixels() const { return empty() ? 0 : std::size_t(x1 - x0) * std::size_t(y1 - y0); }
    };

    // The device pixels of the widget that `content` covers.
    static PixelArea pixelArea(GskRenderNode* content, std::array<double, 3> const& widget)
    {
        auto const [width, height, scale] = widget;
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(content, &bounds);
        return { std::max(0, int(std::floor(bounds.origin.x * scale))), std::max(0, int(std::floor(bounds.origin.y * scale))),
            std::min(int(std::ceil(width * scale)), int(std::ceil((bounds.origin.x + bounds.size.width) * scale))),
            std::min(int(std::ceil(height * scale)), int(std::ceil((bounds.origin.y + bounds.size.height) * scale))) };
    }

    // Lets go of layers not drawn in this frame, the least recently drawn first, until `pixels` more
    // fit in `budget`; answers whether they do (where they cannot, none is let go).
    bool makeRoom(std::size_t pixels, std::size_t budget)
    {
        std::size_t inUse = 0, drawnNow = 0;
        for (auto const& layer : layers) {
            inUse += layer.pixels;
            drawnNow += layer.drawn ? layer.pixels : 0;
        }
        if (drawnNow + pixels > budget)
            return false;
        while (inUse + pixels > budget) {
            auto oldest = layers.end();
            for (auto it = layers.begin(); it != layers.end(); ++it) {
                if (!it->drawn && (oldest == layers.end() || it->lastDrawn < oldest->lastDrawn))
                    oldest = it;
            }
            if (oldest == layers.end())
                return false;
            inUse -= oldest->pixels;
            release(*oldest);
            layers.erase(oldest);
        }
        return true;
    }

    // Draws `content` as the frame would, into a surface of `area`; answers a node that draws that
    // surface pixel for pixel (and holds it): the runs of its rows that `content` drew into. A layer's
    // pixels are a fresh mapping whose pages nothing was drawn into stay untouched; a node of the
    // whole area made the frame that first shows it read them all (GSK's cairo renderer copies the
    // part of a node it redraws), a page fault for each: some 1400, 20 to 40 ms, for the laid
    // table's still views at 2560 x 1600, which leave most of the table's rows empty.
    static GskRenderNode* draw(GskRenderNode* content, PixelArea const& area, double scale)
    {
        auto const [x0, y0, x1, y1] = area;
        cairo_surface_t* surface = mappedSurface(x1 - x0, y1 - y0);
        cairo_t* cr = cairo_create(surface);
        // The same device pixels as the window's: the widget's units scaled, the layer's corner at 0, 0.
        cairo_translate(cr, -x0, -y0);
        cairo_scale(cr, scale, scale);
        gsk_render_node_draw(content, cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);

        std::vector<GskRenderNode*> runs;
        for (auto const& [top, bottom] : drawnRows(content, area, scale))
            runs.push_back(rowsNode(surface, area, top, bottom, scale));
        cairo_surface_destroy(surface);
        if (runs.size() == 1)
            return runs.front();
        GskRenderNode* node = gsk_container_node_new(runs.data(), guint(runs.size()));
        for (GskRenderNode* run : runs)
            gsk_render_node_unref(run);
        return node;
    }

    // The runs of rows of `area`, [top, bottom) in device pixels, that `content` may draw into: where
    // its leaves lie, as its transforms place them and its clips cut them.
    static std::vector<std::pair<int, int>> drawnRows(GskRenderNode* content, PixelArea const& area, double scale)
    {
        std::vector<graphene_rect_t> rects;
        leafBounds(content, rects);
        std::vector<std::pair<int, int>> rows;
        for (auto const& rect : rects) {
            int const top = std::max(area.y0, int(std::floor(rect.origin.y * scale)));
            int const bottom = std::min(area.y1, int(std::ceil((rect.origin.y + rect.size.height) * scale)));
            if (top < bottom && rect.size.width > 0)
                rows.emplace_back(top, bottom);
        }
        std::sort(rows.begin(), rows.end());
        std::vector<std::pair<int, int>> runs;
        for (auto const& [top, bottom] : rows) {
            // A few empty rows between two runs cost less to read than another node costs to draw.
            if (!runs.empty() && top <= runs.back().second + 8)
                runs.back().second = std::max(runs.back().second, bottom);
            else
                runs.emplace_back(top, bottom);
        }
        if (runs.empty())
            runs.emplace_back(area.y0, area.y1);
        return runs;
    }

    // Appends the bounds of what `node` draws, in its own coordinates: the bounds of its leaves, through
    // the containers, transforms, clips and fades above them (any other node by its own bounds).
    static void leafBounds(GskRenderNode* node, std::vector<graphene_rect_t>& rects)
    {
        std::size_t const from = rects.size();
        switch (gsk_render_node_get_node_type(node)) {
        case GSK_CONTAINER_NODE:
            for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i)
                leafBounds(gsk_container_node_get_child(node, i), rects);
            return;
        case GSK_OPACITY_NODE:
            leafBounds(gsk_opacity_node_get_child(node), rects);
            return;
        case GSK_TRANSFORM_NODE: {
            leafBounds(gsk_transform_node_get_child(node), rects);
            GskTransform* transform = gsk_transform_node_get_transform(node);
            for (std::size_t i = from; i < rects.size(); ++i) {
                graphene_rect_t const child = rects[i];
                gsk_transform_transform_bounds(transform, &child, &rects[i]);
            }
            return;
        }
        case GSK_CLIP_NODE:
        case GSK_ROUNDED_CLIP_NODE: {
            bool const rounded = gsk_render_node_get_node_type(node) == GSK_ROUNDED_CLIP_NODE;
            leafBounds(rounded ? gsk_rounded_clip_node_get_child(node) : gsk_clip_node_get_child(node), rects);
            graphene_rect_t const clip = rounded ? gsk_rounded_clip_node_get_clip(node)->bounds : *gsk_clip_node_get_clip(node);
            auto const cut = std::remove_if(rects.begin() + long(from), rects.end(), [&](graphene_rect_t& rect) {
                graphene_rect_t const child = rect;
                return !graphene_rect_intersection(&child, &clip, &rect);
            });
            rects.erase(cut, rects.end());
            return;
        }
        default: {
            graphene_rect_t bounds;
            gsk_render_node_get_bounds(node, &bounds);
            rects.push_back(bounds);
            return;
        }
        }
    }

    // A node that draws the rows [top, bottom) of `surface`, the pixels of `area`.
    static GskRenderNode* rowsNode(cairo_surface_t* surface, PixelArea const& area, int top, int bottom, double scale)
    {
        graphene_rect_t rect = GRAPHENE_RECT_INIT(float(area.x0 / scale), float(top / scale), float((area.x1 - area.x0) / scale), float((bottom - top) / scale));
        GskRenderNode* node = gsk_cairo_node_new(&rect);
        cairo_t* nodeCr = gsk_cairo_node_get_draw_context(node);
        cairo_pattern_t* pattern = recordablePattern(surface);
        cairo_matrix_t toPixels;
        cairo_matrix_init_translate(&toPixels, -area.x0, -area.y0);
        cairo_matrix_scale(&toPixels, scale, scale);
        cairo_pattern_set_matrix(pattern, &toPixels);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_rectangle(nodeCr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(nodeCr);
        cairo_set_source(nodeCr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_paint(nodeCr);
        cairo_destroy(nodeCr);
        return node;
    }

    // Lets go of the layers not drawn for a while: kept a little, for a view that shows again soon
    // (a glow fading out and in again), at most a few.
    void endFrame(core::TimePoint now)
    {
        std::erase_if(runStarts, [&](auto const& start) { return now - start.second >= settleTime(); });
        std::size_t unused = 0;
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) { // the latest made first
            it->dropped = !it->drawn && (now - it->lastDrawn > keepUnused || unused++ >= maxUnused);
            it->drawn = false;
        }
        std::erase_if(layers, [](Layer const& layer) {
            if (layer.dropped)
                release(layer);
            return layer.dropped;
        });
    }
    static constexpr std::chrono::seconds keepUnused { 2 };
    static constexpr std::size_t maxUnused = 8;
};

FrameNodes::FrameNodes(Pictures pictures)
    : m_pictures(pictures)
    , m_still(std::make_unique<StillViews>())
{
}

FrameNodes::~FrameNodes()
{
    if (m_resizeRedraw)
        g_source_remove(m_resizeRedraw);
}

void FrameNodes::setPictures(Pictures pictures)
{
    m_pictures = pictures;
}

void FrameNodes::setStillLayers(bool on)
{
    m_stillLayers = on;
    if (!on)
        m_still = std::make_unique<StillViews>();
}

std::size_t FrameNodes::stillLayers() const
{
    return m_still->layers.size();
}

std::size_t FrameNodes::stillLayerScreenPixels(double width, double height)
{
    // Whole pixels, with one more across and down for a screen whose edges fall between pixels.
    return std::size_t(std::max(0.0, std::ceil(width) + 1) * std::max(0.0, std::ceil(height) + 1));
}

std::size_t FrameNodes::stillLayerPixels() const
{
    std::size_t pixels = 0;
    for (auto const& layer : m_still->layers)
        pixels += layer.pixels;
    return pixels;
}

void FrameNodes::append(GdkSnapshot* snapshot, ui::RenderTree const& tree, double width, double height, int scaleFactor)
{
    ensureNodeTypes();
    GdkRGBA black = { 0, 0, 0, 1 };
    graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    gtk_snapshot_append_color(snapshot, &black, &all);
    appendFrom(snapshot, tree, 0, width, height, scaleFactor);
}

FrameNodes::Pictures FrameNodes::picturesFor(GtkWidget* widget)
{
    GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    return renderer && GSK_IS_CAIRO_RENDERER(renderer) ? Pictures::CairoSurfaces : Pictures::Textures;
}

void FrameNodes::appendFrom(GdkSnapshot* snapshot, ui::RenderTree const& tree, std::size_t firstPainted, double width, double height, int scaleFactor)
{
    ensureNodeTypes();
    Letterbox const box = Letterbox::fit(tree.size(), width, height);
    bool const cairoPictures = m_pictures == Pictures::CairoSurfaces;
    double const pixelsPerPoint = box.scale * scaleFactor;
    auto const now = std::chrono::steady_clock::now();
    std::array<double, 3> const widget { width, height, double(std::max(scaleFactor, 1)) };
    if (widget != m_widget) {
        // A size soon after another is a step of a drag; a single change (a maximised window) is not.
        bool const first = m_widget[0] <= 0;
        m_resizing = cairoPictures && !first && now - m_resized < resizeSettleTime();
        m_widget = widget;
        if (!first)
            m_resized = now;
    } else if (m_resizing && now - m_resized >= resizeSettleTime()) {
        m_resizing = false;
    }
    // Cairo draws pictures pixel for pixel where they are made at the device's resolution exactly.
    m_textures.setPixelsPerPoint(pixelsPerPoint, cairoPictures);
    m_textures.setKeepsMadeTextures(m_resizing);
    // Cairo pictures are drawn only through the cache's cairo nodes.
    m_textures.setCropsClearMargins(cairoPictures);
    Painter painter { m_textures, cairoPictures, pixelsPerPoint, { box.offsetX * scaleFactor, box.offsetY * scaleFactor } };
    // The screen's nodes as one node: where GSK gives up following the changes between two frames
    // (many runs of views made anew at once), it redraws the screen, not the whole widget with its bars.
    // The views clip themselves to the screen; this clip, out to whole device pixels, cuts nothing.
    ui::Rect const onScreen = box.screenRectInWidget();
    double const device = widget[2];
    float const left = float(std::floor(onScreen.minX() * device) / device), top = float(std::floor(onScreen.minY() * device) / device);
    graphene_rect_t const screen = GRAPHENE_RECT_INIT(left, top, float(std::ceil(onScreen.maxX() * device) / device) - left,
        float(std::ceil(onScreen.maxY() * device) / device) - top);
    gtk_snapshot_push_clip(snapshot, &screen);
    struct Pop {
        GtkSnapshot* snapshot;
        ~Pop() { gtk_snapshot_pop(snapshot); }
    } const popped { snapshot };
    if (!cairoPictures || !m_stillLayers || m_resizing) {
        appendTreeLetterboxed(snapshot, tree, painter, width, height, { firstPainted });
        return;
    }
    // Runs of still views as one picture each, the changing views between them as they are; the
    // layers alive at once cover at most stillLayerScreens() screens' worth of device pixels.
    auto const budget = std::size_t(stillLayerScreens() * double(stillLayerScreenPixels(tree.size().width * pixelsPerPoint, tree.size().height * pixelsPerPoint)));
    auto const& nodes = tree.nodes();
    std::vector<char> const changing = m_still->changing(tree);
    for (std::size_t first = std::max(firstPainted, tree.firstVisibleNode()); first < nodes.size();) {
        std::size_t end = first + 1;
        while (end < nodes.size() && changing[end] == changing[first] && (changing[end] || !m_still->startsRun(nodes[end].viewId, tree.time())))
            ++end;
        if (changing[first] && end < nodes.size())
            m_still->runStarts.insert_or_assign(nodes[end].viewId, tree.time());
        auto const painting = std::count_if(nodes.begin() + long(first), nodes.begin() + long(end), [&](ui::RenderNode const& node) {
            return m_still->seen.at(node.viewId).look.paints();
        });
        if (!changing[first] && painting > 1) {
            if (GskRenderNode* layer = m_still->layer(tree, first, end, painter, widget, budget)) {
                gtk_snapshot_append_node(snapshot, layer);
                gsk_render_node_unref(layer);
            }
        } else {
            appendTreeLetterboxed(snapshot, tree, painter, width, height, { first, end });
        }
        first = end;
    }
    m_still->endFrame(tree.time());
}

void FrameNodes::redrawOnceResized(GtkWidget* widget)
{
    if (!m_resizing || m_resizeRedraw)
        return;
    struct Redraw {
        FrameNodes* frames;
        GtkWidget* widget;
    };
    auto const wait = resizeSettleTime() + std::chrono::milliseconds(20);
    m_resizeRedraw = g_timeout_add_full(G_PRIORITY_DEFAULT, guint(wait.count()), +[](gpointer data) -> gboolean {
        auto* redraw = static_cast<Redraw*>(data);
        redraw->frames->m_resizeRedraw = 0;
        gtk_widget_queue_draw(redraw->widget);
        return G_SOURCE_REMOVE;
    }, new Redraw { this, widget }, +[](gpointer data) { delete static_cast<Redraw*>(data); });
}

void FrameNodes::didDraw(core::TimePoint now)
{
    heap::released(m_textures.prune(now));
}
} // namespace shell
