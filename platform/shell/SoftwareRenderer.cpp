/*
 * Draws a render tree headlessly into an ARGB32 image surface sized from the tree's points times
 * the scale, with an optional plain background. The tree is drawn by painting SnapshotBuilder's
 * single render node through cairo, and the finished surface is handed to ui::Image.
 */
#include "shell/SoftwareRenderer.h"

#include "shell/SnapshotBuilder.h"

#include "ui/CairoRenderer.h"
#include "ui/Image.h"
#include "ui/RenderTree.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace shell {

std::shared_ptr<ui::Image const> SoftwareRenderer::render(ui::RenderTree const& tree, TextureCache& textures, double scale,
    ui::Color const& background)
{
    if (!(scale > 0))
        scale = 1;
    // Each side is at least one pixel: a width of 0.3 points at scale 1 rounds to 0 but still
    // makes a 1-pixel surface.
    int width = std::max(1, int(std::lround(tree.size().width * scale)));
    int height = std::max(1, int(std::lround(tree.size().height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // A clear or patterned background leaves the surface transparent.
    if (!background.isClear() && !background.pattern) {
        cairo_set_source_rgba(cr, background.red, background.green, background.blue, background.alpha);
        cairo_paint(cr);
    }
    // Scaled only after the background is painted, so the tree's point coordinates land on scaled
    // device pixels.
    cairo_scale(cr, scale, scale);
    if (GskRenderNode* node = SnapshotBuilder::build(tree, textures)) {
        gsk_render_node_draw(node, cr);
        gsk_render_node_unref(node);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return ui::Image::adoptSurface(surface, scale);
}

bool SoftwareRenderer::writePng(ui::Image const& image, std::filesystem::path const& path)
{
    return ui::CairoRenderer::writePng(image, path);
}

} // namespace shell
