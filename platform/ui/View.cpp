/*
 * Implements a view tree whose geometry is stored in the view's Layer model, with frame() derived
 * from position, bounds and transform. Each animatable setter reads the animation start value,
 * changes the layer, then hands both values to animateChange(). Every re-parenting ends in
 * attachSubview(), which takes the child from its old parent via detachSubview(), sets the weak
 * superview link, marks layout, and runs the move and window hooks. A file-wide counter of views
 * waiting for layout lets layoutIfNeeded() return at once when nothing anywhere is pending.
 * Coordinate conversion composes transformToSuperview() up to the tree's root, and hit testing
 * walks children front to back through the inverse of that transform.
 */
#include "ui/View.h"

#include "core/Check.h"

#include "ui/GestureRecognizer.h"
#include "ui/Layer.h"
#include "ui/RenderGeneration.h"

#include "core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {

namespace {

std::uint64_t nextViewId()
{
    // Ids start at 1 and only grow; the atomic increment gives distinct ids even if views are made
    // on several threads.
    static std::atomic<std::uint64_t> last { 0 };
    return ++last;
}

// Views that wait for layoutSubviews(); lets a layout pass over an unchanged tree end at once.
int& pendingLayouts()
{
    // Stays equal to the number of live views whose m_needsLayout is true: the constructor,
    // destructor, setNeedsLayout() and layoutIfNeeded() each adjust it in step with the flag.
    static int count = 0;
    return count;
}

} // namespace

View::View(Rect frame)
    : m_id(nextViewId())
    , m_layer(std::make_shared<Layer>())
{
    // m_needsLayout starts true, so every new view counts as pending.
    ++pendingLayouts();
    // The bounds origin is zero and the position is the frame's centre; for example, frame
    // (10,20,100,50) gives bounds (0,0,100,50) and position (60,45).
    m_layer->setBounds({ 0, 0, frame.size.width, frame.size.height });
    m_layer->setPosition(frame.center());
}

View::~View()
{
    // Only a view still counted as pending is taken off the count.
    if (m_needsLayout)
        --pendingLayouts();
    for (auto const& child : m_subviews)
        child->m_superview.reset();
    noteVisualChange();
}

// --- Geometry ---

Rect View::frame() const
{
    auto const& model = m_layer->model();
    // Without a transform, the frame is the bounds size placed around the position: position
    // (60,45) with size 100x50 gives (10,20,100,50).
    if (model.transform.isIdentity()) {
        return { model.position.x - model.bounds.size.width / 2, model.position.y - model.bounds.size.height / 2,
            model.bounds.size.width, model.bounds.size.height };
    }
    // With a transform, the frame is the bounding box of the bounds mapped into the superview.
    return transformToSuperview().apply(model.bounds);
}

void View::setFrame(Rect frame)
{
    frame = frame.standardized();
    Rect oldBounds = m_layer->bounds();
    Point oldCenter = m_layer->position();
    // The bounds origin is kept; only the size comes from the frame.
    Rect newBounds { oldBounds.origin, frame.size };
    Point newCenter = frame.center();
    // Start values are read before the layer changes, and only for properties that actually
    // change.
    auto boundsFrom = newBounds != oldBounds ? animationStart("bounds", oldBounds) : std::nullopt;
    auto centerFrom = newCenter != oldCenter ? animationStart("position", oldCenter) : std::nullopt;
    m_layer->setBounds(newBounds);
    m_layer->setPosition(newCenter);
    if (newBounds != oldBounds)
        animateChange("bounds", boundsFrom, newBounds);
    if (newCenter != oldCenter)
        animateChange("position", centerFrom, newCenter);
    // Only a size change reaches resizeSubviews(); a pure move neither marks layout nor
    // autoresizes children.
    if (newBounds.size != oldBounds.size)
        resizeSubviews(oldBounds.size);
}

Rect View::bounds() const
{
    return m_layer->bounds();
}

void View::setBounds(Rect bounds)
{
    Rect old = m_layer->bounds();
    // Equal values return early, so no animation and no change notice is made.
    if (old == bounds)
        return;
    auto from = animationStart("bounds", old);
    m_layer->setBounds(bounds);
    animateChange("bounds", from, bounds);
    // resizeSubviews() already calls noteVisualChange(); an origin-only change calls it here
    // instead.
    if (old.size != bounds.size)
        resizeSubviews(old.size);
    else
        noteVisualChange();
}

Point View::center() const
{
    return m_layer->position();
}

void View::setCenter(Point center)
{
    Point old = m_layer->position();
    if (old == center)
        return;
    auto from = animationStart("position", old);
    m_layer->setPosition(center);
    animateChange("position", from, center);
}

AffineTransform View::transform() const
{
    return m_layer->transform();
}

void View::setTransform(AffineTransform const& transform)
{
    AffineTransform old = m_layer->transform();
    if (old == transform)
        return;
    auto from = animationStart("transform", old);
    m_layer->setTransform(transform);
    animateChange("transform", from, transform);
}

// --- Appearance ---

double View::alpha() const
{
    return m_layer->opacity();
}

void View::setAlpha(double alpha)
{
    double old = m_layer->opacity();
    // Exact comparison: any different value, however small, animates.
    if (old == alpha)
        return;
    auto from = animationStart("opacity", old);
    m_layer->setOpacity(alpha);
    animateChange("opacity", from, alpha);
}

bool View::isHidden() const
{
    return m_layer->isHidden();
}

void View::setHidden(bool hidden)
{
    // Hidden and clipping changes go straight to the layer without an animation.
    m_layer->setHidden(hidden);
}

Color View::backgroundColor() const
{
    return m_layer->backgroundColor();
}

void View::setBackgroundColor(Color color)
{
    Color old = m_layer->backgroundColor();
    if (old == color)
        return;
    auto from = animationStart("backgroundColor", old);
    m_layer->setBackgroundColor(color);
    animateChange("backgroundColor", from, color);
}

bool View::clipsToBounds() const
{
    return m_layer->masksToBounds();
}

void View::setClipsToBounds(bool clips)
{
    m_layer->setMasksToBounds(clips);
}

void View::setContentMode(ContentMode mode)
{
    if (m_contentMode == mode)
        return;
    m_contentMode = mode;
    noteVisualChange();
}

void View::setPreparesPicturesWhileHidden(bool prepares)
{
    if (m_preparesPicturesWhileHidden == prepares)
        return;
    m_preparesPicturesWhileHidden = prepares;
    noteVisualChange(); // the render tree lists what to prepare
}

// --- Layout ---

void View::setNeedsLayout()
{
    // The guard makes sure each view is counted at most once.
    if (!m_needsLayout) {
        m_needsLayout = true;
        ++pendingLayouts();
    }
}

void View::layoutIfNeeded()
{
    // A whole-tree shortcut: with no pending view anywhere, neither this view nor its subtree
    // needs work.
    if (pendingLayouts() == 0)
        return;
    // layoutSubviews() may take this view out of its parent; the protector keeps it alive until
    // the walk ends.
    auto protector = shared_from_this();
    if (m_needsLayout) {
        // The flag is cleared before layoutSubviews(), so a setNeedsLayout() call made inside it
        // marks the view again and is counted again.
        m_needsLayout = false;
        --pendingLayouts();
        layoutSubviews();
    }
    // Iterating a copy keeps the loop valid when a child's layout changes this view's children.
    auto children = m_subviews;
    for (auto const& child : children)
        child->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const
{
    // The default keeps the present size, so sizeToFit() changes nothing unless a subclass
    // overrides this.
    return bounds().size;
}

void View::sizeToFit()
{
    Rect f = frame();
    // The frame origin is kept, and only the size is replaced.
    setFrame({ f.origin, sizeThatFits(f.size) });
}

void View::resizeSubviews(Size oldSize)
{
    // Layout is marked and the change noted even when autoresizing is off.
    setNeedsLayout();
    noteVisualChange();
    if (!m_autoresizesSubviews)
        return;
    Size newSize = bounds().size;
    auto children = m_subviews;
    for (auto const& child : children)
        child->applyAutoresizing(oldSize, newSize);
}

void View::applyAutoresizing(Size oldSuper, Size newSuper)
{
    unsigned mask = m_autoresizingMask;
    if (mask == AutoresizingNone)
        return;
    Rect f = frame();
    // Share the change among the flexible parts in proportion to their present sizes.
    auto distribute = [](double delta, bool flexLead, bool flexSize, bool flexTrail, double lead, double size, double trail,
                          double& outLead, double& outSize) {
        outLead = 0;
        outSize = 0;
        // Example: the width goes from 100 to 160 (delta 60) for a frame with x 20, width 40 and
        // right margin 40, with the left margin and width flexible. The total is 60, so the lead
        // gets 20 and the size gets 40; the new frame x 40, width 80 leaves the right margin at
        // 40.
        int count = int(flexLead) + int(flexSize) + int(flexTrail);
        if (count == 0 || delta == 0)
            return;
        double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
        // When every flexible part measures zero, the change is split evenly: delta 30 with two
        // flexible parts gives 15 each.
        if (total <= 0) {
            outLead = flexLead ? delta / count : 0;
            outSize = flexSize ? delta / count : 0;
            return;
        }
        outLead = flexLead ? delta * lead / total : 0;
        outSize = flexSize ? delta * size / total : 0;
    };
    // dx and dy move the origin, and dw and dh change the size; a flexible trailing margin takes
    // what is left implicitly.
    double dx, dw, dy, dh;
    distribute(newSuper.width - oldSuper.width, mask & FlexibleLeftMargin, mask & FlexibleWidth, mask & FlexibleRightMargin, f.minX(),
        f.width(), oldSuper.width - f.maxX(), dx, dw);
    distribute(newSuper.height - oldSuper.height, mask & FlexibleTopMargin, mask & FlexibleHeight, mask & FlexibleBottomMargin, f.minY(),
        f.height(), oldSuper.height - f.maxY(), dy, dh);
    if (dx == 0 && dw == 0 && dy == 0 && dh == 0)
        return;
    if (transform().isIdentity()) {
        setFrame({ f.origin.x + dx, f.origin.y + dy, f.size.width + dw, f.size.height + dh });
    } else {
        // Under a transform the centre moves and the bounds take the size change.
        Point c = center();
        // The centre moves by the lead change plus half the size change; for example, dx 20 and dw
        // 40 move it by 40.
        setCenter({ c.x + dx + dw / 2, c.y + dy + dh / 2 });
        Rect b = bounds();
        setBounds({ b.origin, { b.size.width + dw, b.size.height + dh } });
    }
}

// --- Tags ---

std::shared_ptr<View> View::viewWithTag(long tag)
{
    // The search is depth first and checks this view before its children; since tags default to 0,
    // viewWithTag(0) matches any untagged view it reaches first.
    if (m_tag == tag)
        return sharedAs<View>();
    for (auto const& child : m_subviews) {
        if (auto found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

// --- The tree ---

std::size_t View::indexIgnoring(View const& sibling, View const* ignoring) const
{
    // Skipping `ignoring` gives the slot the sibling has once the moved view is taken out. For
    // example, with [A,B,C], moving A below C: C's index ignoring A is 1, and attaching gives
    // [B,A,C].
    std::size_t index = 0;
    for (auto const& child : m_subviews) {
        if (child.get() == ignoring)
            continue;
        if (child.get() == &sibling)
            return index;
        ++index;
    }
    // The sibling was not found, so the result is the count of the other children: the end.
    return index;
}

void View::addSubview(std::shared_ptr<View> const& view)
{
    if (!view)
        return;
    // Re-adding a child already here moves it to the front: with [A,B,C], addSubview(A) gives
    // [B,C,A].
    attachSubview(view, indexIgnoring(*this, view.get())); // "this" is never a child: the end
}

void View::insertSubview(std::shared_ptr<View> const& view, std::size_t index)
{
    if (!view)
        return;
    // A child not yet ours goes through the virtual addSubview() first. m_placingChild stops an
    // override that calls back into an insert method for the same child from looping; the saved
    // value restores it for nested inserts of other children.
    if (view->superview().get() != this && m_placingChild != view.get()) {
        auto saved = m_placingChild;
        m_placingChild = view.get();
        addSubview(view);
        m_placingChild = saved;
        if (view->superview().get() != this)
            return; // the subclass put it elsewhere
    }
    // This second attach only reorders, moving the child from where addSubview() put it to the
    // asked index.
    attachSubview(view, index);
}

void View::insertSubviewBelow(std::shared_ptr<View> const& view, View const& sibling)
{
    if (!view)
        return;
    if (view->superview().get() != this && m_placingChild != view.get()) {
        auto saved = m_placingChild;
        m_placingChild = view.get();
        addSubview(view);
        m_placingChild = saved;
        if (view->superview().get() != this)
            return;
    }
    attachSubview(view, indexIgnoring(sibling, view.get()));
}

void View::insertSubviewAbove(std::shared_ptr<View> const& view, View const& sibling)
{
    if (!view)
        return;
    if (view->superview().get() != this && m_placingChild != view.get()) {
        auto saved = m_placingChild;
        m_placingChild = view.get();
        addSubview(view);
        m_placingChild = saved;
        if (view->superview().get() != this)
            return;
    }
    std::size_t index = indexIgnoring(sibling, view.get());
    // One past the sibling when the sibling is ours; otherwise the index is already the end. For
    // example, [A,B,C] with D inserted above A gives [A,D,B,C].
    attachSubview(view, sibling.superview().get() == this ? index + 1 : index);
}

void View::bringSubviewToFront(View const& view)
{
    if (view.superview().get() != this)
        return;
    auto child = m_subviews[indexIgnoring(view, nullptr)]; // a copy: attaching moves the slot
    // attachSubview() clamps the index after removing the child, so size() lands it at the end.
    attachSubview(child, m_subviews.size());
}

void View::sendSubviewToBack(View const& view)
{
    if (view.superview().get() != this)
        return;
    auto child = m_subviews[indexIgnoring(view, nullptr)];
    attachSubview(child, 0);
}

void View::attachSubview(std::shared_ptr<View> const& viewRef, std::size_t index)
{
    auto view = viewRef; // the caller's reference may live in a list this call changes
    // Adding an ancestor would make a cycle of owning shared_ptrs.
    ZORBEL_CHECK(view.get() != this && !isDescendantOf(*view), "a view cannot become a subview of itself or of its own subtree: remove it first");
    // A reorder within this view runs no hooks and does not mark layout.
    if (view->superview().get() == this) {
        // Only the order changes.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        m_subviews.erase(it);
        m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(std::min(index, m_subviews.size())), view);
        noteVisualChange();
        return;
    }
    // The window is read before detaching, so it can be compared once the move is done.
    auto oldWindow = view->window();
    if (auto old = view->superview())
        old->detachSubview(*view);
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(std::min(index, m_subviews.size())), view);
    view->m_superview = sharedAs<View>();
    setNeedsLayout();
    noteVisualChange();
    // The hook runs after the link is set and may move the view again. The window notice is
    // therefore sent only if the view is still here and its window really changed.
    view->didMoveToSuperview();
    if (view->superview().get() == this && view->window() != oldWindow)
        view->notifyWindowChange(oldWindow);
}

void View::detachSubview(View const& view)
{
    // Children are matched by address.
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [&](auto const& child) { return child.get() == &view; });
    if (it == m_subviews.end())
        return;
    (*it)->m_superview.reset();
    // detachSubview() runs no hooks; removeFromSuperview() and attachSubview() run them for their
    // own side of the move.
    m_subviews.erase(it);
    setNeedsLayout();
    noteVisualChange();
}

void View::removeFromSuperview()
{
    auto parent = superview();
    if (!parent)
        return;
    // The parent's list may hold the last owning reference; the protector keeps this view alive
    // through the detach and the hooks.
    auto protector = shared_from_this();
    auto oldWindow = window();
    parent->detachSubview(*this);
    didMoveToSuperview();
    // The window notice is sent only when the view was in a window and the hook did not put it
    // back into a tree.
    if (oldWindow && !superview())
        notifyWindowChange(oldWindow);
}

void View::notifyWindowChange(std::shared_ptr<View> const&)
{
    auto protector = shared_from_this();
    // The view is notified before its subtree, depth first; iterating a copy of the children lets
    // the hooks change the tree.
    didMoveToWindow();
    auto children = m_subviews;
    for (auto const& child : children)
        child->notifyWindowChange(nullptr);
}

bool View::isDescendantOf(View const& ancestor) const
{
    for (auto v = superview(); v; v = v->superview()) {
        if (v.get() == &ancestor)
            return true;
    }
    return false;
}

void View::setIsWindow(bool isWindow)
{
    if (m_isWindow == isWindow)
        return;
    m_isWindow = isWindow;
    // Marking or unmarking a window changes window() for the whole subtree, so every view in it is
    // notified.
    notifyWindowChange(nullptr);
}

std::shared_ptr<View> View::window() const
{
    // shared_from_this() is const here; the casts give back a shared_ptr<View>.
    if (m_isWindow)
        return std::const_pointer_cast<View>(std::static_pointer_cast<View const>(shared_from_this()));
    for (auto v = superview(); v; v = v->superview()) {
        if (v->m_isWindow)
            return v;
    }
    return nullptr;
}

// --- Coordinates ---

AffineTransform View::transformToSuperview() const
{
    auto const& model = m_layer->model();
    Point boundsCenter = model.bounds.center();
    // The bounds centre is moved to the origin, the transform is applied, and the result is moved
    // to the position. With bounds (0,0,100,50) and position (60,45), the point (0,0) maps to
    // (10,20).
    return AffineTransform::makeTranslation(-boundsCenter.x, -boundsCenter.y)
        .concat(model.transform)
        .concat(AffineTransform::makeTranslation(model.position.x, model.position.y));
}

namespace {

// This view's bounds coordinates to its root's.
AffineTransform toRoot(View const& view)
{
    AffineTransform t = view.transformToSuperview();
    auto parent = view.superview();
    if (!parent)
        return AffineTransform::identity(); // a root's own coordinates are the window's
    // The parents' transforms are composed up to, but not including, the root, so the root's own
    // bounds coordinates are the shared space.
    for (; parent->superview(); parent = parent->superview())
        t = t.concat(parent->transformToSuperview());
    return t;
}

} // namespace

AffineTransform View::transformToView(View const* view) const
{
    AffineTransform up = toRoot(*this);
    if (!view)
        return up;
    // This maps up to the root, then down through the inverse of the target's map. When that
    // inverse does not exist, the result is just the map to the root.
    auto down = toRoot(*view).inverted();
    return down ? up.concat(*down) : up;
}

Point View::convertPointToView(Point point, View const* view) const
{
    return transformToView(view).apply(point);
}

Point View::convertPointFromView(Point point, View const* view) const
{
    AffineTransform from = view ? view->transformToView(this) : AffineTransform::identity();
    if (!view) {
        // With no view given, the point is taken from root coordinates through the inverse of this
        // view's map to the root.
        auto inv = toRoot(*this).inverted();
        return inv ? inv->apply(point) : point;
    }
    return from.apply(point);
}

Rect View::convertRectToView(Rect const& rect, View const* view) const
{
    return transformToView(view).apply(rect);
}

Rect View::convertRectFromView(Rect const& rect, View const* view) const
{
    if (!view) {
        auto inv = toRoot(*this).inverted();
        return inv ? inv->apply(rect) : rect;
    }
    return view->transformToView(this).apply(rect);
}

// --- Hit testing ---

std::shared_ptr<View> View::hitTest(Point point, Event const* event)
{
    // A skipped view hides its whole subtree from touches.
    if (isHidden() || !m_userInteractionEnabled || alpha() < 0.01)
        return nullptr;
    // Children outside this view's bounds are never reached, whether or not the view clips.
    if (!pointInside(point, event))
        return nullptr;
    auto children = m_subviews;
    // Reverse order tries the frontmost child first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto const& child = *it;
        // A child whose transform has no inverse, such as a scale of 0, is skipped.
        auto inverse = child->transformToSuperview().inverted();
        if (!inverse)
            continue;
        if (auto hit = child->hitTest(inverse->apply(point), event))
            return hit;
    }
    // No child took the point, so this view does.
    return sharedAs<View>();
}

bool View::pointInside(Point point, Event const*) const
{
    return bounds().contains(point);
}

// --- Responder chain and recognizers ---

std::shared_ptr<Responder> View::nextResponder() const
{
    // The controller comes before the superview; an expired controller is passed over.
    if (auto controller = m_controller.lock())
        return controller;
    return superview();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> const& recognizer)
{
    if (!recognizer)
        return;
    // A recognizer already attached here is ignored.
    if (std::find(m_recognizers.begin(), m_recognizers.end(), recognizer) != m_recognizers.end())
        return;
    // A recognizer belongs to one view at a time, so it is taken from its old view first.
    if (auto old = recognizer->view())
        old->removeGestureRecognizer(*recognizer);
    m_recognizers.push_back(recognizer);
    recognizer->attachToView(weakAs<View>(), Badge<View> {});
}

void View::removeGestureRecognizer(GestureRecognizer const& recognizer)
{
    auto it = std::find_if(m_recognizers.begin(), m_recognizers.end(), [&](auto const& r) { return r.get() == &recognizer; });
    if (it == m_recognizers.end())
        return;
    // The copy keeps the recognizer alive through the detach call after it leaves the list.
    auto removed = *it;
    m_recognizers.erase(it);
    removed->attachToView({}, Badge<View> {});
}

void View::fillRenderNode(RenderNode&, RenderContext const&) const
{
}

} // namespace ui
