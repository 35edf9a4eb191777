#pragma once
// ui::RenderTree: a read-only snapshot of what the view tree shows at one moment, made on the main
// thread once per frame and handed to a renderer (the GTK canvas, the headless PNG). Renderers never
// reach back into views: everything they draw is in the nodes.
//
// Nodes are in painting order (pre-order, back to front). Each node carries its presentation geometry
// both relative to its parent node and as the full transform to the root's coordinates (the screen,
// in points), its own and accumulated opacity, whether it clips its subtree to its bounds, its fill
// (colour or pattern), and the content its view adds: a picture with its content mode, laid-out text,
// or an activity indicator. Hidden views and views at opacity 0 are left out with their subtrees.
// Views wholly covered by a later opaque full-screen fill stay in the tree (hit testing and dumps see
// them) but are marked as not to be painted (firstVisibleNode()). The pictures of hidden views that
// prepare their pictures while hidden are listed apart (picturesToPrepare()), for the renderer to
// make ready ahead of the frame that shows them.

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/View.h"

#include "core/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class Image;
class TextLayout;

struct RenderContext {
    core::TimePoint now;
};

struct RenderNode {
    std::uint64_t viewId = 0;
    int depth = 0;
    // How many of the following nodes belong to this node's subtree.
    std::uint32_t descendantCount = 0;
    // This node's bounds coordinates to its parent node's, and to the root's.
    AffineTransform toParent;
    AffineTransform toScreen;
    Rect bounds;
    double opacity = 1;
    double screenOpacity = 1;
    bool clipsToBounds = false;
    Color backgroundColor;
    // The background fill's corner radius (0: square).
    double cornerRadius = 0;

    // Content.
    std::shared_ptr<Image const> image;
    ContentMode contentMode = ContentMode::ScaleToFill;
    std::shared_ptr<TextLayout const> text;
    // Where the text's top-left corner goes, in the node's bounds coordinates.
    Point textOrigin;
    struct Activity {
        bool present = false;
        bool large = false;
        Color color;
        double phase = 0; // 0..1, one turn of the spokes
    } activity;
};

class RenderTree {
public:
    // Lays out what needs it, then takes the snapshot of `root` and everything below at `now`.
    // `expectedNodes` (the last snapshot's size) saves regrowing the node list.
    static std::shared_ptr<RenderTree const> build(View& root, core::TimePoint now, std::size_t expectedNodes = 0);

    std::vector<RenderNode> const& nodes() const { return m_nodes; }
    // The root's bounds size (the screen in points).
    Size size() const { return m_size; }
    core::TimePoint time() const { return m_time; }
    // The first node that can show: the last one whose plain opaque fill covers the whole screen (no
    // rotation, no rounding, at full opacity, clipped by nothing smaller), or 0. Every node before it
    // is wholly covered, so renderers paint nothing of them (they still place their subtrees).
    std::size_t firstVisibleNode() const { return m_firstVisible; }
    std::uint64_t generation() const { return m_generation; }
    // The pictures of hidden or transparent views that prepare theirs while hidden
    // (View::preparesPicturesWhileHidden()), back to front; none of them is drawn in this tree.
    std::vector<std::shared_ptr<Image const>> const& picturesToPrepare() const { return m_picturesToPrepare; }

    // The part of a picture a node shows, and where: with `imageSize` the picture's size in points,
    // answers the rectangle (in the node's bounds coordinates) the whole picture is drawn into.
    static Rect imageRect(ContentMode mode, Rect const& bounds, Size imageSize);

private:
    void add(View const& view, RenderContext const& context, AffineTransform const& parentToScreen, double parentOpacity, int depth);
    void addPicturesToPrepare(View const& view, RenderContext const& context);
    std::size_t findFirstVisible() const;
    bool coversScreen(RenderNode const& node) const;

    std::vector<RenderNode> m_nodes;
    Size m_size;
    core::TimePoint m_time;
    std::uint64_t m_generation = 0;
    std::size_t m_firstVisible = 0;
    std::vector<std::shared_ptr<Image const>> m_picturesToPrepare;
};

// Keeps the last snapshot and builds a new one only when the model changed or something animates.
class RenderTreeCache {
public:
    std::shared_ptr<RenderTree const> update(View& root, core::TimePoint now);
    void invalidate() { m_tree = nullptr; }

private:
    std::shared_ptr<RenderTree const> m_tree;
    View const* m_root = nullptr;
};

} // namespace ui
