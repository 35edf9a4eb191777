#pragma once
// shell::SnapshotBuilder: the one translation of a ui::RenderTree into GTK render nodes, used by
// the window's canvas (into the widget's GtkSnapshot) and by the headless host (into a node that
// SoftwareRenderer draws with cairo; no display is needed for either). User space is the screen in
// points. Per node, in painting order: its transform to the parent, its opacity over the whole
// subtree, its clip, the background colour or repeated pattern, the picture (as its content mode
// places it), the text layout, the activity spinner, then the subtree. Pictures become textures
// through a TextureCache. Main thread only (text layouts are shared with the view layer).

#include <cstddef>
#include <memory>

typedef struct _GdkSnapshot GdkSnapshot; // GtkSnapshot is this type
typedef struct _GskRenderNode GskRenderNode;

namespace ui {
class RenderTree;
}

namespace shell {

class TextureCache;

class SnapshotBuilder {
public:
    // Appends the tree's nodes to `snapshot`; nodes before `firstPainted` paint nothing themselves but
    // still place, fade and clip the nodes after it that lie inside them.
    static void append(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures, std::size_t firstPainted = 0);
    // The same, scaled into the letterbox of a widget of `width` x `height` and clipped to the screen.
    static void appendLetterboxed(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures, double width, double height,
        std::size_t firstPainted = 0);
    // The tree as one render node (the caller owns the reference; null for an empty tree).
    static GskRenderNode* build(ui::RenderTree const& tree, TextureCache& textures);
};

} // namespace shell
