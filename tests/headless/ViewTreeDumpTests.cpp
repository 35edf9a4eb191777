/*
 * Tests ViewTreeDump. It writes one line per view, indented two spaces per level, giving the
 * class, frame and alpha, then hidden, tag, image or text only when they apply, with every number
 * passed through number().
 */
#include "headless/ViewTreeDump.h"

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

#include <gtest/gtest.h>

using headless::ViewTreeDump;

TEST(ViewTreeDump, WritesOneIndentedLinePerViewWithItsModelValues)
{
    auto root = ui::View::make({ 0, 0, 100, 200 });
    auto panel = ui::View::make({ 10.5, 20, 30, 40 });
    panel->setAlpha(0.25);
    panel->setHidden(true);
    panel->setTag(3);
    root->addSubview(panel);
    // A 20x10 pixel image at scale 2 is 10x5 points, and the image view takes that as its frame.
    auto picture = ui::ImageView::make(ui::Image::filled(20, 10, 0xffff0000, 2));
    panel->addSubview(picture);
    auto label = ui::Label::make({ 0, 50, 80, 20 });
    label->setText("Hi");
    root->addSubview(label);

    EXPECT_EQ(ViewTreeDump::dump(*root), "View frame=(0,0,100,200) alpha=1\n"
                                         "  View frame=(10.5,20,30,40) alpha=0.25 hidden tag=3\n"
                                         "    ImageView frame=(0,0,10,5) alpha=1 image=10x5@2x\n"
                                         "  Label frame=(0,50,80,20) alpha=1 text=\"Hi\"\n");
}

TEST(ViewTreeDump, WritesNumbersShortestToThreeDecimals)
{
    EXPECT_EQ(ViewTreeDump::number(0), "0");
    // -0.0001 rounds to zero and loses its sign. Trailing zeros are dropped, as 1024 and -12.5
    // show.
    EXPECT_EQ(ViewTreeDump::number(-0.0001), "0");
    EXPECT_EQ(ViewTreeDump::number(1.0 / 3), "0.333");
    EXPECT_EQ(ViewTreeDump::number(-12.5), "-12.5");
    EXPECT_EQ(ViewTreeDump::number(1024), "1024");
}
