// The scenery of a served table in the real scene: tissues pulled from the dispenser wipe each
// guest's spilled cup upright, wherever its turned spill lies; the radio switches channels and the
// candles go out and light again under the child's finger.

#include "app/RoutingTestSupport.h"

#include "table/Cup.h"
#include "table/Light.h"
#include "table/PlaceMat.h"
#include "table/Radio.h"
#include "table/Tissue.h"
#include "table/TissueDispenser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

class SceneryServingTest : public routingtest::RoutingTest {
protected:
    void SetUp() override
    {
        launchAndSettle(6);
        ASSERT_NO_FATAL_FAILURE(layWholeTable());
        advanceSeconds(1.1); // the serving plates, pots, dispenser and radio come in
        ASSERT_EQ(scene()->currentGameStateValue(), GameStateServing);
    }

    ui::Point dispenserPoint() const
    {
        auto const& dispenser = *scene()->dispenser();
        auto const b = dispenser.bounds();
        return dispenser.convertPointToView({ b.midX(), b.midY() }, nullptr);
    }
    // A screen point where a finger reaches the cup's spill (plates and cookies on the mat may cover
    // part of it), nearest the spill's middle.
    std::optional<ui::Point> spillPoint(Cup const& cup) const
    {
        auto const b = cup.spill()->bounds();
        std::optional<ui::Point> best;
        double bestDistance = 0;
        for (double fy = 0.1; fy < 1; fy += 0.1) {
            for (double fx = 0.1; fx < 1; fx += 0.1) {
                auto const at = cup.spill()->convertPointToView({ b.minX() + b.width() * fx, b.minY() + b.height() * fy }, nullptr);
                if (window()->hitTest(at, nullptr) != cup.spill())
                    continue;
                double const distance = std::hypot(fx - 0.5, fy - 0.5);
                if (!best || distance < bestDistance) {
                    best = at;
                    bestDistance = distance;
                }
            }
        }
        return best;
    }
    std::size_t tissuesInScene() const
    {
        std::size_t count = 0;
        for (auto const& child : scene()->view()->subviews())
            count += std::dynamic_pointer_cast<Tissue>(child) != nullptr;
        return count;
    }
};

TEST_F(SceneryServingTest, TissuesFromTheDispenserWipeEachSpilledCupUprightInFiveStrokes)
{
    for (int place = 0; place < 3; ++place) {
        SCOPED_TRACE("mat " + std::to_string(place));
        auto const cup = mat(place)->cup();
        ASSERT_NE(cup, nullptr);
        cup->setAnimation(CupAnimationTippedOver);
        auto const reachable = spillPoint(*cup);
        ASSERT_TRUE(reachable) << "no finger reaches the spill";
        auto const spill = *reachable;
        auto const off = pointOverNoMat(AccessoryTypeCup);

        // One tissue, rubbed on and off the spill five times.
        drag(dispenserPoint(), off, 10, 1, false);
        EXPECT_EQ(tissuesInScene(), 1u);
        for (int stroke = 1; stroke <= 5; ++stroke) {
            touchMove(spill);
            stepFrames(1);
            if (stroke < 5) {
                EXPECT_EQ(cup->swipeCount(), stroke);
                touchMove(off);
                stepFrames(1);
            }
        }
        EXPECT_EQ(cup->animation(), CupAnimationUpright);
        touchUp(spill);
        advanceSeconds(0.3);
        EXPECT_EQ(tissuesInScene(), 0u);
    }
    auto const wipes = traceTexts("sound", "play wipe_");
    EXPECT_EQ(wipes.size(), 15u);
}

TEST_F(SceneryServingTest, TheRadioSwitchesChannelsAndTheCandlesGoOutAndLightUnderAFinger)
{
    auto const radio = scene()->radio();
    ASSERT_NE(radio, nullptr);
    auto const start = radio->channel();
    ASSERT_TRUE(start == 1 || start == 2);
    auto const b = radio->bounds();
    auto const onRadio = radio->convertPointToView({ b.midX(), b.midY() }, nullptr);
    tap(onRadio);
    advanceSeconds(0.6);
    EXPECT_EQ(radio->channel(), (start + 1) % 3);
    tap(onRadio);
    advanceSeconds(0.6);
    EXPECT_EQ(radio->channel(), (start + 2) % 3);
    EXPECT_EQ(traceTexts("sound", "play radio_switch").size(), 2u);

    for (auto const& light : scene()->lights()) {
        ASSERT_NE(light, nullptr);
        ASSERT_TRUE(light->isLit());
        auto const at = light->superview()->convertPointToView(light->center(), nullptr);
        tap(at);
        EXPECT_FALSE(light->isLit());
        tap(at);
        EXPECT_TRUE(light->isLit());
    }
}

} // namespace
