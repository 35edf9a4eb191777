// The cup: its liquid level per design, its drinks, tipping over beside its guest with the spill and
// the sounds, five wipes that stand it up, the steam and puff, the first cup of the process and its
// touches in the tray.

#include "TableTestSupport.h"

#include "table/AccessoryMenu.h"
#include "table/Cup.h"
#include "table/PlaceMat.h"
#include "table/SpeachBubble.h"

#include "core/Context.h"
#include "core/ManualRunLoopDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using tabletest::picture;
using ui::Point;
using ui::Rect;

// A delegate that also says which stage the party is in.
class StageDelegate : public tabletest::RecorderDelegate {
public:
    using RecorderDelegate::RecorderDelegate;
    // Empty by default, which the cup treats as being in no stage, unlike GameStateWashing.
    std::optional<GameState> state;
    std::optional<GameState> currentGameState() const override { return state; }
};

class CupTest : public tabletest::TableTest {
protected:
    std::shared_ptr<StageDelegate> delegate = std::make_shared<StageDelegate>(trace);
    // A plain view, not a window, so these tests drive cups by calls and never by touches.
    std::shared_ptr<ui::View> scene = ui::View::make({ 0, 0, 768, 1024 });

    void SetUp() override
    {
        TableTest::SetUp();
        // The first cup of the process plays its animations unseen; use it up here.
        if (!Cup::firstCupMade())
            Cup::make();
    }
    void TearDown() override
    {
        scene.reset();
        TableTest::TearDown();
    }

    std::shared_ptr<Cup> cup(std::int64_t design = 0, LiquidType drink = LiquidTypeTea)
    {
        auto item = Cup::make();
        item->setType(AccessoryTypeCup);
        item->setAssetIndex(design);
        item->setLiquidType(drink);
        item->setDelegate(delegate);
        // Every cup starts at (300, 300) in the scene. cupOnMat moves it afterwards.
        item->setCenter({ 300, 300 });
        scene->addSubview(item);
        return item;
    }
    std::shared_ptr<PlaceMat> mat(PlaceMatDirection direction)
    {
        auto placeMat = PlaceMat::make({ 100, 200, 380, 380 });
        placeMat->setDirection(direction);
        scene->addSubview(placeMat);
        return placeMat;
    }
    // A cup of `design` with `drink`, lying on the mat of `direction`.
    std::shared_ptr<Cup> cupOnMat(PlaceMatDirection direction, std::int64_t design = 0, LiquidType drink = LiquidTypeTea)
    {
        auto item = cup(design, drink);
        auto placeMat = mat(direction);
        placeMat->addSubview(item);
        // A cup on a mat needs both the mat as its superview and its own record of the direction.
        // After the move, its centre is set in the mat's coordinates.
        item->setCurrentPlaceMat(direction);
        item->setCenter({ 150, 150 });
        return item;
    }
};

void expectNear(Point actual, Point expected)
{
    // Each coordinate is checked on its own, with a tolerance of 1e-9.
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST_F(CupTest, TheLiquidShrinksAndSinksWithTheLevelByEachDesignsGeometry)
{
    struct Case {
        std::int64_t design;
        double level;
        double sx, sy;
        double dx, dy; // from the cup's centre
        double alpha;
    } const cases[] = {
        { 0, 1.0, 0.85, 0.85, 0, 0, 1 },
        { 0, 0.5, 0.85 * 0.85, 0.85 * 0.85, 0, 50 * 0.15, 1 },
        { 1, 0.5, 0.9, 0.9, 3, 50 * 0.1 + 5, 1 },
        { 2, 0.0, 0.7, 0.7, 4, 50 * 0.3 + 3, 0 },
        { 2, 0.1, 0.73, 0.73, 3.6, 50 * 0.27 + 3, 0.5 },
        { 3, 1.0, 1.05, 1.0, 1, 3, 1 },
        { 3, 0.2, 1.05 * 0.8, 0.8, 1, 50 * 0.2 + 3, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.design) + " at " + std::to_string(c.level));
        auto item = cup(c.design);
        item->setContentLevel(c.level, false);
        auto const& liquid = item->liquidImageView();
        auto const t = liquid->transform();
        EXPECT_NEAR(t.a, c.sx, 1e-9);
        EXPECT_NEAR(t.d, c.sy, 1e-9);
        // The liquid is only scaled, never rotated or sheared.
        EXPECT_EQ(t.b, 0);
        EXPECT_EQ(t.c, 0);
        auto const centre = item->bounds().center();
        expectNear(liquid->center(), { centre.x + c.dx, centre.y + c.dy });
        EXPECT_NEAR(liquid->alpha(), c.alpha, 1e-9);
    }
}

TEST_F(CupTest, TheLevelIsClampedAndADesignChangePlacesTheLiquidAgain)
{
    auto item = cup(0);
    // The level is clamped to the range 0 to 1.
    item->setContentLevel(1.3);
    EXPECT_EQ(item->contentLevel(), 1.0);
    item->setContentLevel(-0.2);
    EXPECT_EQ(item->contentLevel(), 0.0);
    EXPECT_TRUE(item->isEmpty());
    // The emptiness threshold lies between 0.0009 and 0.001.
    item->setContentLevel(0.001);
    EXPECT_FALSE(item->isEmpty());
    item->setContentLevel(0.0009);
    EXPECT_TRUE(item->isEmpty());

    item->setContentLevel(1.0, false);
    // Changing the design refits the liquid at once, and design 3's scale is not uniform (1.05
    // wide, 1.0 high).
    item->setAssetIndex(3); // a new design at once takes its own geometry
    EXPECT_NEAR(item->liquidImageView()->transform().a, 1.05, 1e-9);
    EXPECT_NEAR(item->liquidImageView()->transform().d, 1.0, 1e-9);
}

TEST_F(CupTest, ANewDrinkShowsItsPictureOfTheCupsDesign)
{
    auto item = cup(2);
    item->setLiquidType(LiquidTypeLemonade);
    EXPECT_EQ(item->liquidImageView()->image(), picture("lemonade_2.png"));
    item->setLiquidType(LiquidTypeTea);
    EXPECT_EQ(item->liquidImageView()->image(), picture("tea_2.png"));
    // With the picture cleared, setting the same drink again leaves it cleared, which shows that
    // no new picture was loaded.
    item->liquidImageView()->setImage(nullptr);
    item->setLiquidType(LiquidTypeTea); // the same drink changes nothing
    EXPECT_EQ(item->liquidImageView()->image(), nullptr);
}

TEST_F(CupTest, OutsideWashingLiquidAndFrontShowOnlyInTableMode)
{
    auto item = cup();
    item->setMode(AccessoryModeLifted);
    EXPECT_TRUE(item->liquidImageView()->isHidden());
    EXPECT_TRUE(item->frontImageView()->isHidden());
    item->setMode(AccessoryModeTable);
    EXPECT_FALSE(item->liquidImageView()->isHidden());
    EXPECT_FALSE(item->frontImageView()->isHidden());

    // During washing, a lifted cup keeps its liquid and front showing.
    delegate->state = GameStateWashing;
    item->setMode(AccessoryModeLifted);
    EXPECT_EQ(item->mode(), AccessoryModeLifted);
    EXPECT_FALSE(item->liquidImageView()->isHidden());
    EXPECT_FALSE(item->frontImageView()->isHidden());
}

TEST_F(CupTest, TippingOverSpillsBesideTheCupTurnsItToItsGuestAndPlaysTheSounds)
{
    struct Case {
        PlaceMatDirection place;
        std::int64_t design;
        LiquidType drink;
        double dx, dy;
        double angle;
        char const* sounds;
    } const cases[] = {
        { PlaceMatDirectionRight, 0, LiquidTypeTea, -83, 86, 3 * std::numbers::pi / 4, "play spillCup.wav, play rightSpot_spill.wav" },
        { PlaceMatDirectionTop, 3, LiquidTypeLemonade, -88, 80, std::numbers::pi / 2, "play spillCup.wav, play topSpot_spill.wav" },
        { PlaceMatDirectionLeft, 2, LiquidTypeTea, -88, 86, 0, "play spillCup.wav, play leftSpot_spill.wav" },
        { PlaceMatDirectionLeft, 2, LiquidTypeLemonade, -88, 86, 0, "play spillCup.wav, play leftSpot_spill.wav" },
        { PlaceMatDirectionRight, 1, LiquidTypeLemonade, -78, 83, 3 * std::numbers::pi / 4, "play spillCup.wav, play rightSpot_spill.wav" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.place) + " design " + std::to_string(c.design));
        auto item = cupOnMat(c.place, c.design, c.drink);
        tabletest::takeSounds();
        item->setAnimation(CupAnimationTippedOver);

        EXPECT_EQ(item->animation(), CupAnimationTippedOver);
        EXPECT_EQ(item->image(), picture("cup_tipped_" + std::to_string(c.design) + ".png"));
        EXPECT_EQ(item->bounds().size, picture("cup_tipped_" + std::to_string(c.design) + ".png")->size());
        EXPECT_FALSE(item->panningEnabled());
        EXPECT_TRUE(item->liquidImageView()->isHidden());
        EXPECT_TRUE(item->frontImageView()->isHidden());
        EXPECT_FALSE(item->spill()->isHidden());
        EXPECT_EQ(item->spill()->alpha(), 1.0);
        // The spill is the cup's bounds shifted. For design 0, for example, it moves 83 left and
        // 86 down.
        EXPECT_EQ(item->spill()->frame(), item->bounds().offsetBy(c.dx, c.dy));
        EXPECT_EQ(item->contentLevel(), 0.0);
        EXPECT_FALSE(item->shouldHideBubble());
        auto const t = item->transform();
        // Only a and b are checked, which together give the rotation angle.
        EXPECT_NEAR(t.a, std::cos(c.angle), 1e-9);
        EXPECT_NEAR(t.b, std::sin(c.angle), 1e-9);
        EXPECT_EQ(tabletest::takeSounds(), c.sounds);

        tabletest::takeSounds();
        // A cup that is already tipped over plays no sounds again.
        item->setAnimation(CupAnimationTippedOver); // already over: nothing more
        EXPECT_EQ(tabletest::takeSounds(), "");
    }

    // With no mat, the spill sound is the top guest's and the transform stays the identity.
    auto loose = cup(); // on no mat: the top guest reacts, the cup is not turned
    loose->setAnimation(CupAnimationTippedOver);
    EXPECT_EQ(loose->transform(), ui::AffineTransform::identity());
    EXPECT_EQ(tabletest::takeSounds(), "play spillCup.wav, play topSpot_spill.wav");
}

TEST_F(CupTest, FiveWipesStandTheCupUpAgainAndHideItsGuestsBubble)
{
    auto item = cupOnMat(PlaceMatDirectionRight, 1);
    for (int i = 0; i < 5; ++i)
        item->tissueSwipe(); // upright: nothing to wipe
    EXPECT_EQ(item->swipeCount(), 0);
    EXPECT_EQ(tabletest::takeSounds(), "");

    item->setAnimation(CupAnimationTippedOver);
    auto const placeMat = std::dynamic_pointer_cast<PlaceMat>(item->superview());
    placeMat->speachBubble()->setHidden(false);
    tabletest::takeSounds();
    for (int i = 0; i < 4; ++i)
        item->tissueSwipe();
    // Wipes alternate their sound, starting with the right one. The spill fades from 1.0 after
    // tipping to 0.2 after four wipes, and the guest's bubble stays up.
    EXPECT_EQ(tabletest::takeSounds(), "play wipe_right.caf, play wipe_left.caf, play wipe_right.caf, play wipe_left.caf");
    EXPECT_EQ(item->swipeCount(), 4);
    EXPECT_NEAR(item->spill()->alpha(), 0.2, 1e-9);
    EXPECT_EQ(item->animation(), CupAnimationTippedOver);
    EXPECT_FALSE(placeMat->speachBubble()->isHidden());

    // The fifth wipe stands the cup up again. It resets the count, unlocks panning, hides the
    // spill and the bubble, and shows the full last stage, still empty.
    item->tissueSwipe();
    EXPECT_EQ(tabletest::takeSounds(), "play wipe_right.caf");
    EXPECT_EQ(item->animation(), CupAnimationUpright);
    EXPECT_EQ(item->swipeCount(), 0);
    EXPECT_TRUE(item->panningEnabled());
    EXPECT_TRUE(item->spill()->isHidden());
    EXPECT_TRUE(item->shouldHideBubble());
    EXPECT_EQ(item->transform(), ui::AffineTransform::identity());
    EXPECT_EQ(item->image(), picture("cup_table_1.png"));
    EXPECT_EQ(item->currentAnimationStage(), item->animationStages());
    EXPECT_FALSE(item->liquidImageView()->isHidden());
    EXPECT_FALSE(item->frontImageView()->isHidden());
    EXPECT_EQ(item->contentLevel(), 0.0);
    EXPECT_TRUE(placeMat->speachBubble()->isHidden());
}

TEST_F(CupTest, SteamAndPuffEachPlayOnceAndARunningOneIsNotRestarted)
{
    EXPECT_EQ(Cup::steamFrameNames().size(), 69u);
    // Steam has 69 names numbered from 000 to 069, so one number below 010 is not in the list.
    EXPECT_EQ(Cup::steamFrameNames().front(), "Animation_rok_ny_000.png");
    EXPECT_EQ(Cup::steamFrameNames()[9], "Animation_rok_ny_010.png");
    EXPECT_EQ(Cup::steamFrameNames().back(), "Animation_rok_ny_069.png");
    EXPECT_EQ(Cup::puffFrameNames().size(), 90u);
    // Puff names run from 0001 to 0090, since index 9 is 0010 and there are 90 of them.
    EXPECT_EQ(Cup::puffFrameNames()[9], "Animation_puff0010.png");
    EXPECT_EQ(Cup::puffFrameNames().back(), "Animation_puff0090.png");

    auto item = cup();
    EXPECT_EQ(item->smoke()->frame(), (Rect { -50, -100, 40, 80 }));
    EXPECT_EQ(item->puff()->frame(), (Rect { -50, -130, 60, 60 }));
    EXPECT_EQ(item->smoke()->animationImages().size(), 3u); // the missing frames are left out
    EXPECT_FALSE(item->smoke()->isAnimating());

    // Index 0 plays the puff and index 1 the smoke. Only the asked one starts, and its alpha is
    // set to 1.
    item->startAnimatingSmoke(0);
    EXPECT_TRUE(item->puff()->isAnimating());
    EXPECT_FALSE(item->smoke()->isAnimating());
    EXPECT_EQ(item->puff()->alpha(), 1.0);

    item->smoke()->setAlpha(0);
    item->startAnimatingSmoke(1);
    EXPECT_EQ(item->smoke()->alpha(), 1.0);
    advance(2.0);
    // Calling start again two seconds in does not restart the smoke: 3.1 seconds after its first
    // start it has already stopped.
    item->startAnimatingSmoke(1); // still running: it goes on from where it is
    advance(1.1);
    EXPECT_FALSE(item->smoke()->isAnimating());
    advance(0.5);
    EXPECT_FALSE(item->puff()->isAnimating());

    item->startAnimatingSmoke(1);
    // Stopping takes effect at once.
    item->stopAnimatingSmoke(1);
    EXPECT_FALSE(item->smoke()->isAnimating());
}

TEST_F(CupTest, TheFirstCupOfTheProcessPlaysBothAnimationsUnseenOnce)
{
    // The fixture made this run's first cup; a new run of the app has made none yet.
    core::Context newRun;
    core::ManualRunLoopDriver newRunDriver(core::RunLoop::main(), clock);
    auto first = Cup::make();
    EXPECT_TRUE(Cup::firstCupMade());
    EXPECT_TRUE(first->smoke()->isAnimating());
    EXPECT_TRUE(first->puff()->isAnimating());
    // The first cup runs both animations with alpha 0.
    EXPECT_EQ(first->smoke()->alpha(), 0.0);
    EXPECT_EQ(first->puff()->alpha(), 0.0);

    auto second = Cup::make();
    EXPECT_FALSE(second->smoke()->isAnimating());
    EXPECT_FALSE(second->puff()->isAnimating());
    EXPECT_EQ(second->smoke()->alpha(), 1.0);
    // Advances the new run's loop four seconds before newRun and its driver are destroyed.
    newRunDriver.advance(core::seconds(4.0));
}

TEST_F(CupTest, InTheTrayALockedCupTakesNoTouchAndAnUpperOneTakesItsWholeColumn)
{
    auto tray = AccessoryMenu::make();
    auto item = cup();
    tray->addSubview(item);
    auto const area = item->bounds();
    Point const high { area.midX(), area.minY() - 500 };
    Point const inside = area.center();

    item->setMenuReferensNumber(0);
    EXPECT_TRUE(item->pointInside(inside, nullptr));
    // Level 0 takes touches only inside its bounds.
    EXPECT_FALSE(item->pointInside(high, nullptr));
    for (std::int64_t level : { 1, 2 }) {
        item->setMenuReferensNumber(level);
        // Upper levels also take points far above the cup in its column, but the left edge x
        // counts as outside.
        EXPECT_TRUE(item->pointInside(high, nullptr));
        EXPECT_FALSE(item->pointInside({ area.minX(), area.minY() - 500 }, nullptr)); // the edge is outside
    }
    // A locked cup takes no touch, not even at its centre.
    item->setPanningEnabled(false);
    EXPECT_FALSE(item->pointInside(inside, nullptr));
}

TEST_F(CupTest, ATippedOverCupAlsoTakesTouchesOnItsSpill)
{
    auto item = cupOnMat(PlaceMatDirectionLeft);
    item->setAnimation(CupAnimationTippedOver);
    auto const spillCentre = item->spill()->frame().center();
    // The point chosen is outside the cup's bounds, so a hit there can only come from the spill.
    ASSERT_FALSE(item->bounds().contains(spillCentre));
    EXPECT_TRUE(item->pointInside(spillCentre, nullptr));
    EXPECT_TRUE(item->pointInside(item->bounds().center(), nullptr));
    EXPECT_FALSE(item->pointInside({ 1000, 1000 }, nullptr));
}

TEST_F(CupTest, TheTrayOrdersCupsWithTheSmallerHeightFirst)
{
    auto a = Cup::make();
    auto b = Cup::make();
    a->setMenuPosition({ 10, 100 });
    b->setMenuPosition({ 50, 200 });
    EXPECT_EQ(a->menuPositionCompare(*b), -1);
    EXPECT_EQ(b->menuPositionCompare(*a), 1);
    b->setMenuPosition({ 50, 100 });
    // Unlike cookies, cups do not break ties by x. Equal heights answer 1 both ways, whatever the
    // x values are.
    EXPECT_EQ(a->menuPositionCompare(*b), 1);
    EXPECT_EQ(b->menuPositionCompare(*a), 1);
}

} // namespace
