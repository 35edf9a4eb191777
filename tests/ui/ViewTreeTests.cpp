/*
 * Tests the view tree without driving the run loop. It covers frame, centre and bounds under
 * transforms, point and rect conversion through scaled and rotated ancestors, and hit testing. It
 * also covers insertion and reordering through an overridable addSubview, window hooks with
 * layout, autoresizing, tags and the responder chain. RecordingView logs its hooks only once a
 * trace is attached; it can route new children behind a chosen front view or accept every point.
 * order copies a child list, from back to front, into raw pointers for comparison.
 */
#include "UiTestSupport.h"

#include "ui/ImageView.h"
#include "ui/View.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

// A 1e-9 tolerance absorbs the rounding left by rotations of pi / 2.
void expectNear(Point a, Point b, char const* what = "")
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
}

// Counts its hooks; the bowl-like placement rule puts new children behind `front`.
class RecordingView : public View {
public:
    using View::View;
    // Null means no logging, so building a tree before attaching the trace stays silent.
    uitest::Trace* trace = nullptr;
    std::shared_ptr<View> front;
    bool takesEverything = false;

    void addSubview(std::shared_ptr<View> const& view) override
    {
        if (trace)
            trace->add("add");
        // New children are rerouted only when front is set, is not the view being added, and is
        // still a child; otherwise they are appended as usual.
        if (front && view != front && front->superview().get() == this)
            placeSubviewBelow(view, *front);
        else
            View::addSubview(view);
    }
    // With takesEverything set, every point counts as inside, so hit testing descends into
    // children that lie beyond this view's frame.
    bool pointInside(Point point, Event const* event) const override { return takesEverything || View::pointInside(point, event); }

protected:
    void didMoveToSuperview() override
    {
        if (trace)
            trace->add("moved");
    }
    void didMoveToWindow() override
    {
        if (trace)
            trace->add(window() ? "in window" : "out of window");
    }
    void layoutSubviews() override
    {
        if (trace)
            trace->add("layout");
    }
};

// Collects the children in subview order, from back to front.
std::vector<View*> order(View const& parent)
{
    std::vector<View*> children;
    for (auto const& child : parent.subviews())
        children.push_back(child.get());
    return children;
}

} // namespace

TEST(ViewGeometry, FrameCenterAndBoundsAgree)
{
    auto view = View::make({ 10, 20, 100, 50 });
    // Frame (10, 20, 100, 50) gives centre (10 + 50, 20 + 25) = (60, 45), and bounds at the origin
    // with the same size.
    EXPECT_EQ(view->center(), (Point { 60, 45 }));
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 100, 50 }));
    view->setTransform(AffineTransform::makeScale(2, 2));
    // Scaling by 2 about the centre (60, 45) gives 200 by 100, so the origin is (60 − 100, 45 −
    // 50) = (−40, −5); bounds keep their untransformed size.
    EXPECT_EQ(view->frame(), (Rect { -40, -5, 200, 100 }));
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 100, 50 }));
    view->setFrame({ 0, 0, 30, 30 }); // under a transform: centre and bounds size
    EXPECT_EQ(view->center(), (Point { 15, 15 }));
    EXPECT_EQ(view->bounds().size, (Size { 30, 30 }));
}

TEST(ViewGeometry, ConvertsThroughScaledAndRotatedAncestors)
{
    auto root = View::make({ 0, 0, 768, 1024 });
    auto scaled = View::make({ 100, 100, 200, 200 }); // centre (200, 200)
    scaled->setTransform(AffineTransform::makeScale(2, 2));
    auto turned = View::make({ 50, 50, 100, 40 }); // centre (100, 70) in scaled
    turned->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
    auto sibling = View::make({ 300, 500, 10, 10 });
    root->addSubview(scaled);
    scaled->addSubview(turned);
    root->addSubview(sibling);

    // turned's (50, 20) is its centre; (60, 20) is 10 right of it, which the turn sends 10 down, and
    // the scale doubles: 20 below the centre as seen in the root.
    Point centerInRoot { 200 + (100 - 100) * 2, 200 + (70 - 100) * 2 }; // (200, 140)
    expectNear(turned->convertPointToView({ 50, 20 }, root.get()), centerInRoot, "centre");
    expectNear(turned->convertPointToView({ 60, 20 }, nullptr), centerInRoot + Point { 0, 20 }, "to window");
    // Seen from the sibling at origin (300, 500), the root point (200, 160) is (200 − 300, 160 −
    // 500) = (−100, −340).
    expectNear(turned->convertPointToView({ 60, 20 }, sibling.get()), Point { 200 - 300, 160 - 500 }, "to sibling");
    expectNear(root->convertPointToView(centerInRoot + Point { 0, 20 }, turned.get()), { 60, 20 }, "to the turned view");
    expectNear(turned->convertPointFromView(Point { -100, -340 }, sibling.get()), { 60, 20 }, "from sibling");
    Rect r = turned->convertRectToView({ 0, 0, 100, 40 }, root.get());
    // The 100 by 40 rect turned a quarter turn spans 40 by 100, and the parent's scale of 2 makes
    // it 80 by 200.
    EXPECT_NEAR(r.size.width, 80, 1e-9);
    EXPECT_NEAR(r.size.height, 200, 1e-9);
}

TEST(ViewHitTest, AnswersTheDeepestFrontmostViewThatTakesThePoint)
{
    auto root = View::make({ 0, 0, 400, 400 });
    auto back = View::make({ 0, 0, 200, 200 });
    auto front = View::make({ 100, 100, 200, 200 });
    auto inner = View::make({ 10, 10, 50, 50 }); // in front: root (110..160)
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);
    // (50, 50) is only in back; (150, 150) is in inner, within front, which was added last; (190,
    // 190) is in front outside inner; (350, 350) is only in root; (500, 10) is outside root, so
    // the answer is null.
    EXPECT_EQ(root->hitTest({ 50, 50 }, nullptr), back);
    EXPECT_EQ(root->hitTest({ 150, 150 }, nullptr), inner);
    EXPECT_EQ(root->hitTest({ 190, 190 }, nullptr), front);
    EXPECT_EQ(root->hitTest({ 350, 350 }, nullptr), root);
    EXPECT_EQ(root->hitTest({ 500, 10 }, nullptr), nullptr);
}

TEST(ViewHitTest, SkipsHiddenTransparentAndInertSubtrees)
{
    auto root = View::make({ 0, 0, 400, 400 });
    auto parent = View::make({ 0, 0, 200, 200 });
    auto child = View::make({ 0, 0, 100, 100 });
    root->addSubview(parent);
    parent->addSubview(child);
    struct Case {
        char const* name;
        std::function<void()> change;
        bool childHit;
    } cases[] = {
        { "plain", [] {}, true },
        { "parent hidden", [&] { parent->setHidden(true); }, false },
        { "parent alpha 0.009", [&] { parent->setAlpha(0.009); }, false },
        { "parent alpha 0.01", [&] { parent->setAlpha(0.01); }, true },
        { "parent inert", [&] { parent->setUserInteractionEnabled(false); }, false },
        { "child inert", [&] { child->setUserInteractionEnabled(false); }, false },
    };
    // Each case first restores all four settings and then applies its own change. Alpha 0.009
    // hides the subtree from hit testing while 0.01 does not, so the cutoff lies between them. The
    // hit is never null because root itself takes the point.
    for (auto const& c : cases) {
        parent->setHidden(false);
        parent->setAlpha(1);
        parent->setUserInteractionEnabled(true);
        child->setUserInteractionEnabled(true);
        c.change();
        auto hit = root->hitTest({ 50, 50 }, nullptr);
        EXPECT_EQ(hit == child, c.childHit) << c.name;
        EXPECT_TRUE(hit) << c.name;
    }
    auto picture = ImageView::make();
    picture->setFrame({ 300, 300, 50, 50 });
    root->addSubview(picture);
    // The image view lies under (320, 320), but the hit still goes to root.
    EXPECT_EQ(root->hitTest({ 320, 320 }, nullptr), root) << "image views take no touches by default";
}

TEST(ViewHitTest, AsksPointInsideAndFollowsRotation)
{
    auto root = View::make({ 0, 0, 768, 1024 });
    auto bowl = std::make_shared<RecordingView>(Rect { 300, 300, 100, 100 });
    // The piece covers root x 100 to 140 and y 300 to 340, outside the bowl's frame.
    auto piece = View::make({ -200, 0, 40, 40 }); // lies outside the bowl's frame
    root->addSubview(bowl);
    bowl->addSubview(piece);
    // The bowl's default pointInside rejects (120, 320), so the search never reaches the piece.
    EXPECT_EQ(root->hitTest({ 120, 320 }, nullptr), root);
    bowl->takesEverything = true;
    // Once the bowl accepts every point, (120, 320) reaches the piece, and (10, 10), where the
    // bowl has no child, goes to the bowl itself.
    EXPECT_EQ(root->hitTest({ 120, 320 }, nullptr), piece);
    EXPECT_EQ(root->hitTest({ 10, 10 }, nullptr), bowl);

    auto bar = View::make({ 0, 0, 200, 20 }); // centre (100, 10)
    root->addSubview(bar);
    // A quarter turn about the centre (100, 10) makes it cover x 90 to 110 and y −90 to 110, so
    // (100, 80) hits it and (180, 10) does not.
    bar->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2)); // now stands 20 wide, 200 tall
    EXPECT_EQ(root->hitTest({ 100, 80 }, nullptr), bar);
    EXPECT_NE(root->hitTest({ 180, 10 }, nullptr), bar);
}

TEST(ViewTree, InsertsGoThroughTheOverridableAddSubview)
{
    uitest::Trace trace;
    // foam and rim are added before front and the trace are set, so these inserts are plain
    // appends and stay silent.
    auto bowl = std::make_shared<RecordingView>();
    auto foam = View::make();
    auto rim = View::make();
    bowl->addSubview(foam);
    bowl->addSubview(rim);
    bowl->front = foam;
    bowl->trace = &trace;
    trace.take();

    auto plate = std::make_shared<RecordingView>();
    plate->trace = &trace;
    // plate is put behind foam, giving plate, foam, rim; the trace shows the bowl's add, then
    // plate's moved.
    bowl->addSubview(plate);
    EXPECT_EQ(order(*bowl), (std::vector<View*> { plate.get(), foam.get(), rim.get() }));
    EXPECT_EQ(trace.take(), "add, moved");

    auto cup = std::make_shared<RecordingView>();
    cup->trace = &trace;
    // The add entry shows insertSubview goes through the overridden addSubview first, which puts
    // cup behind foam, before cup is moved to index 3, the end.
    bowl->insertSubview(cup, 3); // re-parented through addSubview, then put where asked
    EXPECT_EQ(order(*bowl), (std::vector<View*> { plate.get(), foam.get(), rim.get(), cup.get() }));
    EXPECT_EQ(trace.take(), "add, moved");

    // Reordering existing children triggers no hooks.
    bowl->bringSubviewToFront(*plate); // only reorders
    bowl->sendSubviewToBack(*rim);
    EXPECT_EQ(order(*bowl), (std::vector<View*> { rim.get(), foam.get(), cup.get(), plate.get() }));
    EXPECT_EQ(trace.take(), "");

    auto other = View::make();
    // The reference view is not a child of other, so cup is appended to other and leaves the bowl;
    // only cup's moved is logged because other is a plain View.
    other->insertSubviewAbove(cup, *other); // not a sibling: goes to the top
    EXPECT_EQ(cup->superview(), other);
    EXPECT_EQ(order(*bowl).size(), 3u);
    EXPECT_EQ(trace.take(), "moved");
}

TEST(ViewTree, WindowHooksAndRemoval)
{
    uitest::Trace trace;
    auto window = View::make({ 0, 0, 768, 1024 });
    // Marks this plain view as a window, so window() on its descendants returns it.
    window->setIsWindow(true);
    auto parent = std::make_shared<RecordingView>();
    auto child = std::make_shared<RecordingView>();
    parent->addSubview(child);
    parent->trace = &trace;
    child->trace = &trace;
    window->addSubview(parent);
    // Only the parent's superview changed, so moved is logged once; then both parent and child
    // report being in the window.
    EXPECT_EQ(trace.take(), "moved, in window, in window");
    EXPECT_EQ(child->window(), window);
    child->removeFromSuperview();
    // The child logs moved and then out of window; the parent logs nothing.
    EXPECT_EQ(trace.take(), "moved, out of window");
    EXPECT_EQ(parent->subviews().size(), 0u);
    parent->addSubview(child);
    window->layoutIfNeeded();
    // Re-adding goes through the parent's logging addSubview. layoutIfNeeded then lays out the
    // parent and the child once each, and the second call finds nothing pending.
    EXPECT_EQ(trace.take(), "add, moved, in window, layout, layout");
    window->layoutIfNeeded();
    EXPECT_EQ(trace.take(), "");
}

TEST(ViewTree, AutoresizingFollowsTheSuperviewsSize)
{
    auto parent = View::make({ 0, 0, 100, 100 });
    auto stretchy = View::make({ 10, 10, 80, 80 });
    stretchy->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto pinnedRight = View::make({ 80, 0, 10, 10 });
    pinnedRight->setAutoresizingMask(FlexibleLeftMargin);
    auto shared = View::make({ 20, 0, 60, 10 }); // margins 20 and 20, width 60
    shared->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin);
    auto fixed = View::make({ 5, 5, 10, 10 });
    for (auto const& v : { stretchy, pinnedRight, shared, fixed })
        parent->addSubview(v);
    // The parent grows by 100 in width and 50 in height. stretchy takes all of both: 180 by 130.
    // pinnedRight's left margin takes the width: x 180. shared splits 100 in its 20:60:20
    // proportions: x 40, width 120. fixed has no mask and stays put.
    parent->setFrame({ 0, 0, 200, 150 });
    EXPECT_EQ(stretchy->frame(), (Rect { 10, 10, 180, 130 }));
    EXPECT_EQ(pinnedRight->frame(), (Rect { 180, 0, 10, 10 }));
    EXPECT_EQ(shared->frame(), (Rect { 40, 0, 120, 10 }));
    EXPECT_EQ(fixed->frame(), (Rect { 5, 5, 10, 10 }));
}

TEST(ViewTree, TagsAndResponderChain)
{
    auto root = View::make();
    auto a = View::make();
    auto b = View::make();
    b->setTag(7);
    root->addSubview(a);
    a->addSubview(b);
    // The search reaches b through a, two levels down; a tag no view has gives null.
    EXPECT_EQ(root->viewWithTag(7), b);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
    EXPECT_EQ(b->nextResponder(), a);
    auto controller = View::make(); // any responder stands in for a controller here
    a->setViewController(controller);
    EXPECT_EQ(a->nextResponder(), controller);
    // a does not keep the controller alive; once it is released, the next responder falls back to
    // the superview, root.
    controller.reset();
    EXPECT_EQ(a->nextResponder(), root);
}
