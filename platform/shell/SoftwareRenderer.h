#pragma once
// shell::SoftwareRenderer: draws a ui::RenderTree into a picture through the same render nodes the
// window shows (SnapshotBuilder), rendered by GSK's cairo path on an image surface. Needs no display:
// the headless host's PNGs come from here. Main thread only.

#include "ui/Color.h"

#include <filesystem>
#include <memory>

namespace ui {
class Image;
class RenderTree;
}

namespace shell {

class TextureCache;

class SoftwareRenderer {
public:
    // A picture of the tree's size times `scale` pixels over `background` (scale 1 when not positive).
    static std::shared_ptr<ui::Image const> render(ui::RenderTree const& tree, TextureCache& textures, double scale = 1,
        ui::Color const& background = ui::Color::black());
    // Answers whether the PNG file was written.
    static bool writePng(ui::Image const& image, std::filesystem::path const& path);
};

} // namespace shell
