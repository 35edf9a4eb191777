/*
 * Checks how Letterbox::fit places a fixed-size screen inside a widget, and how widget points map
 * to screen points and back. The cases show that the screen is scaled uniformly by the smaller of
 * the two width and height ratios and centred, so the spare space becomes equal bars on two sides.
 * They also cover hit-testing at the edges and an empty widget.
 */
#include "shell/Letterbox.h"

#include <gtest/gtest.h>

using shell::Letterbox;

TEST(Letterbox, FitsTheScreenCentredWithBarsOnTheSpareSides)
{
    struct Case {
        double widgetWidth, widgetHeight;
        double scale, offsetX, offsetY;
    } const cases[] = {
        { 768, 1024, 1, 0, 0 },       // exact
        { 384, 512, 0.5, 0, 0 },      // exact, smaller
        { 1000, 1024, 1, 116, 0 },    // wider: bars left and right
        { 768, 2048, 1, 0, 512 },     // taller: bars top and bottom
        { 1920, 1080, 1080.0 / 1024, (1920 - 768 * 1080.0 / 1024) / 2, 0 },
    };
    // For 1920 x 1080 the height ratio 1080/1024 is the smaller, so the screen is 810 wide and
    // offsetX is (1920 - 810) / 2 = 555.
    for (auto const& c : cases) {
        auto box = Letterbox::fit({ 768, 1024 }, c.widgetWidth, c.widgetHeight);
        EXPECT_DOUBLE_EQ(box.scale, c.scale) << c.widgetWidth << "x" << c.widgetHeight;
        EXPECT_DOUBLE_EQ(box.offsetX, c.offsetX) << c.widgetWidth << "x" << c.widgetHeight;
        EXPECT_DOUBLE_EQ(box.offsetY, c.offsetY) << c.widgetWidth << "x" << c.widgetHeight;
    }
}

TEST(Letterbox, MapsWidgetPointsToScreenPointsAndBack)
{
    auto box = Letterbox::fit({ 375, 667 }, 750, 2000); // scale 2, bars of (2000 - 1334) / 2 = 333 above and below
    EXPECT_EQ(box.toScreen(0, 333), (ui::Point { 0, 0 }));
    EXPECT_EQ(box.toScreen(750, 333 + 1334), (ui::Point { 375, 667 }));
    // The bar is subtracted and the result divided by the scale: (100 / 2, (433 - 333) / 2) gives
    // (50, 50).
    EXPECT_EQ(box.toScreen(100, 433), (ui::Point { 50, 50 }));
    EXPECT_EQ(box.toWidget({ 50, 50 }), (ui::Point { 100, 433 }));
    EXPECT_EQ(box.screenRectInWidget(), (ui::Rect { 0, 333, 750, 1334 }));
}

TEST(Letterbox, PointsInTheBarsAreOffTheScreen)
{
    auto box = Letterbox::fit({ 768, 1024 }, 1000, 1024);
    EXPECT_FALSE(box.containsWidgetPoint(50, 500));
    EXPECT_FALSE(box.containsWidgetPoint(950, 500));
    // The left bar is (1000 - 768) / 2 = 116 wide, so x = 116 is the first column on the screen.
    EXPECT_TRUE(box.containsWidgetPoint(116, 0));
    EXPECT_FALSE(box.containsWidgetPoint(116 + 768, 0)); // the far edge is outside
    // Points in a bar still map, to a negative x here: 50 - 116 = -66.
    EXPECT_LT(box.toScreen(50, 500).x, 0);
}

TEST(Letterbox, AnEmptyWidgetShowsNothingAndMapsNothing)
{
    auto box = Letterbox::fit({ 768, 1024 }, 0, 0);
    EXPECT_EQ(box.scale, 0);
    EXPECT_FALSE(box.containsWidgetPoint(0, 0));
    // With a scale of 0, any point maps to the origin.
    EXPECT_EQ(box.toScreen(10, 10), (ui::Point {}));
}
