// The laid table as a child sees it, on the tablet and on a phone (375 x 667 points): every guest's
// request bubble next to that guest with its picture inside it and wholly on the screen, a cloth
// over the whole table, the radio out of sight until serving, the serving pieces in their places,
// and nothing of the table left once the bowl has come and gone.

#include "app/RoutingTestSupport.h"

#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/DishBowl.h"
#include "table/Light.h"
#include "table/Pot.h"
#include "table/Radio.h"
#include "table/SpeachBubble.h"
#include "table/TableClothView.h"
#include "table/TissueDispenser.h"

#include <gtest/gtest.h>

namespace {

bool contains(ui::Rect const& outer, ui::Rect const& inner)
{
    constexpr double slack = 1e-6;
    return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack && inner.maxX() <= outer.maxX() + slack
        && inner.maxY() <= outer.maxY() + slack;
}

bool isPhone(core::ScreenSize screen) { return screen.width < 768; }

class TableLook : public routingtest::RoutingTest, public testing::WithParamInterface<core::ScreenSize> {
protected:
    void SetUp() override
    {
        host.seedRandom(1);
        ASSERT_NO_FATAL_FAILURE(startServing(GetParam()));
        quietTable();
    }
    ui::Rect onScreen(ui::View const& view) const { return view.convertRectToView(view.bounds(), scene()->view().get()); }
    ui::Rect screen() const { return scene()->view()->bounds(); }
    ui::Point middleOfScreen() const { return { screen().midX(), screen().midY() }; }
    // Whether any of the view shows on the screen.
    bool shows(ui::View const& view) const
    {
        return !view.isHidden() && view.alpha() > 0.01 && view.superview() && onScreen(view).intersects(screen());
    }
};

std::string nameOf(testing::TestParamInfo<core::ScreenSize> const& info)
{
    return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
}

} // namespace

TEST_P(TableLook, EveryRequestBubbleStandsBesideItsGuestWithItsPictureInsideAndOnTheScreen)
{
    enum class Request { Cookie, Drink, Tissue };
    auto const s = scene();
    for (int index = 0; index < 3; ++index) {
        auto const guest = mat(index);
        auto const cup = guest->cup();
        ASSERT_TRUE(cup && guest->plate());
        for (auto const request : { Request::Cookie, Request::Drink, Request::Tissue }) {
            SCOPED_TRACE(testing::Message() << "mat " << index << ", request " << int(request));
            auto const cookie = guest->cookie();
            switch (request) {
            case Request::Cookie:
                guest->setCookie({}); // eaten up: the guest would like another
                guest->showSpeachBubbleForCookie(s->leftPlate()->assetIndex(), s->view());
                guest->setCookie(cookie);
                break;
            case Request::Drink:
                cup->setContentLevel(0, false);
                guest->showSpeachBubbleForPotInView(s->view());
                break;
            case Request::Tissue:
                cup->setAnimation(CupAnimationTippedOver);
                guest->showSpeachBubbleForTissueDispenserInView(s->view());
                break;
            }
            auto const bubble = guest->speachBubble();
            ASSERT_TRUE(guest->isAskingForMoreOfAnything());
            auto const frame = onScreen(*bubble);
            EXPECT_TRUE(contains(screen(), frame)) << "the bubble leaves the screen";
            ASSERT_TRUE(bubble->content());
            EXPECT_TRUE(contains(bubble->bounds(), bubble->contentView()->frame())) << "the picture sticks out of its bubble";
            EXPECT_TRUE(frame.intersects(onScreen(*guest))) << "the bubble is far from its guest";

            bubble->setHidden(true);
            if (request == Request::Tissue)
                cup->setAnimation(CupAnimationUpright);
        }
    }
}

TEST_P(TableLook, TheClothCoversTheTableAndTheServingPiecesLieOnItOffTheMats)
{
    auto const s = scene();
    // The table's picture fills the scene's view, on every screen: so must the cloth.
    EXPECT_TRUE(contains(onScreen(*s->tableCloth()), screen()));
    EXPECT_TRUE(contains(screen(), onScreen(*s->radio()))) << "the radio plays on the table";
    std::vector<ui::Rect> mats;
    for (int i = 0; i < 3; ++i)
        mats.push_back(onScreen(*mat(i)->subviews().front())); // the mat's own picture, under the outlines
    std::vector<std::shared_ptr<ui::View>> pieces { s->teaPot(), s->lemonadePot(), s->dispenser() };
    for (auto const& plate : { s->leftPlate(), s->middlePlate(), s->rightPlate() }) {
        pieces.push_back(plate);
        ui::Point middle;
        for (auto const& cookie : { plate->cookie1(), plate->cookie2(), plate->cookie3() }) {
            ASSERT_TRUE(cookie);
            EXPECT_TRUE(contains(plate->bounds(), cookie->frame())) << "a cookie over its serving plate's rim";
            middle = middle + cookie->center() * (1.0 / 3);
        }
        if (isPhone(GetParam())) {
            EXPECT_NEAR(middle.x, plate->bounds().midX(), 0.5) << "the cookies lie evenly on their plate";
            EXPECT_NEAR(middle.y, plate->bounds().midY(), 0.5) << "the cookies lie evenly on their plate";
        }
    }
    for (auto const& piece : pieces) {
        SCOPED_TRACE(piece->className());
        EXPECT_TRUE(contains(screen(), onScreen(*piece)));
        if (!isPhone(GetParam()))
            continue; // the tablet keeps its own numbers, under which a pot touches a mat's corner
        for (auto const& mat : mats)
            EXPECT_FALSE(onScreen(*piece).intersects(mat)) << "over a mat";
    }
    if (isPhone(GetParam())) {
        // The serving plates keep the tablet's gap to the bottom edge, scaled: the table's bottom is
        // used rather than left bare.
        EXPECT_NEAR(onScreen(*s->leftPlate()).maxY(), screen().maxY() - 10 * GetParam().width / 768, 1e-6);
    }
}

TEST_P(TableLook, WhenTheBowlComesEveryPieceOfTheTableLeavesEvenAPotInAFinger)
{
    auto const s = scene();
    auto const pot = s->teaPot();
    auto const from = touchPoint(*pot);
    ASSERT_TRUE(from);
    drag(*from, middleOfScreen(), 10, 2, false);
    ASSERT_TRUE(pot->tracking());
    auto const held = pot->center();
    s->dishBowl()->setHidden(false, true);
    for (int i = 0; i < 45; ++i) { // the finger keeps dragging while the bowl comes
        touchMove(middleOfScreen() + ui::Point { i * 1.0, i * 2.0 }, 2);
        advanceSeconds(0.1);
    }
    ASSERT_EQ(s->currentGameStateValue(), GameStateWashing);
    EXPECT_NE(pot->center(), held);
    std::vector<std::shared_ptr<ui::View>> gone { s->teaPot(), s->lemonadePot(), s->dispenser(), s->radio(), s->leftPlate(), s->middlePlate(),
        s->rightPlate() };
    for (auto const& light : s->lights())
        gone.push_back(light);
    for (auto const& piece : gone)
        EXPECT_FALSE(shows(*piece)) << piece->className() << " is still on the table";
    // Let go, the pot stays away and is not washed; the pieces under where it was are free.
    touchUp(middleOfScreen(), 2);
    advanceSeconds(1);
    EXPECT_FALSE(shows(*pot));
    EXPECT_EQ(std::count(s->piecesOnTable().begin(), s->piecesOnTable().end(), pot), 0);
    EXPECT_NE(pot->superview(), s->dishBowl());
}

INSTANTIATE_TEST_SUITE_P(Screens, TableLook, testing::Values(core::ScreenSize { 768, 1024 }, core::ScreenSize { 375, 667 }), nameOf);
