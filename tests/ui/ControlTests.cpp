/*
 * Tests buttons, image views, labels and fonts by calling their touch handlers and measuring
 * methods directly rather than routing events through a window. The Controls fixture makes a plain
 * view flagged as a window, and touchAt binds a fresh touch at the current clock time to a target
 * view and that window. Each handler is then called with a null event, and the control actions
 * record what fired in the shared trace. Image animation times come from the loop clock that
 * advance moves, and label sizes come from real font measurement.
 */
#include "UiTestSupport.h"

#include "ui/Button.h"
#include "ui/Event.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/RenderTree.h"

using namespace ui;
using core::seconds;

namespace {

class Controls : public uitest::LoopTest {
protected:
    std::shared_ptr<View> window = View::make({ 0, 0, 768, 1024 });
    // Marking the root view as a window gives touchAt a window to bind each touch to.
    void SetUp() override { window->setIsWindow(true); }
    void TearDown() override
    {
        // The root view and its subviews are released before the base teardown runs.
        window.reset();
        LoopTest::TearDown();
    }
    std::shared_ptr<Touch> touchAt(Point p, std::shared_ptr<View> const& view)
    {
        // Every touch gets a new id from Touch::nextId, so the two touches in one test never share
        // an id.
        auto touch = std::make_shared<Touch>(Touch::nextId(), p, clock->now());
        touch->bind(view, window);
        return touch;
    }
};

} // namespace

// The button spans 100 to 190 on both axes, so (300, 300) is outside it and (150, 150) is inside.
// The second touch ends at (189.9, 10), where x is inside but y is far above, so it counts as up
// outside. The trace reads "down lit" both times, which shows the button is highlighted before its
// TouchDown action runs.
TEST_F(Controls, ButtonFiresTouchUpInsideOnlyWhenLiftedInside)
{
    auto button = Button::make({ 100, 100, 90, 90 });
    window->addSubview(button);
    button->addAction(ControlEvent::TouchUpInside, [&](Button&) { trace.add("up inside"); });
    button->addAction(ControlEvent::TouchUpOutside, [&](Button&) { trace.add("up outside"); });
    button->addAction(ControlEvent::TouchDown, [&](Button& b) { trace.add(b.isHighlighted() ? "down lit" : "down dark"); });

    auto touch = touchAt({ 120, 120 }, button);
    button->touchesBegan({ touch }, nullptr);
    touch->moveTo({ 300, 300 });
    button->touchesMoved({ touch }, nullptr);
    EXPECT_FALSE(button->isHighlighted());
    touch->moveTo({ 150, 150 });
    button->touchesMoved({ touch }, nullptr);
    EXPECT_TRUE(button->isHighlighted());
    button->touchesEnded({ touch }, nullptr);
    EXPECT_FALSE(button->isHighlighted());

    auto second = touchAt({ 120, 120 }, button);
    button->touchesBegan({ second }, nullptr);
    second->moveTo({ 189.9, 10 });
    button->touchesEnded({ second }, nullptr);
    EXPECT_EQ(trace.take(), "down lit, up inside, down lit, up outside");

    // A disabled button fires none of its actions, so the trace stays empty.
    button->setEnabled(false);
    button->touchesBegan({ touchAt({ 120, 120 }, button) }, nullptr);
    EXPECT_EQ(trace.take(), "");
}

// The first action removes the second action and takes the button out of its window while the
// actions are still running. The trace shows "first" only, so a removed action is skipped even
// mid-dispatch. Once the window lets go, nothing else holds the button and it is freed.
TEST_F(Controls, ButtonActionMayRemoveTheButtonAndItsActions)
{
    auto button = Button::make({ 0, 0, 50, 50 });
    window->addSubview(button);
    std::weak_ptr<Button> weak = button;
    std::uint64_t second = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Button& b) {
        trace.add("first");
        b.removeAction(second);
        b.removeFromSuperview();
    });
    second = button->addAction(ControlEvent::TouchUpInside, [&](Button&) { trace.add("second"); });
    auto touch = touchAt({ 10, 10 }, button);
    button->touchesBegan({ touch }, nullptr);
    button.reset(); // only the window holds it now
    weak.lock()->touchesEnded({ touch }, nullptr);
    EXPECT_EQ(trace.take(), "first");
    EXPECT_TRUE(weak.expired());
}

// currentImage follows the highlighted state. sizeToFit takes the 2 by 2 size of that image. A
// button with no image set reports none.
TEST_F(Controls, ButtonShowsThePictureOfItsState)
{
    auto normal = Image::filled(2, 2, 0xffff0000);
    auto lit = Image::filled(2, 2, 0xff00ff00);
    auto button = Button::make();
    button->setImage(normal);
    button->setImage(lit, ControlState::Highlighted);
    EXPECT_EQ(button->currentImage(), normal);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentImage(), lit);
    button->sizeToFit();
    EXPECT_EQ(button->bounds().size, (Size { 2, 2 }));
    auto invisible = Button::make({ 0, 0, 90, 90 });
    EXPECT_FALSE(invisible->currentImage());
}

TEST_F(Controls, AButtonWithoutAHighlightedPictureShowsItsOwnDarkenedWhilePressed)
{
    // The last argument gives this 4 by 4 image a scale of 2, and the pressed copy keeps that
    // scale.
    auto normal = Image::filled(4, 4, 0xffc08040, 2);
    auto button = Button::make({ 0, 0, 2, 2 });
    button->setImage(normal);
    auto shown = [&] {
        RenderNode node;
        button->fillRenderNode(node, { clock->now() });
        return node.image;
    };
    EXPECT_EQ(shown(), normal);
    button->setHighlighted(true);
    auto pressed = shown();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->scale(), 2);
    // The test reads the top byte as opacity and the three lower bytes as colours, and compares
    // each against the 0xc0, 0x80 and 0x40 it was filled with.
    std::uint32_t p = pressed->pixelAt(1, 1);
    EXPECT_EQ(p >> 24, 0xffu); // as opaque as before, every colour darker
    EXPECT_LT((p >> 16) & 0xff, 0xc0u);
    EXPECT_LT((p >> 8) & 0xff, 0x80u);
    EXPECT_LT(p & 0xff, 0x40u);
    // A second render returns the same darkened object, so it is made once and reused.
    // currentImage still reports the normal picture, so the darkening lives only in the render
    // node.
    EXPECT_EQ(shown(), pressed); // made once
    EXPECT_EQ(button->currentImage(), normal);
    button->setHighlighted(false);
    EXPECT_EQ(shown(), normal);

    // A picture of its own for the pressed state shows as it is.
    auto lit = Image::filled(4, 4, 0xffffffff, 2);
    button->setImage(lit, ControlState::Highlighted);
    button->setHighlighted(true);
    EXPECT_EQ(shown(), lit);
}

TEST_F(Controls, UnhandledTouchesGoToTheSuperview)
{
    // Catcher is the only view here that overrides touchesBegan. The plain child does not handle
    // the touch, so it reaches Catcher with a set of one.
    struct Catcher : View {
        uitest::Trace* trace = nullptr;
        void touchesBegan(TouchSet const& touches, Event const*) override { trace->add("caught " + std::to_string(touches.size())); }
    };
    auto catcher = std::make_shared<Catcher>();
    catcher->trace = &trace;
    auto plain = View::make({ 0, 0, 10, 10 });
    catcher->addSubview(plain);
    plain->touchesBegan({ touchAt({ 1, 1 }, plain) }, nullptr);
    EXPECT_EQ(trace.take(), "caught 1");
}

TEST_F(Controls, ImageViewFramesPlayWithoutRestarting)
{
    std::vector<std::shared_ptr<Image const>> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(Image::filled(1, 1, 0xff000000u | std::uint32_t(i)));
    auto still = Image::filled(3, 2, 0xffffffff);
    auto view = ImageView::make(still);
    // The view takes the still image's 3 by 2 size as its frame, and it starts with user
    // interaction off.
    EXPECT_EQ(view->frame().size, (Size { 3, 2 }));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // Four frames over 0.4 s give 0.1 s a frame. At 0.25 s the index is 2. At 0.45 s the second
    // run is 0.05 s in, so frame 0 shows. At 0.85 s both runs are over, so the still image
    // returns.
    view->setAnimationImages(frames);
    view->setImageAnimationDuration(seconds(0.4));
    view->setImageAnimationRepeatCount(2);
    view->startAnimating();
    auto shown = [&] { return view->displayedImage(clock->now()); };
    EXPECT_EQ(shown(), frames[0]);
    advance(0.25);
    EXPECT_EQ(shown(), frames[2]);
    view->startAnimating(); // running: not restarted
    EXPECT_EQ(shown(), frames[2]);
    advance(0.2);
    EXPECT_EQ(shown(), frames[0]) << "second run";
    EXPECT_TRUE(view->isAnimating());
    advance(0.4);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(shown(), still);
    view->startAnimating(); // ended: starts anew
    EXPECT_EQ(shown(), frames[0]);
    view->stopAnimating();
    EXPECT_EQ(shown(), still);

    // An empty duration gives 1/30 s a frame, so one cycle of four frames lasts 4/30 s. After 10
    // s, or 300 frames, that is exactly 75 cycles, and the extra 1/30 s lands on frame 1. A repeat
    // count of 0 never stops.
    view->setImageAnimationDuration({}); // 1/30 s a frame
    view->setImageAnimationRepeatCount(0);
    view->startAnimating();
    advance(10.0 + 1.0 / 30 + 0.001);
    EXPECT_EQ(shown(), frames[1]) << "endless";
    view->stopAnimating();
}

TEST_F(Controls, LabelMeasuresLeadingAndTrailingSpaces)
{
    auto label = Label::make();
    label->setFont(Font { "DejaVu Sans", 20 });
    // Each measurement replaces the label text, then asks for the size within a 1000 by 1000 box.
    auto measure = [&](std::string text) {
        label->setText(std::move(text));
        return label->sizeThatFits({ 1000, 1000 });
    };
    Size bare = measure("Tea");
    Size trailing = measure("Tea   ");
    Size leading = measure("   Tea");
    EXPECT_GT(bare.width, 0);
    // Three trailing spaces at 20 pt add more than 10 points of width. A space counts the same
    // whether it leads or trails.
    EXPECT_GT(trailing.width, bare.width + 10);
    EXPECT_EQ(trailing, leading);
    EXPECT_GT(measure(" ").width, 0);
    // An empty text measures as a zero size, while a single space does not.
    EXPECT_EQ(measure(""), (Size {}));
    label->setFont(Font { "DejaVu Sans", 40 });
    EXPECT_GT(measure("Tea").height, bare.height * 1.8);

    // With a line count of 0 the text wraps inside the 120 point width. Ten words then take more
    // than four single lines of height.
    label->setNumberOfLines(0);
    label->setText("one two three four five six seven eight nine ten");
    Size wrapped = label->sizeThatFits({ 120, 1000 });
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, bare.height * 4);
}

TEST_F(Controls, RegisteredFontFilesAndAliasesReachLabels)
{
    // registerFontFile returns the family name read from the file, and it returns nothing when the
    // file cannot be loaded.
    auto family = Font::registerFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_TRUE(family);
    EXPECT_EQ(*family, "DejaVu Sans");
    EXPECT_FALSE(Font::registerFontFile("/nonexistent/font.otf"));

    // The alias maps a made-up family name to DejaVu Sans with the Bold style, so a label in the
    // alias measures the same as the bold font.
    Font::setFamilyAlias("Rounded-Black", "DejaVu Sans", "Bold");
    auto label = Label::make();
    label->setText("Wide words");
    label->setFont(Font { "Rounded-Black", 30 });
    Size aliased = label->sizeThatFits({});
    label->setFont(Font { "DejaVu Sans", 30, true });
    Size bold = label->sizeThatFits({});
    label->setFont(Font { "DejaVu Sans", 30 });
    Size regular = label->sizeThatFits({});
    EXPECT_EQ(aliased, bold);
    EXPECT_GT(bold.width, regular.width);
}

TEST_F(Controls, AFontFileRegisteredUnderANameDrawsUnderThatNameAndAMissingNameFallsBackToTheSystemFont)
{
    // Registered under its own name, the file draws through the family and style read from it, as
    // pangoDescription shows. The label then measures the same as DejaVu Serif bold.
    ASSERT_TRUE(Font::registerFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "Kit-Heavy"));
    EXPECT_TRUE(Font::isRegistered("Kit-Heavy"));
    EXPECT_EQ(Font::named("Kit-Heavy", 30), (Font { "Kit-Heavy", 30 }));
    EXPECT_EQ((Font { "Kit-Heavy", 30 }).pangoDescription(), "DejaVu Serif, Bold");

    auto label = Label::make();
    label->setText("Wide words");
    label->setFont(Font::named("Kit-Heavy", 30));
    Size named = label->sizeThatFits({});
    label->setFont(Font { "DejaVu Serif", 30, true });
    EXPECT_EQ(named, label->sizeThatFits({}));

    ASSERT_FALSE(Font::registerFontFile("/nonexistent/font.otf", "Kit-Missing"));
    EXPECT_FALSE(Font::isRegistered("Kit-Missing"));
    // A name whose file failed to register is never recorded, so Font::named falls back to the
    // system font at the same size.
    EXPECT_EQ(Font::named("Kit-Missing", 30), Font::systemFont(30));
}
