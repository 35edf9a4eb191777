/*
 * Turns the view tree into a flat, immutable snapshot. A recursive pre-order walk makes one node
 * per shown view, and each node's transform to the root is its own parent transform followed by
 * its parent's. Hidden or fully transparent subtrees add no nodes; they only add pictures to
 * prepare. After the walk, a backward scan finds the last opaque full-screen fill so renderers can
 * skip what it hides. RenderTreeCache hands back its last snapshot while the root, the render
 * generation and the animation state are all unchanged.
 */
#include "ui/RenderTree.h"

#include "ui/Animator.h"
#include "ui/Layer.h"
#include "ui/RenderGeneration.h"

#include <algorithm>

namespace ui {

std::shared_ptr<RenderTree const> RenderTree::build(View& root, core::TimePoint now, std::size_t expectedNodes)
{
    // Layout runs first so that the root bounds read just below are already up to date.
    root.layoutIfNeeded();
    auto tree = std::make_shared<RenderTree>();
    tree->m_nodes.reserve(expectedNodes);
    tree->m_size = root.bounds().size;
    tree->m_time = now;
    tree->m_generation = renderGeneration();
    RenderContext context { now };
    Rect bounds = root.bounds();
    // This shifts the root's bounds origin to screen (0,0): with bounds origin (0,20) the
    // translation is (0,-20), so a point at y=20 is drawn at y=0.
    tree->add(root, context, AffineTransform::makeTranslation(-bounds.origin.x, -bounds.origin.y), 1, 0);
    // This can only run once every node is present, because the scan starts from the end of the
    // list.
    tree->m_firstVisible = tree->findFirstVisible();
    return tree;
}

bool RenderTree::coversScreen(RenderNode const& node) const
{
    AffineTransform const& t = node.toScreen;
    // Only axis-aligned transforms with positive scale can cover the screen; any rotation, shear
    // or flip answers false.
    if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0)
        return false;
    Rect b = node.bounds.standardized();
    double const slack = 1e-6;
    // The slack absorbs rounding: on a 320-point-wide screen, left and right edges at -1e-7 and
    // 319.9999999 still count as covering it.
    return t.a * b.minX() + t.tx <= slack && t.d * b.minY() + t.ty <= slack
        && t.a * b.maxX() + t.tx >= m_size.width - slack && t.d * b.maxY() + t.ty >= m_size.height - slack;
}

std::size_t RenderTree::findFirstVisible() const
{
    // The scan runs from the last node down to index 1; the root at index 0 is never tested and is
    // the default answer.
    for (std::size_t i = m_nodes.size(); i-- > 1;) {
        RenderNode const& node = m_nodes[i];
        Color const& fill = node.backgroundColor;
        if (node.screenOpacity < 1 || fill.isPattern() || fill.alpha < 1 || node.cornerRadius > 0 || !coversScreen(node))
            continue;
        // Clipping ancestors must leave the whole screen showing too.
        bool clipped = false;
        int depth = node.depth;
        // Walking backwards, each earlier node shallower than the last one found is the next
        // ancestor. From depth 3 it finds the nearest depth 2, then 1, then 0, and stops once it
        // reaches the root.
        for (std::size_t j = i; j-- > 0 && depth > 0;) {
            if (m_nodes[j].depth >= depth)
                continue;
            depth = m_nodes[j].depth;
            if (m_nodes[j].clipsToBounds && !coversScreen(m_nodes[j]))
                clipped = true;
        }
        if (!clipped)
            return i;
    }
    return 0;
}

void RenderTree::add(View const& view, RenderContext const& context, AffineTransform const& parentToScreen, double parentOpacity, int depth)
{
    Layer const& layer = view.layer();
    if (layer.isHidden()) {
        addPicturesToPrepare(view, context);
        return;
    }
    // Layers with animations contribute their presentation state at `now`; all others contribute
    // their model state.
    LayerState state = layer.hasAnimations() ? layer.presentationAt(context.now) : layer.model();
    if (state.opacity <= 0) {
        addPicturesToPrepare(view, context);
        return;
    }
    RenderNode node;
    node.viewId = view.viewId();
    node.depth = depth;
    // The root takes the translation from build as its screen transform, ignoring its own position
    // and transform.
    if (depth == 0) {
        node.toParent = AffineTransform::identity();
        node.toScreen = parentToScreen;
    } else {
        // The bounds centre is moved to the origin, transformed, then placed at the position. With
        // bounds (0,0,100,50) and position (200,100), the corner (0,0) goes to (-50,-25) and then
        // to (150,75).
        Point c = state.bounds.center();
        node.toParent = AffineTransform::makeTranslation(-c.x, -c.y)
                            .concat(state.transform)
                            .concat(AffineTransform::makeTranslation(state.position.x, state.position.y));
        node.toScreen = node.toParent.concat(parentToScreen);
    }
    node.bounds = state.bounds;
    node.opacity = std::min(1.0, state.opacity);
    // Opacities multiply down the tree: 0.5 under a parent at 0.5 gives 0.25 on screen.
    node.screenOpacity = node.opacity * parentOpacity;
    node.clipsToBounds = layer.masksToBounds();
    node.backgroundColor = state.backgroundColor;
    node.cornerRadius = layer.cornerRadius();
    view.fillRenderNode(node, context);

    std::size_t index = m_nodes.size();
    m_nodes.push_back(std::move(node));
    // Copies are taken because the recursive push_backs can reallocate m_nodes and invalidate any
    // reference into it.
    AffineTransform toScreen = m_nodes[index].toScreen;
    double opacity = m_nodes[index].screenOpacity;
    for (auto const& child : view.subviews())
        add(*child, context, toScreen, opacity, depth + 1);
    // This counts the nodes the children added: at index 2 with a final size of 6, the count is 3.
    m_nodes[index].descendantCount = std::uint32_t(m_nodes.size() - index - 1);
}

void RenderTree::addPicturesToPrepare(View const& view, RenderContext const& context)
{
    if (!view.preparesPicturesWhileHidden())
        return;
    // The picture each view would draw now, its hidden subviews left out.
    auto add = [&](auto const& self, View const& current) -> void {
        RenderNode content;
        current.fillRenderNode(content, context);
        if (content.image)
            m_picturesToPrepare.push_back(std::move(content.image));
        for (auto const& child : current.subviews()) {
            if (!child->isHidden())
                self(self, *child);
        }
    };
    add(add, view);
}

Rect RenderTree::imageRect(ContentMode mode, Rect const& bounds, Size image)
{
    Rect b = bounds.standardized();
    if (image.width <= 0 || image.height <= 0)
        return b;
    switch (mode) {
    case ContentMode::ScaleToFill:
        return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        double sx = b.size.width / image.width;
        double sy = b.size.height / image.height;
        // Fit uses the smaller scale and fill the larger. With 200x100 bounds and a 100x100 image,
        // fit gives 100x100 at (50,0) and fill gives 200x200 at (0,-50).
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        Size z { image.width * s, image.height * s };
        return { b.midX() - z.width / 2, b.midY() - z.height / 2, z.width, z.height };
    }
    case ContentMode::Center:
        return { b.midX() - image.width / 2, b.midY() - image.height / 2, image.width, image.height };
    case ContentMode::Top:
        return { b.midX() - image.width / 2, b.minY(), image.width, image.height };
    case ContentMode::Bottom:
        return { b.midX() - image.width / 2, b.maxY() - image.height, image.width, image.height };
    case ContentMode::Left:
        return { b.minX(), b.midY() - image.height / 2, image.width, image.height };
    case ContentMode::Right:
        return { b.maxX() - image.width, b.midY() - image.height / 2, image.width, image.height };
    }
    // This is reached only by a value outside the listed cases.
    return b;
}

std::shared_ptr<RenderTree const> RenderTreeCache::update(View& root, core::TimePoint now)
{
    root.layoutIfNeeded();
    // The old tree is reused only while the same root is passed, no visible change has bumped the
    // generation, and nothing animates.
    if (m_tree && m_root == &root && m_tree->generation() == renderGeneration() && !Animator::shared().isAnimating())
        return m_tree;
    // The old size is used as a reserve hint only when the root is the same.
    std::size_t expected = m_tree && m_root == &root ? m_tree->nodes().size() : 0;
    m_root = &root;
    m_tree = RenderTree::build(root, now, expected);
    return m_tree;
}

} // namespace ui
