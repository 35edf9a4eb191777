// The candles: unseen and unlit when made, the holder flickering through two pictures and the flame
// through five while lit, and the toggle between the two.

#include "TableTestSupport.h"

#include "table/Light.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using tabletest::picture;

class LightTest : public tabletest::TableTest {
protected:
    std::shared_ptr<Light> candle = Light::make({ 200, 300 });

    void TearDown() override
    {
        candle.reset();
        TableTest::TearDown();
    }
    std::shared_ptr<ui::Image const> holderAt(double seconds) const
    {
        return candle->displayedImage(core::TimePoint(core::seconds(seconds)));
    }
    std::shared_ptr<ui::Image const> flameAt(double seconds) const
    {
        return candle->fire()->displayedImage(core::TimePoint(core::seconds(seconds)));
    }
};

TEST_F(LightTest, IsMadeUnseenAndUnlitWithBothPicturesCentredOnItsPoint)
{
    EXPECT_EQ(candle->alpha(), 0.0);
    EXPECT_FALSE(candle->isLit());
    EXPECT_TRUE(candle->fire()->isHidden());
    EXPECT_EQ(candle->image(), picture("ljusstake0.png"));
    EXPECT_EQ(candle->fire()->image(), picture("animation_ljus_vitt0000.png"));
    EXPECT_EQ(candle->center(), (ui::Point { 200, 300 }));
    EXPECT_EQ(candle->fire()->center(), (ui::Point { candle->bounds().midX(), candle->bounds().midY() }));
    EXPECT_EQ(candle->animationImages().size(), 2u);
    EXPECT_EQ(candle->imageAnimationDuration(), 200ms);
    EXPECT_EQ(candle->fire()->animationImages().size(), 5u);
    EXPECT_EQ(candle->fire()->imageAnimationDuration(), 400ms);
}

TEST_F(LightTest, ALitCandleFlickersThroughItsFramesWithoutEndAndTogglesBackOut)
{
    candle->toggleLight(); // never started: the first toggle lights it
    EXPECT_TRUE(candle->isLit());
    EXPECT_TRUE(candle->isAnimating());
    EXPECT_TRUE(candle->fire()->isAnimating());
    double const start = now();
    // The holder shows each of its two pictures for 0.1 s, the flame each of its five for 0.08 s,
    // cycle after cycle.
    for (double cycle : { 0.0, 0.4, 4.0 }) {
        EXPECT_EQ(holderAt(start + cycle + 0.05), picture("ljusstake0.png"));
        EXPECT_EQ(holderAt(start + cycle + 0.15), picture("ljusstake1.png"));
        for (int frame = 0; frame < 5; ++frame)
            EXPECT_EQ(flameAt(start + cycle + 0.08 * frame + 0.04), picture("animation_ljus_vitt000" + std::to_string(frame) + ".png"));
    }

    candle->toggleLight();
    EXPECT_FALSE(candle->isLit());
    EXPECT_FALSE(candle->isAnimating());
    EXPECT_FALSE(candle->fire()->isAnimating());
    EXPECT_EQ(holderAt(start + 0.15), picture("ljusstake0.png"));
    candle->toggleLight();
    EXPECT_TRUE(candle->isLit());
}

} // namespace
