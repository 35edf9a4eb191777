/*
 * Paints a render tree with cairo by walking its flat node list depth-first: each node comes
 * before its descendants, and its descendant count marks where its subtree ends. Each node saves
 * the cairo state and adds its transform to its parent's. It may open a group for opacity and a
 * clip, then paints background, picture, text and activity spokes in that order before its
 * children. render draws into a fresh ARGB32 surface at a pixel scale and hands it to Image, and
 * writePng saves an image's surface.
 */
#include "ui/CairoRenderer.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Image.h"
#include "ui/RenderTree.h"
#include "ui/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <numbers>

namespace ui {

namespace {

cairo_matrix_t toCairo(AffineTransform const& t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

void setColor(cairo_t* cr, Color const& c)
{
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void fillBackground(cairo_t* cr, RenderNode const& node)
{
    Color const& color = node.backgroundColor;
    if (color.isClear())
        return;
    cairo_save(cr);
    Rect const& b = node.bounds;
    // The radius is capped at half the shorter side so the arcs never overlap: a radius of 20 on a
    // 30 x 10 box becomes 5.
    double radius = std::min({ node.cornerRadius, b.size.width / 2, b.size.height / 2 });
    if (radius > 0) {
        double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
        // The four quarter arcs run clockwise from the top-right corner, and cairo joins them with
        // straight edges.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - radius, y + radius, radius, -std::numbers::pi / 2, 0);
        cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, std::numbers::pi / 2);
        cairo_arc(cr, x + radius, y + h - radius, radius, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(cr, x + radius, y + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    }
    if (color.pattern) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color.pattern->cairoSurface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // Pattern space is the picture's pixels; the tile starts at the bounds origin.
        cairo_matrix_init_scale(&m, color.pattern->scale(), color.pattern->scale());
        cairo_matrix_translate(&m, -node.bounds.origin.x, -node.bounds.origin.y);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        // The fill has used the pattern, so it is released here; cairo_restore then brings back
        // the earlier source.
        cairo_pattern_destroy(pattern);
    } else {
        setColor(cr, color);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, RenderNode const& node)
{
    Image const& image = *node.image;
    Rect r = RenderTree::imageRect(node.contentMode, node.bounds, image.size());
    // An empty target or a picture with no pixels would make the scale below divide by zero.
    if (r.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr);
    cairo_translate(cr, r.origin.x, r.origin.y);
    // After this scale the picture's pixels span the target rectangle: 200 pixels drawn into 100
    // points give 0.5 points per pixel.
    cairo_scale(cr, r.size.width / image.pixelWidth(), r.size.height / image.pixelHeight());
    cairo_set_source_surface(cr, image.cairoSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // PAD repeats the edge pixels, so the filter does not blend the picture's border with
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawText(cairo_t* cr, RenderNode const& node)
{
    TextLayout const& text = *node.text;
    cairo_save(cr);
    cairo_move_to(cr, node.textOrigin.x, node.textOrigin.y);
    setColor(cr, text.style().color);
    pango_cairo_show_layout(cr, text.pangoLayout());
    cairo_restore(cr);
}

// Draws nodes[index] and its subtree; answers the index after the subtree.
std::size_t drawNode(cairo_t* cr, std::vector<RenderNode> const& nodes, std::size_t index)
{
    RenderNode const& node = nodes[index];
    // Pre-order layout: for [A with 2 descendants, B with 1, C], drawNode(0) gets end 3 and draws
    // B at 1. B draws C and returns 3, which ends A's loop.
    std::size_t end = index + 1 + node.descendantCount;
    cairo_save(cr);
    cairo_matrix_t m = toCairo(node.toParent);
    cairo_transform(cr, &m);
    // Below full opacity the subtree is painted into a group first, so overlapping children fade
    // as one picture instead of showing through each other.
    bool group = node.opacity < 1;
    if (group)
        cairo_push_group(cr);
    if (node.clipsToBounds) {
        cairo_rectangle(cr, node.bounds.origin.x, node.bounds.origin.y, node.bounds.size.width, node.bounds.size.height);
        cairo_clip(cr);
    }
    fillBackground(cr, node);
    if (node.image)
        drawImage(cr, node);
    if (node.text)
        drawText(cr, node);
    if (node.activity.present)
        ActivityIndicatorView::drawSpokes(cr, node);
    for (std::size_t child = index + 1; child < end;)
        child = drawNode(cr, nodes, child);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, node.opacity);
    }
    // Restoring undoes this node's transform and clip before the next sibling is drawn.
    cairo_restore(cr);
    return end;
}

} // namespace

void CairoRenderer::draw(cairo_t* cr, RenderTree const& tree)
{
    auto const& nodes = tree.nodes();
    if (nodes.empty())
        return;
    cairo_save(cr);
    // The root's own placement: its bounds origin at the screen's corner.
    cairo_matrix_t root = toCairo(nodes.front().toScreen);
    cairo_transform(cr, &root);
    drawNode(cr, nodes, 0);
    cairo_restore(cr);
}

std::shared_ptr<Image const> CairoRenderer::render(RenderTree const& tree, double scale, Color const& background)
{
    // Pixel sizes are rounded and at least 1: a 100.4-point width at scale 2 gives 201 pixels, and
    // an empty tree gives a 1 x 1 picture.
    int width = std::max(1, int(std::lround(tree.size().width * scale)));
    int height = std::max(1, int(std::lround(tree.size().height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // The background fills the whole surface before the scale; a clear or pattern background
    // leaves the new surface blank.
    if (!background.isClear() && !background.pattern) {
        setColor(cr, background);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale, scale);
    draw(cr, tree);
    cairo_destroy(cr);
    // The context is destroyed and the surface flushed before Image takes over the surface's
    // reference.
    cairo_surface_flush(surface);
    return Image::adoptSurface(surface, scale);
}

bool CairoRenderer::writePng(Image const& image, std::filesystem::path const& path)
{
    return cairo_surface_write_to_png(image.cairoSurface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace ui
