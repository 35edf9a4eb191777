#pragma once
// ui::CairoRenderer: draws a RenderTree with cairo - into any cairo context whose user space is the
// screen in points, or into a new picture at a given scale - and writes pictures as PNG files. Needs no
// display or GTK: the tests of ui and of the art draw with it. The window and the headless host draw
// through GSK's render nodes instead (shell/SoftwareRenderer.h), which writes its PNGs here. Main
// thread only (text layouts are shared with the view layer).

#include "ui/Color.h"

#include <filesystem>
#include <memory>

typedef struct _cairo cairo_t;

namespace ui {

class Image;
class RenderTree;

class CairoRenderer {
public:
    // Draws every node in painting order: background, picture or text or indicator, then the
    // subtree, clipped when the node clips, with the node's opacity applied to the whole subtree.
    static void draw(cairo_t* cr, RenderTree const& tree);
    // A picture of the tree's size times `scale` pixels over `background`.
    static std::shared_ptr<Image const> render(RenderTree const& tree, double scale = 1, Color const& background = Color::black());
    // Answers whether the file was written.
    static bool writePng(Image const& image, std::filesystem::path const& path);
};

} // namespace ui
