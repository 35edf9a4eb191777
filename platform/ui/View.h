#pragma once
// ui::View: a rectangle on screen in a retained tree. A view owns its subviews (shared_ptr, back to
// front) and its Layer; it knows its superview weakly. Geometry lives in the layer: center is the
// layer's position in the superview's bounds coordinates, bounds its size and origin, transform is
// applied about the centre; frame is derived (the bounding box of the transformed bounds). Main
// thread only.
//
// Tree changes: addSubview() is virtual and is the path every re-parenting takes; the insert
// variants first re-parent through addSubview() (so a subclass's placement rule sees every new child)
// and then put the child where asked, when the override left it in this view. An override places the
// child with View::addSubview() or the protected placeSubview*() calls, which never come back into
// addSubview(). bringSubviewToFront() and sendSubviewToBack() only reorder existing children.
// didMoveToSuperview() and didMoveToWindow() come once per move. Changing the tree from inside hooks,
// touch handlers or completions is safe.
//
// Hit testing and coordinate conversion use model values. hitTest() skips a view that is hidden, has
// alpha below 0.01 or takes no touches, together with its subtree; asks pointInside() first; tries
// subviews front to back; answers the deepest view that takes the point.
//
// Animation blocks (static, see the end): changes of center, frame, bounds, transform, alpha and
// background colour made while a block is open become layer animations from the old (or, with
// beginsFromCurrentState, the on-screen) value; the model changes at once. The block's did-stop
// callback comes exactly once, posted to the run loop after its last animation stopped (at once
// when it animated nothing or its duration is 0); finished is false only when one of its animations
// was superseded by a newer animation of the same property or removed.

#include "ui/AnimationValue.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Responder.h"

#include "core/Clock.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class Layer;
struct RenderNode;
struct RenderContext;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

// Which parts stretch when the superview's bounds size changes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class AnimationCurve { EaseInEaseOut, EaseIn, EaseOut, Linear };

// Options of View::animate(); the curve is one of the four curve values.
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

class View : public Responder {
public:
    explicit View(Rect frame = {});
    ~View() override;
    static std::shared_ptr<View> make(Rect frame = {}) { return std::make_shared<View>(frame); }

    // A number that names the view in dumps and render nodes; never reused.
    std::uint64_t viewId() const { return m_id; }
    Layer& layer() const { return *m_layer; }
    std::shared_ptr<Layer> const& layerPointer() const { return m_layer; }

    // --- Geometry (model values) ---
    Rect frame() const;
    // Sets the centre to the rectangle's middle and the bounds size to its size (also under a
    // transform, where the frame read back is then the transformed box).
    void setFrame(Rect frame);
    Rect bounds() const;
    void setBounds(Rect bounds);
    Point center() const;
    void setCenter(Point center);
    AffineTransform transform() const;
    void setTransform(AffineTransform const& transform);

    // --- Appearance ---
    double alpha() const;
    void setAlpha(double alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    Color backgroundColor() const;
    void setBackgroundColor(Color color);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    // Whether the pictures of this view and its subtree (but for views hidden inside it) are made
    // ready for drawing while this view is hidden or fully transparent, so that the frame that shows
    // it need not decode them: for a screen that waits hidden to be revealed. Off by default.
    bool preparesPicturesWhileHidden() const { return m_preparesPicturesWhileHidden; }
    void setPreparesPicturesWhileHidden(bool prepares);

    // --- Touch flags ---
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }

    // --- Layout ---
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_autoresizesSubviews = autoresizes; }
    void setNeedsLayout();
    // Runs layoutSubviews() where needed, in this view and below.
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // --- Tags ---
    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    // This view or the first descendant (depth first, back to front) with the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    // --- The tree ---
    std::shared_ptr<View> superview() const { return m_superview.lock(); }
    std::vector<std::shared_ptr<View>> const& subviews() const { return m_subviews; }
    virtual void addSubview(std::shared_ptr<View> const& view);
    void insertSubview(std::shared_ptr<View> const& view, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> const& view, View const& sibling);
    void insertSubviewAbove(std::shared_ptr<View> const& view, View const& sibling);
    void bringSubviewToFront(View const& view);
    void sendSubviewToBack(View const& view);
    void removeFromSuperview();
    bool isDescendantOf(View const& ancestor) const;

    // A root view marked as the window: views below it are "in the window".
    void setIsWindow(bool isWindow);
    bool isWindow() const { return m_isWindow; }
    // The window this view is in (itself when it is one), or null.
    std::shared_ptr<View> window() const;

    // --- Coordinates (model values) ---
    // Maps this view's bounds coordinates to `view`'s; null means the root of this view's tree (the
    // window's coordinates). Views of different trees meet at their roots.
    AffineTransform transformToView(View const* view) const;
    Point convertPointToView(Point point, View const* view) const;
    Point convertPointFromView(Point point, View const* view) const;
    Rect convertRectToView(Rect const& rect, View const* view) const;
    Rect convertRectFromView(Rect const& rect, View const* view) const;
    // This view's bounds coordinates to its superview's.
    AffineTransform transformToSuperview() const;

    // --- Hit testing ---
    virtual std::shared_ptr<View> hitTest(Point point, Event const* event);
    virtual bool pointInside(Point point, Event const* event) const;

    // --- Responder chain and recognizers ---
    std::shared_ptr<Responder> nextResponder() const override;
    // The controller whose root view this is: touches go to it before the superview. Held weakly.
    void setViewController(std::weak_ptr<Responder> controller) { m_controller = std::move(controller); }
    std::shared_ptr<Responder> viewController() const { return m_controller.lock(); }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> const& recognizer);
    void removeGestureRecognizer(GestureRecognizer const& recognizer);
    std::vector<std::shared_ptr<GestureRecognizer>> const& gestureRecognizers() const { return m_recognizers; }

    // --- Rendering ---
    // Adds this view's own content (picture, text, ...) to its render node. Views without content
    // add nothing.
    virtual void fillRenderNode(RenderNode& node, RenderContext const& context) const;

    // --- Animation blocks (main thread; blocks nest, changes join the innermost) ---
    using DidStopCallback = std::function<void(std::string const& animationID, bool finished, std::shared_ptr<core::Object> const& context)>;
    static void beginAnimations(std::string animationID = {}, std::shared_ptr<core::Object> context = nullptr);
    static void setAnimationDuration(core::Duration duration);
    static void setAnimationDelay(core::Duration delay);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    // Kept alive until the did-stop callback has run.
    static void setAnimationDelegate(std::shared_ptr<core::Object> delegate);
    static void setAnimationDidStopCallback(DidStopCallback callback);
    static void commitAnimations();
    // Whether a block is open (changes animate).
    static bool isInAnimationBlock();
    static void animate(core::Duration duration, core::Duration delay, unsigned options, std::function<void()> const& animations,
        std::function<void(bool finished)> completion = nullptr);
    static void animate(core::Duration duration, std::function<void()> const& animations, std::function<void(bool finished)> completion = nullptr)
    {
        animate(duration, {}, AnimationOptionNone, animations, std::move(completion));
    }

protected:
    // Direct placement for addSubview() overrides: takes `view` from its old parent and puts it at
    // `index` / just below `sibling` (on top when `sibling` is not a child), without calling
    // addSubview() again.
    void placeSubview(std::shared_ptr<View> const& view, std::size_t index) { attachSubview(view, index); }
    void placeSubviewBelow(std::shared_ptr<View> const& view, View const& sibling)
    {
        attachSubview(view, indexIgnoring(sibling, view.get()));
    }

    virtual void layoutSubviews() {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

private:
    // Puts `view` into this view's children at `index` (taking it from its old parent); the hooks
    // run when the parent changed.
    void attachSubview(std::shared_ptr<View> const& view, std::size_t index);
    void detachSubview(View const& view);
    void notifyWindowChange(std::shared_ptr<View> const& oldWindow);
    void resizeSubviews(Size oldSize);
    void applyAutoresizing(Size oldSuperSize, Size newSuperSize);
    // With a block open: the value a change of `keyPath` animates from (the old model value, or the
    // on-screen one), read before the model changes. Nothing when no block animates.
    std::optional<AnimationValue> animationStart(char const* keyPath, AnimationValue const& oldValue) const;
    // Adds the block's animation of a change made.
    void animateChange(char const* keyPath, std::optional<AnimationValue> const& from, AnimationValue const& to);
    // Index of `sibling` among the children when `ignoring` is left out; the end when not a child.
    std::size_t indexIgnoring(View const& sibling, View const* ignoring) const;

    std::uint64_t m_id;
    std::shared_ptr<Layer> m_layer;
    std::weak_ptr<View> m_superview;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    std::weak_ptr<Responder> m_controller;
    View const* m_placingChild = nullptr; // the child an insertSubview*() is re-parenting through addSubview()
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    unsigned m_autoresizingMask = AutoresizingNone;
    long m_tag = 0;
    bool m_autoresizesSubviews = true;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_exclusiveTouch = false;
    bool m_isWindow = false;
    bool m_needsLayout = true;
    bool m_preparesPicturesWhileHidden = false;
};

} // namespace ui
