/*
 * Checks the drawing path from views to pixels: a view tree is turned by RenderTree::build into a
 * snapshot of nodes at a given clock time, and CairoRenderer draws that snapshot into an Image
 * whose pixels the tests read back. The Render fixture supplies a 10 by 10 point root, and
 * picture(scale) runs both steps at once, so one point becomes scale pixels on each axis. Other
 * tests look at the snapshot itself: presentation values during an animation, when RenderTreeCache
 * hands back the same tree, how many nodes an opaque cover lets the snapshot skip, and which
 * pictures a hidden view lists for preparation.
 */
#include "UiTestSupport.h"

#include "ui/Animator.h"
#include "ui/BasicAnimation.h"
#include "ui/Button.h"
#include "ui/CairoRenderer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/RenderTree.h"

#include <chrono>
#include <ctime>

using namespace ui;
using core::seconds;

namespace {

class Render : public uitest::LoopTest {
protected:
    // 10 by 10 points; some tests replace it with a fresh root.
    std::shared_ptr<View> root = View::make({ 0, 0, 10, 10 });

    // The test's view tree is released before LoopTest::TearDown runs, so none of its views is
    // still alive during the base fixture's teardown.
    void TearDown() override
    {
        root.reset();
        LoopTest::TearDown();
    }
    // At scale 2 the 10 point root becomes a 20 pixel wide image.
    std::shared_ptr<Image const> picture(double scale = 1) { return CairoRenderer::render(*RenderTree::build(*root, clock->now()), scale); }
};

// ARGB words, premultiplied.
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::uint32_t kRed = 0xffff0000;
constexpr std::uint32_t kGreen = 0xff00ff00;

} // namespace

// At scale 2 the layout is: red in the top-left quarter; black at half alpha over white in the
// top-right; a hidden blue view that is not drawn; green in the bottom-left, with its right half
// cut off by the clip; and a 4 by 4 pixel picture of scale 2, i.e. 2 by 2 points centred on (8,
// 8), which covers pixels 14 to 18.
TEST_F(Render, DrawsATinyTreeWithOpacityClipAndPictures)
{
    root->setBackgroundColor(Color::whiteColor());
    auto red = View::make({ 0, 0, 5, 5 });
    red->setBackgroundColor(Color::rgba(1, 0, 0));
    auto half = View::make({ 5, 0, 5, 5 });
    half->setBackgroundColor(Color::rgba(0, 0, 0));
    half->setAlpha(0.5);
    auto hidden = View::make({ 0, 0, 10, 10 });
    hidden->setBackgroundColor(Color::rgba(0, 0, 1));
    hidden->setHidden(true);
    auto clip = View::make({ 0, 5, 5, 5 });
    clip->setClipsToBounds(true);
    auto overflowing = View::make({ 0, 0, 10, 5 }); // half of it sticks out of the clip
    overflowing->setBackgroundColor(Color::rgba(0, 1, 0));
    clip->addSubview(overflowing);
    auto picture2x = ImageView::make(Image::filled(4, 4, kRed, 2)); // 2 x 2 points
    picture2x->setCenter({ 8, 8 });
    for (auto const& v : { red, half, hidden, clip })
        root->addSubview(v);
    root->addSubview(picture2x);

    auto image = picture(2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->pixelAt(2, 2), kRed);
    // Black at half alpha over white leaves about 255 × 0.5 ≈ 128 in each colour channel and keeps
    // full alpha.
    std::uint32_t grey = image->pixelAt(14, 4);
    EXPECT_NEAR(double((grey >> 16) & 255), 128, 2);
    EXPECT_EQ(grey >> 24, 255u);
    EXPECT_EQ(image->pixelAt(4, 14), kGreen);
    // Pixel (14, 12) is point (7, 6), in the part of the green view that lies outside its clipping
    // parent.
    EXPECT_EQ(image->pixelAt(14, 12), kWhite) << "clipped away";
    EXPECT_EQ(image->pixelAt(16, 16), kRed);
    // Pixel 13 on x is just left of the picture's first pixel, 14.
    EXPECT_EQ(image->pixelAt(13, 17), kWhite);

    // The file goes into a directory named after the process id and is read back to check one
    // pixel, and then the directory is removed.
    auto dir = std::filesystem::temp_directory_path() / ("zorbel-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(CairoRenderer::writePng(*image, dir / "tree.png"));
    auto back = Image::fromFile(dir / "tree.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelAt(2, 2), kRed);
    std::filesystem::remove_all(dir);
}

// The bar covers x 0 to 10 and y 4 to 6. A quarter turn about (5, 5) makes it cover x 4 to 6 and y
// 0 to 10, so (5, 1) is now inside it and (1, 5) is outside it. The root has no fill, so pixels
// outside the bar come out opaque black.
TEST_F(Render, RotatedViewsAndPatternsDrawThroughTheirTransforms)
{
    auto bar = View::make({ 0, 4, 10, 2 }); // a horizontal bar turned upright about its centre (5, 5)
    bar->setBackgroundColor(Color::rgba(1, 0, 0));
    bar->setTransform(AffineTransform::makeRotation(M_PI / 2));
    root->addSubview(bar);
    auto image = picture();
    EXPECT_EQ(image->pixelAt(5, 1), kRed);
    EXPECT_EQ(image->pixelAt(1, 5), 0xff000000u) << "the black backdrop";

    bar->removeFromSuperview();
    // A 2 by 2 green pattern is tiled over the whole root, so it still covers the far corner (9,
    // 9).
    root->setBackgroundColor(Color::patternImage(Image::filled(2, 2, kGreen)));
    image = picture();
    EXPECT_EQ(image->pixelAt(9, 9), kGreen);
}

// At scale 4 the pill covers pixels 0 to 40 across and 8 to 32 down, and its radius of 3 points is
// 12 pixels. Pixel (1, 9) is point (0.25, 2.25), outside the top-left arc; pixel (1, 20) is point
// (0.25, 5), where the left arc, centred on (3, 5), reaches the edge.
TEST_F(Render, ARoundedLayerFillsAPillAndLeavesItsCornersEmpty)
{
    root->setBackgroundColor(Color::whiteColor());
    auto pill = View::make({ 0, 2, 10, 6 });
    pill->setBackgroundColor(Color::rgba(1, 0, 0));
    pill->layer().setCornerRadius(3);
    root->addSubview(pill);
    auto image = picture(4);
    EXPECT_EQ(image->pixelAt(20, 20), kRed) << "the middle";
    EXPECT_EQ(image->pixelAt(1, 9), kWhite) << "the top-left corner";
    EXPECT_EQ(image->pixelAt(38, 30), kWhite) << "the bottom-right corner";
    EXPECT_EQ(image->pixelAt(1, 20), kRed) << "the rounded left end at its middle";

    pill->layer().setCornerRadius(0);
    EXPECT_EQ(picture(4)->pixelAt(1, 9), kRed) << "square again";
}

// The view moves from centre (1, 1) to (9, 1) over 1 s on a linear curve, so at 0.5 s its
// presentation centre is x = 5. The view's own centre (1, 1) in its 2 by 2 bounds therefore maps
// to screen x 5, while the model value is already 9.
TEST_F(Render, NodesCarryPresentationValuesAndContent)
{
    auto moving = View::make({ 0, 0, 2, 2 });
    root->addSubview(moving);
    View::beginAnimations("move");
    View::setAnimationDuration(seconds(1));
    View::setAnimationCurve(AnimationCurve::Linear);
    moving->setCenter({ 9, 1 });
    View::commitAnimations();
    advance(0.5);
    auto tree = RenderTree::build(*root, clock->now());
    ASSERT_EQ(tree->nodes().size(), 2u);
    auto const& node = tree->nodes()[1];
    EXPECT_NEAR(node.toScreen.apply(Point { 1, 1 }).x, 5, 1e-6) << "halfway on screen";
    // The root is node 0, and its count covers the one view below it.
    EXPECT_EQ(tree->nodes()[0].descendantCount, 1u);

    auto label = Label::make({ 0, 0, 100, 40 });
    label->setText("Hi");
    root->addSubview(label);
    tree = RenderTree::build(*root, clock->now());
    auto const& text = tree->nodes().back();
    ASSERT_TRUE(text.text);
    // The text's top, i.e. its origin plus its offset, sits at half of the space left in the 40
    // point height.
    EXPECT_NEAR(text.textOrigin.y + text.text->offset().y, (40 - text.text->size().height) / 2, 1e-9) << "centred vertically";
}

// update hands back the same tree pointer while nothing has changed. A property change gives a new
// tree, and so does each frame while an animation runs. When the 0.1 s fade is over, the tree is
// stable again and the Animator reports no running animation.
TEST_F(Render, TheCacheRebuildsOnlyForChangesAndAnimations)
{
    auto child = View::make({ 0, 0, 5, 5 });
    root->addSubview(child);
    RenderTreeCache cache;
    auto first = cache.update(*root, clock->now());
    EXPECT_EQ(cache.update(*root, clock->now()), first);
    child->setAlpha(0.5);
    auto second = cache.update(*root, clock->now());
    EXPECT_NE(second, first);
    BasicAnimation fade("opacity");
    fade.setToValue(0.0);
    fade.setDuration(seconds(0.1));
    child->layer().addAnimation(fade, "fade");
    auto third = cache.update(*root, clock->now());
    advance(1.0 / 60);
    EXPECT_NE(cache.update(*root, clock->now()), third) << "rebuilt while animating";
    advance(0.2);
    auto settled = cache.update(*root, clock->now());
    EXPECT_EQ(cache.update(*root, clock->now()), settled);
    EXPECT_FALSE(Animator::shared().isAnimating());
}

// Every fifth view is added to the scene and each of the others to the view before it, which makes
// chains five deep. Odd indices are image views and even ones are plain views at offsets that
// depend on the index. The animations go on every tenth view and last 100 s, so all of them are
// still running through the 60 measured frames.
TEST_F(Render, AFrameOfFiveHundredViewsWithFiftyAnimationsStaysCheap)
{
    auto scene = View::make({ 0, 0, 768, 1024 });
    std::vector<std::shared_ptr<View>> views;
    auto picture = Image::filled(8, 8, kRed);
    for (int i = 0; i < 500; ++i) {
        auto parent = i % 5 == 0 ? scene : views.back();
        auto v = i % 2 ? std::static_pointer_cast<View>(ImageView::make(picture)) : View::make({ double(i % 20), double(i / 20), 30, 30 });
        parent->addSubview(v);
        views.push_back(v);
    }
    for (int i = 0; i < 50; ++i) {
        BasicAnimation a(i % 2 ? "position" : "transform.rotation.z");
        if (i % 2)
            a.setToValue(Point { 300, 300 });
        else
            a.setToValue(3.0);
        a.setDuration(seconds(100));
        views[std::size_t(i) * 10]->layer().addAnimation(a, "a");
    }
    RenderTreeCache cache;
    cache.update(*scene, clock->now());
    // The work is this thread's processor time, not the wall clock's: on a loaded machine the thread
    // waits for a processor, which is no work of its own.
    auto const threadTime = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // Adds seconds and nanoseconds into one chrono duration that can be subtracted.
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    auto started = threadTime();
    int frames = 60;
    for (int i = 0; i < frames; ++i) {
        driver.stepFrames(1); // the animation system's step
        cache.update(*scene, clock->now()); // and the snapshot it forces
    }
    // The total thread time in milliseconds divided by the 60 frames.
    double perFrameMs = std::chrono::duration<double, std::milli>(threadTime() - started).count() / frames;
    RecordProperty("frame_ms", std::to_string(perFrameMs));
    std::printf("update work per frame, 500 views and 50 animations: %.3f ms\n", perFrameMs);
#if !defined(__SANITIZE_ADDRESS__)
    // A generous bound that still catches work growing out of proportion (sanitized builds are
    // many times slower and only report the figure).
    EXPECT_LT(perFrameMs, 5.0) << "far beyond the half-millisecond budget";
#endif
    // Animations are removed and the list cleared before the scene goes out of scope, so the
    // Animator is left with nothing from this test.
    for (auto& v : views)
        v->layer().removeAllAnimations();
    views.clear();
}

// Each case builds root (node 0), below (1), holder (2), cover (3) and above (4). When the cover
// hides everything behind it, drawing can start at the cover's node 3; otherwise it starts at node
// 0. The view above the cover stays drawn in every case. A cover larger than the screen still
// counts, while one that is a point short, rounded, turned or not fully opaque does not.
TEST_F(Render, ViewsUnderAnOpaqueFullScreenFillAreNotPainted)
{
    struct Case {
        char const* what;
        std::function<void(View&)> style; // applied to the cover
        bool covers;
    } cases[] = {
        { "opaque and full screen", [](View&) {}, true },
        { "translucent fill", [](View& v) { v.setBackgroundColor(Color::rgba(0, 0, 1, 0.5)); }, false },
        { "translucent view", [](View& v) { v.setAlpha(0.5); }, false },
        { "one point short", [](View& v) { v.setFrame({ 0, 0, 10, 9 }); }, false },
        { "larger than the screen", [](View& v) { v.setFrame({ -5, -5, 20, 20 }); }, true },
        { "rounded", [](View& v) { v.layer().setCornerRadius(2); }, false },
        { "turned", [](View& v) { v.setTransform(AffineTransform::makeRotation(0.1)); }, false },
        { "clear fill", [](View& v) { v.setBackgroundColor(Color::clear()); }, false },
    };
    for (auto const& c : cases) {
        root = View::make({ 0, 0, 10, 10 });
        auto below = View::make({ 0, 0, 10, 5 });
        below->setBackgroundColor(Color::rgba(1, 0, 0, 1));
        root->addSubview(below);
        auto holder = View::make({ 0, 0, 10, 10 });
        root->addSubview(holder);
        auto cover = View::make({ 0, 0, 10, 10 });
        cover->setBackgroundColor(Color::rgba(0, 0, 1, 1));
        holder->addSubview(cover);
        auto above = View::make({ 2, 2, 2, 2 });
        above->setBackgroundColor(Color::rgba(0, 1, 0, 1));
        root->addSubview(above);
        c.style(*cover);
        auto tree = RenderTree::build(*root, clock->now());
        EXPECT_EQ(tree->firstVisibleNode(), c.covers ? 3u : 0u) << c.what;
    }

    // A clipping ancestor smaller than the screen leaves what is beside it showing.
    root = View::make({ 0, 0, 10, 10 });
    // The cover is cut to 5 points wide by its parent, so the right half still shows the root, and
    // drawing starts at node 0.
    auto clip = View::make({ 0, 0, 5, 10 });
    clip->setClipsToBounds(true);
    root->addSubview(clip);
    auto cover = View::make({ 0, 0, 10, 10 });
    cover->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    clip->addSubview(cover);
    EXPECT_EQ(RenderTree::build(*root, clock->now())->firstVisibleNode(), 0u);
}

// The image view holds a button and a hidden image view. Pictures are listed only while the image
// view is hidden and asked to prepare them, and the nested view, hidden in its own right, is not
// listed.
TEST_F(Render, AHiddenViewThatPreparesItsPicturesListsThoseItWouldShow)
{
    auto pictureOf = [](std::uint32_t argb) { return Image::filled(2, 2, argb); };
    auto screen = ImageView::make(pictureOf(kRed));
    auto button = Button::make({ 1, 1, 2, 2 });
    button->setImage(pictureOf(kGreen));
    screen->addSubview(button);
    auto later = ImageView::make(pictureOf(kWhite)); // hidden inside: shown later, if ever
    later->setHidden(true);
    screen->addSubview(later);
    root->addSubview(screen);
    auto listed = [&] { return RenderTree::build(*root, clock->now())->picturesToPrepare(); };

    screen->setHidden(true);
    EXPECT_TRUE(listed().empty()) << "not asked for";
    screen->setPreparesPicturesWhileHidden(true);
    auto pictures = listed();
    ASSERT_EQ(pictures.size(), 2u) << "the screen's and the button's, back to front";
    EXPECT_EQ(pictures[0], screen->image());
    EXPECT_EQ(pictures[1], button->image(ControlState::Normal));

    screen->setHidden(false);
    screen->setAlpha(0);
    // Alpha 0 is treated like hidden, so the same two pictures are listed.
    EXPECT_EQ(listed().size(), 2u) << "transparent counts as hidden";
    screen->setAlpha(1);
    auto tree = RenderTree::build(*root, clock->now());
    EXPECT_TRUE(tree->picturesToPrepare().empty()) << "shown: drawn, not prepared";
    // Once shown, the pictures are drawn rather than listed, and the tree has three nodes.
    EXPECT_EQ(tree->nodes().size(), 3u);
}
