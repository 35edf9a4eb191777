// The guests at a laid table: bites, sips, requests, and cookies taken from the serving plates.

#include "app/RoutingTestSupport.h"

#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/SpeachBubble.h"

#include "catalogue/GameAssetManager.h"

#include <gtest/gtest.h>

namespace {

// A table laid by drags with the overlay skipped: the guests are being served.
class ServingTest : public routingtest::RoutingTest {
protected:
    void SetUp() override
    {
        // A fatal failure while laying the table ends SetUp, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(startServing());
    }

    void eatLeftCookie()
    {
        auto cookie = mat(0)->cookie();
        ASSERT_NE(cookie, nullptr);
        // Five taps take a cookie down to crumbs, as the first test traces bite by bite; a tap
        // that reaches no point on the piece ends the helper.
        for (int i = 0; i < 5; ++i)
            ASSERT_NO_FATAL_FAILURE(tapPiece(*cookie));
    }

    // Counts the "sound" traces that contain part.
    std::size_t soundCount(std::string_view part) const { return traceTexts("sound", part).size(); }

    std::shared_ptr<Cup> leftCup() const { return mat(0)->cup(); }
};

TEST_F(ServingTest, FiveTouchesEatACookieDownToCrumbsOnThePlate)
{
    auto cookie = mat(0)->cookie();
    ASSERT_NE(cookie, nullptr);
    auto const design = cookie->assetIndex();
    auto& catalogue = GameAssetManager::sharedAssetManager();
    for (int bite = 1; bite <= 5; ++bite) {
        tapPiece(*cookie);
        EXPECT_EQ(cookie->currentAnimationStage(), bite);
        // The image for bite b of design d is at index d*6+b; for example, design 2 at bite 3 uses
        // image 15.
        EXPECT_EQ(cookie->image(), catalogue.animationImageFromAccessory(AccessoryTypeCookie, std::int32_t(design * 6 + bite)));
        EXPECT_FALSE(cookie->panningEnabled());
        EXPECT_EQ(soundCount("play left_eat"), std::size_t(bite));
        // The happy sound plays only on the fifth bite.
        EXPECT_EQ(soundCount("play left_happy"), bite == 5 ? 1u : 0u) << "bite " << bite;
    }
    EXPECT_EQ(cookie->superview(), mat(0)->plate()) << "the crumbs lie on the guest's plate";

    // A sixth touch takes no bite.
    tapPiece(*cookie);
    // The stage stays at 5 and no eating sound is added.
    EXPECT_EQ(cookie->currentAnimationStage(), 5);
    EXPECT_EQ(soundCount("play left_eat"), 5u);
}

TEST_F(ServingTest, TouchOnCrumbsAsksForACookieOfARandomServingPlate)
{
    // The request timer draws too; a fixed seed keeps its guests from asking in the middle of the taps.
    host.seedRandom(1);
    eatLeftCookie();
    auto cookie = mat(0)->cookie();
    // Start at plate 4 mod 3 = 1: the middle plate, whose design is the third cookie slot.
    quietTable();
    // The scripted draw is taken only after quietTable, so the request timer has just fired and
    // cannot use it up first.
    host.scriptRandom({ 4 });
    tapPiece(*cookie);
    auto const& bubble = mat(0)->speachBubble();
    ASSERT_FALSE(bubble->isHidden());
    EXPECT_EQ(bubble->askingType(), AccessoryTypeCookie);
    // The bubble shows the small image of the chosen plate's cookie design.
    EXPECT_EQ(bubble->content(), GameAssetManager::sharedAssetManager().imageForTypeAndMode("cookies.mini", std::int32_t(scene()->middlePlate()->assetIndex())));
    EXPECT_EQ(soundCount("play left_more"), 1u);

    // While a bubble shows, nobody asks again.
    tapPiece(*cookie);
    // The count stays at one.
    EXPECT_EQ(soundCount("play left_more"), 1u);
}

TEST_F(ServingTest, TouchOnCrumbsAsksForNothingWhenEveryServingPlateIsEmpty)
{
    eatLeftCookie();
    for (auto const& plate : { scene()->leftPlate(), scene()->middlePlate(), scene()->rightPlate() })
        for (auto const& child : std::vector(plate->subviews()))
            child->removeFromSuperview();
    tapPiece(*mat(0)->cookie());
    EXPECT_TRUE(mat(0)->speachBubble()->isHidden());
    EXPECT_EQ(soundCount("play left_more"), 0u);
}

struct SipCase {
    // The cup's level before the sip.
    double level;
    // The spill chance the scene should report after the sip.
    float spillProbability;
    // The level left after the sip.
    double levelAfter;
};

class Sip : public ServingTest, public testing::WithParamInterface<SipCase> {};

TEST_P(Sip, TakesAThirdAndAWellFilledCupRaisesTheSpillChance)
{
    auto cup = leftCup();
    ASSERT_NE(cup, nullptr);
    cup->setContentLevel(GetParam().level, false);
    quietTable();
    // No accident, should the spill rule draw (twice for a well-filled cup).
    host.scriptRandom(GetParam().level > 0.4 ? std::vector<std::uint32_t> { 999, 999 } : std::vector<std::uint32_t> { 999 });
    tapPiece(*cup);
    EXPECT_EQ(scene()->dynamicSpillProbability(), GetParam().spillProbability);
    // Each sip takes 0.34: 0.4 leaves 0.06, 0.5 leaves 0.16 and 1.0 leaves 0.66.
    EXPECT_NEAR(cup->contentLevel(), GetParam().levelAfter, 1e-9);
    EXPECT_EQ(soundCount("play left_drink"), 1u);
    EXPECT_TRUE(mat(0)->speachBubble()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Levels, Sip,
    testing::Values(SipCase { 0.4, 0.2f, 0.06 }, SipCase { 0.5, float(double(0.2f) + 0.05), 0.16 }, SipCase { 1.0, float(double(0.2f) + 0.05), 0.66 }));

TEST_F(ServingTest, TouchOnAnEmptyUprightCupAsksForADrinkWithoutASip)
{
    auto cup = leftCup();
    cup->setContentLevel(0, false);
    tapPiece(*cup);
    EXPECT_TRUE(mat(0)->isAskingForMore(AccessoryTypeCup));
    // No sip: no drink sound, the level stays at 0 and the spill chance stays at its base.
    EXPECT_EQ(soundCount("drink"), 0u);
    EXPECT_EQ(cup->contentLevel(), 0);
    EXPECT_EQ(scene()->dynamicSpillProbability(), 0.2f);
}

TEST_F(ServingTest, SipsFromTheRightAndTopCupsSoundFromTheirPlaces)
{
    quietTable();
    host.scriptRandom({ 999, 999, 0, 999, 999, 0 }); // no accident at either sip
    // Mat 1 is the right one and mat 2 the top one; each sip's sound names its own place.
    tapPiece(*mat(1)->cup());
    tapPiece(*mat(2)->cup());
    EXPECT_EQ(soundCount("play right_drink"), 1u);
    EXPECT_EQ(soundCount("play top_drink"), 1u);
    EXPECT_EQ(soundCount("play left_drink"), 0u);
}

TEST_F(ServingTest, ServingPlateCookieReplacesAnEatenCookieAndStaysPut)
{
    eatLeftCookie();
    auto crumbs = mat(0)->cookie();
    // Crumbs ask for a new cookie, so a bubble is showing before the drag.
    tapPiece(*crumbs); // the guest asks for another
    ASSERT_FALSE(mat(0)->speachBubble()->isHidden());

    auto fresh = scene()->leftPlate()->cookie1();
    ASSERT_NE(fresh, nullptr);
    dragPiece(*fresh, spotOnScreen(*mat(0), AccessoryTypeCookie));
    // Dropping the fresh cookie on the mat's cookie spot removes the crumbs and hides the bubble.
    EXPECT_EQ(crumbs->superview(), nullptr) << "the crumbs are cleared away";
    EXPECT_TRUE(mat(0)->speachBubble()->isHidden());
    EXPECT_EQ(mat(0)->cookie(), fresh);
    EXPECT_FALSE(fresh->panningEnabled()) << "a cookie laid while serving stays put";
    // After the quarter-second glide, the cookie belongs to the left mat.
    advanceSeconds(0.25);
    EXPECT_EQ(fresh->superview(), mat(0));
    EXPECT_EQ(fresh->currentPlaceMat(), PlaceMatDirectionLeft);
}

TEST_F(ServingTest, ServingPlateCookieDroppedOnNoMatSlidesBackOntoItsPlate)
{
    auto plate = scene()->rightPlate();
    auto cookie = plate->cookie2();
    ASSERT_NE(cookie, nullptr);
    auto const home = cookie->menuPosition();
    dragPiece(*cookie, pointOverNoMat(AccessoryTypeCookie));
    // While it slides back, the cookie sits on the scene's view.
    EXPECT_EQ(cookie->superview(), scene()->view());
    auto const mark = traceMark();
    advanceSeconds(0.25);
    EXPECT_EQ(cookie->superview(), plate);
    EXPECT_EQ(cookie->center(), home);
    // Exactly one place sound since the mark, when the cookie lands on its plate again.
    EXPECT_EQ(traceSince(mark, "sound", "play place_cookie").size(), 1u);
    EXPECT_TRUE(cookie->isUserInteractionEnabled());
}

TEST_F(ServingTest, CookieWhosePlateLeftTheSceneDuringItsSlideIsNotPutThere)
{
    auto plate = scene()->middlePlate();
    auto cookie = plate->cookie1();
    ASSERT_NE(cookie, nullptr);
    dragPiece(*cookie, pointOverNoMat(AccessoryTypeCookie));
    auto const mark = traceMark();
    // Removes the plate in the middle of the slide.
    plate->removeFromSuperview();
    advanceSeconds(0.25);
    // The cookie stays on the scene's view with no sound, but it takes touches again.
    EXPECT_EQ(cookie->superview(), scene()->view());
    EXPECT_TRUE(traceSince(mark, "sound", "place_cookie").empty());
    EXPECT_TRUE(cookie->isUserInteractionEnabled()) << "it takes touches again";
}

} // namespace
