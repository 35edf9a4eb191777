#pragma once
// gtkshell::SnapshotBuilder: the one translation of a ui::RenderTree into GTK render nodes, used by
// the window's canvas (into the widget's GtkSnapshot) and by the headless host (into a node that
// SoftwareRenderer draws with cairo; no display is needed for either). User space is the screen in
// points. Per node, in painting order: its transform to the parent, its opacity over the whole
// subtree, its clip, the background colour or repeated pattern, the picture (as its content mode
// places it), the text layout, the activity spinner, then the subtree. Pictures become textures
// through a TextureCache. Main thread only (text layouts are shared with the view layer).

#include <memory>

typedef struct _GdkSnapshot GdkSnapshot; // GtkSnapshot is this type
typedef struct _GskRenderNode GskRenderNode;

namespace ui {
class RenderTree;
}

namespace gtkshell {

class TextureCache;

class SnapshotBuilder {
public:
    // Appends the tree's nodes to `snapshot`.
    static void append(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures);
    // The tree as one render node (the caller owns the reference; null for an empty tree).
    static GskRenderNode* build(ui::RenderTree const& tree, TextureCache& textures);
};

} // namespace gtkshell
