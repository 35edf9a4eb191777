// The party from the first pour to the game-over menu, played with fingers and tilts: pouring from
// the pots, the guests' requests, spills and the tissue request, the bowl's arrival, washing up by
// tilting and by dragging, and the bowl leaving.

#include "app/RoutingTestSupport.h"

#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/DishBowl.h"
#include "table/Light.h"
#include "table/Pot.h"
#include "table/Radio.h"
#include "table/SpeachBubble.h"
#include "table/TissueDispenser.h"

#include "catalogue/GameAssetManager.h"

#include "core/RandomSource.h"
#include "ui/Image.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

namespace {

// A table laid by drags with the overlay skipped: the guests are being served.
class ServingLoopTest : public routingtest::RoutingTest {
protected:
    // Seed 1 makes the draws during set-up repeat from run to run.
    void SetUp() override
    {
        host.seedRandom(1);
        ASSERT_NO_FATAL_FAILURE(startServing());
    }

    std::shared_ptr<Cup> cupAt(int index) const { return mat(index)->cup(); }
    std::size_t soundCount(std::string_view part) const { return traceTexts("sound", part).size(); }
    // The shared source's running draw count; the tests compare differences, never absolute
    // values.
    std::uint64_t draws() const { return core::RandomSource::shared().drawCount(); }


    // The pot's pour point in window coordinates.
    static ui::Point spoutOnScreen(Pot const& pot) { return onScreen(pot, pot.pourPoint()); }
    static ui::Point pourCentreOnScreen(Cup const& cup)
    {
        // The pour circle depends on the cup's design, so it is looked up by the cup's asset
        // index.
        auto const circle = GameAssetManager::sharedAssetManager().pourCircleForCup(cup.assetIndex());
        return onScreen(cup, { circle.x, circle.y });
    }

    // Picks the pot up and holds it (finger down) with its spout on the cup's pour-circle centre.
    void holdPotOver(Pot const& pot, Cup const& cup, std::uint64_t finger = 1)
    {
        // A point where a finger reaches the pot, if any; other pieces may cover parts of it.
        auto const from = touchPoint(pot);
        ASSERT_TRUE(from) << "no finger reaches the pot";
        // The finger is aimed so the spout lands on the pour centre: target = pour centre - (spout
        // - pot centre). With the spout 40 left of and 30 above the centre, a pour centre at (300,
        // 500) gives (340, 530).
        auto at = pourCentreOnScreen(cup) - (spoutOnScreen(pot) - centreOnScreen(pot));
        drag(*from, at, 10, finger, false);
        // The grab point need not be the pot's centre, so four moves, one frame each, shift the
        // finger by the miss that remains.
        for (int i = 0; i < 4; ++i) {
            at = at + (pourCentreOnScreen(cup) - spoutOnScreen(pot));
            touchMove(at, finger);
            stepFrames(1);
        }
        auto const miss = pourCentreOnScreen(cup) - spoutOnScreen(pot);
        // Within 1 point counts as over the cup.
        ASSERT_LT(std::hypot(miss.x, miss.y), 1) << "the spout is not over the cup";
        // The finger's last position is stored, so the test can lift it at the right point.
        fingerAt = at;
    }

    // Every guest eats the cookie on the mat, and every cookie of the serving plates is brought to
    // a guest and eaten too.
    // With `lastBite` false the very last bite is left for the test to take.
    void eatEverything(bool lastBite = true)
    {
        // Up to four rounds over the three mats; a round refills each mat from the serving plates.
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 3; ++i) {
                auto cookie = mat(i)->cookie();
                // An empty mat is given the next serving cookie before the guest eats.
                if (!cookie) {
                    auto fresh = nextServingCookie();
                    if (!fresh)
                        continue;
                    ASSERT_NO_FATAL_FAILURE(dragPiece(*fresh, spotOnScreen(*mat(i), AccessoryTypeCookie)));
                    advanceSeconds(0.25);
                    cookie = mat(i)->cookie();
                    ASSERT_EQ(cookie, fresh);
                }
                // Only the top mat keeps a bite back, and only when no serving cookie is left, so
                // the party's last bite is left for the test.
                bool const keepLastBite = !lastBite && i == 2 && !nextServingCookie();
                // Each tap moves the cookie one animation stage on; the guest has eaten it up when
                // the stage count is reached.
                while (cookie->currentAnimationStage() < cookie->animationStages() - (keepLastBite ? 1 : 0))
                    ASSERT_NO_FATAL_FAILURE(tapPiece(*cookie));
                if (keepLastBite)
                    return;
                // After eating, a fresh cookie replaces the crumbs while the plates still hold
                // any.
                if (auto fresh = nextServingCookie()) {
                    ASSERT_NO_FATAL_FAILURE(dragPiece(*fresh, spotOnScreen(*mat(i), AccessoryTypeCookie)));
                    advanceSeconds(0.25);
                    ASSERT_EQ(mat(i)->cookie(), fresh) << "a fresh cookie replaces the crumbs";
                }
            }
        }
        // Finishing requires every serving plate to be empty, which the bowl check depends on.
        for (auto const& plate : { scene()->leftPlate(), scene()->middlePlate(), scene()->rightPlate() })
            ASSERT_TRUE(plate->isEmpty());
    }

    std::shared_ptr<Accessory> nextServingCookie() const
    {
        // The search goes plate by plate (left, middle, right) and then cookie1 to cookie3, and
        // only takes cookies still on their plate that a finger can reach.
        for (auto const& plate : { scene()->leftPlate(), scene()->middlePlate(), scene()->rightPlate() })
            for (auto const& cookie : { plate->cookie1(), plate->cookie2(), plate->cookie3() })
                if (cookie && cookie->superview() == plate && touchPoint(*cookie))
                    return cookie;
        // Null once every serving cookie has been taken or is out of reach.
        return nullptr;
    }

    // Serving is over: the bowl has been asked for and has slid in.
    void bringTheBowl()
    {
        ASSERT_NO_FATAL_FAILURE(eatEverything());
        ASSERT_FALSE(scene()->dishBowl()->isBowlHidden());
        // 4.1 s covers the bowl's 2.0 s wait and its 2.0 s slide, after which washing starts.
        advanceSeconds(4.1);
        ASSERT_EQ(scene()->currentGameStateValue(), GameStateWashing);
    }

    // Drags the piece into the middle of the bowl and lets go.
    void dragIntoBowl(Accessory const& piece)
    {
        auto const bowl = scene()->dishBowl();
        // The target is the bowl's middle, converted to the screen.
        ASSERT_NO_FATAL_FAILURE(dragPiece(piece, onScreen(*bowl, { bowl->bounds().midX(), bowl->bounds().midY() })));
    }

    // Set by holdPotOver to where the finger holding the pot rests.
    ui::Point fingerAt;
};

// --- Pouring ---

TEST_F(ServingLoopTest, TeaPotHeldOverAnEmptyCupFillsItInTwoHundredFramesWithSteamThenAPuff)
{
    auto const cup = cupAt(0);
    auto const pot = scene()->teaPot();
    mat(0)->showSpeachBubbleForPotInView(scene()->view()); // not asking: the cup is full
    // An empty cup makes the guest ask; the refill below keeps the pot from pouring until the test
    // empties the cup again.
    cup->setContentLevel(0, false);
    mat(0)->showSpeachBubbleForPotInView(scene()->view());
    ASSERT_TRUE(mat(0)->isAskingForMore(AccessoryTypeCup));
    cup->setContentLevel(1, false);

    ASSERT_NO_FATAL_FAILURE(holdPotOver(*pot, *cup));
    EXPECT_EQ(pot->fillingCup(), cup);
    // Over a full cup the pot stays lifted and does not pour.
    EXPECT_EQ(pot->mode(), AccessoryModeLifted) << "a full cup takes nothing";
    EXPECT_TRUE(mat(0)->speachBubble()->isHidden()) << "the guest sees the pot coming";

    cup->setContentLevel(0, false);
    // One frame over the emptied cup starts the pour.
    stepFrames(1);
    EXPECT_EQ(pot->fillingCup(), cup);
    EXPECT_EQ(pot->mode(), AccessoryModePouring);
    EXPECT_EQ(cup->liquidType(), LiquidTypeTea);
    EXPECT_TRUE(cup->smoke()->isAnimating());
    EXPECT_FALSE(cup->puff()->isAnimating());
    EXPECT_EQ(traceTexts("sound", "play pourtea.caf").size(), 1u);
    // The cup fills in steps of 1/200 a frame: after 199 frames it is still short, and the 200th
    // frame makes it exactly 1.0.
    stepFrames(198);
    EXPECT_LT(cup->contentLevel(), 1.0);
    stepFrames(1);
    EXPECT_EQ(cup->contentLevel(), 1.0) << "exactly full after 200 frames";
    EXPECT_TRUE(cup->puff()->isAnimating());
    // A full cup ends the pour: the pot lets go of the cup and returns to lifted.
    EXPECT_EQ(pot->fillingCup(), nullptr);
    EXPECT_EQ(pot->mode(), AccessoryModeLifted);
    stepFrames(30);
    EXPECT_EQ(cup->contentLevel(), 1.0);
    EXPECT_EQ(pot->mode(), AccessoryModeLifted) << "held over a full cup it pours no more";

    touchUp(fingerAt);
    stepFrames(1);
    // Lifting the finger puts the pot back in table mode on the next frame.
    EXPECT_EQ(pot->mode(), AccessoryModeTable);
}

TEST_F(ServingLoopTest, LemonadePoursWithoutSteamAndShowsTheLemonadeSpill)
{
    auto const cup = cupAt(1);
    auto const pot = scene()->lemonadePot();
    // Half full, so the pour has room to run.
    cup->setContentLevel(0.5, false);
    ASSERT_NO_FATAL_FAILURE(holdPotOver(*pot, *cup));
    auto const design = cup->assetIndex();
    EXPECT_EQ(cup->liquidType(), LiquidTypeLemonade);
    // The lemonade spill image uses the cup's design, but never below 2: designs 0 and 1 use 2,
    // and design 3 uses 3.
    EXPECT_EQ(cup->spill()->image(), GameAssetManager::sharedAssetManager().imageForTypeAndMode("cups.spill", std::int32_t(std::max<std::int64_t>(design, 2))));
    EXPECT_FALSE(cup->smoke()->isAnimating());
    // From half full, 120 frames end with the cup full.
    stepFrames(120);
    EXPECT_EQ(cup->contentLevel(), 1.0);
    EXPECT_FALSE(cup->smoke()->isAnimating());
    EXPECT_FALSE(cup->puff()->isAnimating());
    touchUp(fingerAt);
    stepFrames(1);
}

TEST_F(ServingLoopTest, ATippedOverCupTakesNoTea)
{
    auto const cup = cupAt(2);
    cup->setAnimation(CupAnimationTippedOver);
    ASSERT_NO_FATAL_FAILURE(holdPotOver(*scene()->teaPot(), *cup));
    stepFrames(20);
    // A tipped-over cup stays at 0 however long the pot is held over it.
    EXPECT_EQ(cup->contentLevel(), 0);
    EXPECT_FALSE(cup->smoke()->isAnimating());
    touchUp(fingerAt);
    stepFrames(1);
}

TEST_F(ServingLoopTest, ADraggedPotStopsWithAQuarterOverTheEdge)
{
    auto const pot = scene()->teaPot();
    auto const from = touchPoint(*pot);
    ASSERT_TRUE(from);
    // The drag aims far beyond the top-right corner, so the pot has to be held back at the edges.
    drag(*from, { 2000, -500 }, 10, 1, false);
    auto const size = pot->bounds().size;
    // The centre is held so that a quarter of the pot lies past each edge: with a 200-point-wide
    // pot the centre x is 718 and the right edge is at 818.
    EXPECT_EQ(pot->center(), (ui::Point { 768 - size.width / 4, size.height / 4 }));
    touchUp({ 2000, -500 });
    stepFrames(1);
}

// --- Requests ---

TEST_F(ServingLoopTest, TheRequestTimerDrawsForEachGuestInOrder)
{
    auto const cookie = mat(0)->cookie(); // the left guest has eaten up
    // Each tap takes one bite until the cookie's last stage.
    while (cookie->currentAnimationStage() < cookie->animationStages())
        ASSERT_NO_FATAL_FAILURE(tapPiece(*cookie));
    cupAt(1)->setContentLevel(0, false); // the right guest's cup is empty
    // quietTable is called first so that the scripted draws below go to the tic's requests.
    quietTable();
    auto const before = draws();
    // Left: 25/1000 asks for a cookie (then the plate draw 1: the middle plate, and the voice's
    // draw). Right: 26/1000 asks for no cookie, 25/1000 for a drink (and the voice). Top: neither.
    core::RandomSource::shared().script({ 25, 1, 0, 26, 25, 0, 26, 999 });
    justAfterATic();
    // Eight draws: three for the left guest (request, plate, voice), three for the right (cookie,
    // drink, voice) and two for the top (cookie, drink).
    EXPECT_EQ(draws() - before, 8u);
    EXPECT_TRUE(mat(0)->isAskingForMore(AccessoryTypeCookie));
    EXPECT_EQ(mat(0)->speachBubble()->content(), GameAssetManager::sharedAssetManager().imageForTypeAndMode("cookies.mini", std::int32_t(scene()->middlePlate()->assetIndex())));
    EXPECT_TRUE(mat(1)->isAskingForMore(AccessoryTypeCup));
    EXPECT_FALSE(mat(2)->isAskingForMoreOfAnything());
    EXPECT_EQ(soundCount("play left_more"), 1u);
    EXPECT_EQ(soundCount("play right_more"), 1u);

    // While a bubble shows nobody is asked.
    auto const later = draws();
    // With bubbles showing, the next tic draws nothing at all.
    justAfterATic();
    EXPECT_EQ(draws(), later);
}

TEST_F(ServingLoopTest, ACookieRequestWithEveryServingPlateEmptyAsksNothingAndDrawsNoDrink)
{
    for (auto const& plate : { scene()->leftPlate(), scene()->middlePlate(), scene()->rightPlate() })
        for (auto const& child : std::vector(plate->subviews()))
            child->removeFromSuperview();
    quietTable();
    auto const before = draws();
    // The left guest draws 0 and asks for a cookie, then 7 for a plate; with every plate empty
    // nothing is asked and no drink is drawn. The right and top guests draw twice each.
    core::RandomSource::shared().script({ 0, 7, 999, 999, 999, 999 });
    justAfterATic();
    EXPECT_EQ(draws() - before, 6u) << "left: request and plate draws; right and top two each";
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mat(i)->isAskingForMoreOfAnything());
}

// --- Spills ---

struct SpillCase {
    // The cup's design index; design 3 gets a second try.
    std::int64_t design;
    // The scripted draws, in the order the sip takes them.
    std::vector<std::uint32_t> draws;
    // Whether the sip is expected to tip the cup over.
    bool spills;
};

class SpillChance : public ServingLoopTest, public testing::WithParamInterface<SpillCase> {};

TEST_P(SpillChance, ASipSpillsBelowTheChanceAndTheWobblyCupGetsASecondTry)
{
    auto const cup = cupAt(0);
    // Setting the design here decides whether the sip gets a second draw.
    cup->setAssetIndex(GetParam().design);
    quietTable();
    core::RandomSource::shared().script(GetParam().draws);
    auto const before = draws();
    ASSERT_NO_FATAL_FAILURE(tapPiece(*cup));
    // Then a spill's two sounds, or the guest's drinking sound, draw once each.
    EXPECT_EQ(draws() - before, GetParam().draws.size() + (GetParam().spills ? 2 : 1));
    EXPECT_EQ(cup->animation() == CupAnimationTippedOver, GetParam().spills);
    // A spill lowers the chance to 0.05; a sip without a spill raises it by 0.05 from 0.2,
    // computed in double and rounded back to float.
    EXPECT_EQ(scene()->dynamicSpillProbability(), GetParam().spills ? 0.05f : float(double(0.2f) + 0.05));
}

// p = 0.2: 200/1000 spills, 201 does not; design 3 retries below float(0.2 x 1.1): 219 yes, 220 no.
INSTANTIATE_TEST_SUITE_P(Thresholds, SpillChance,
    testing::Values(SpillCase { 0, { 200 }, true }, SpillCase { 0, { 201, 0 }, false }, SpillCase { 3, { 201, 219 }, true },
        SpillCase { 3, { 201, 220 }, false }));

TEST_F(ServingLoopTest, ASpillBringsATissueRequestFiveSecondsLaterOnlyWhileTheCupStillLies)
{
    quietTable();
    // A draw of 0 is below any chance, so the sip spills.
    core::RandomSource::shared().script({ 0 });
    ASSERT_NO_FATAL_FAILURE(tapPiece(*cupAt(0)));
    ASSERT_EQ(cupAt(0)->animation(), CupAnimationTippedOver);

    // With one cup spilled no sip spills another, and nothing is drawn for it (but the guest's
    // drinking sound).
    justAfterATic();
    auto const before = draws();
    ASSERT_NO_FATAL_FAILURE(tapPiece(*cupAt(1)));
    // With one cup already spilled, the second sip draws only for its drinking sound and does not
    // spill.
    EXPECT_EQ(draws(), before + 1);
    EXPECT_EQ(cupAt(1)->animation(), CupAnimationUpright);

    // Five seconds after the spill the guest asks for a tissue, because the cup still lies tipped
    // over.
    advanceSeconds(5.0);
    EXPECT_TRUE(mat(0)->isAskingForMore(AccessoryTypeCup));
    EXPECT_EQ(mat(0)->speachBubble()->content(), ui::Image::named("servetthallare_mini.png"));
    EXPECT_EQ(soundCount("left_more"), 0u) << "the tissue request is silent";
}

TEST_F(ServingLoopTest, AGuestWhoIsAskingNeverSpills)
{
    auto cookie = mat(0)->cookie();
    while (cookie->currentAnimationStage() < cookie->animationStages())
        ASSERT_NO_FATAL_FAILURE(tapPiece(*cookie));
    quietTable();
    // The bubble shows the left plate's cookie, so the guest is asking.
    mat(0)->showSpeachBubbleForCookie(scene()->leftPlate()->assetIndex(), scene()->view());
    ASSERT_TRUE(mat(0)->isAskingForMoreOfAnything());
    // A draw of 0 would spill any sip, yet the guest who is asking keeps the cup upright.
    core::RandomSource::shared().script({ 0 });
    ASSERT_NO_FATAL_FAILURE(tapPiece(*cupAt(0)));
    EXPECT_EQ(cupAt(0)->animation(), CupAnimationUpright);
    EXPECT_TRUE(mat(0)->isAskingForMore(AccessoryTypeCookie));
}

// --- The bowl ---

TEST_F(ServingLoopTest, ServingDoneBringsTheBowlOnceAndClearsTheTableEvenWhileAPotIsHeld)
{
    auto const pot = scene()->teaPot();
    auto const dispenser = scene()->dispenser();
    // The dispenser's y before serving ends, to check that it moves exactly once.
    auto const dispenserBefore = dispenser->frame().origin.y;
    // Everything is eaten except the last bite, so the bowl is asked for only when the test takes
    // that bite.
    ASSERT_NO_FATAL_FAILURE(eatEverything(false));
    // A finger picks the pot up and keeps dragging it while the last bite is taken and all
    // through the bowl's arrival.
    auto const from = touchPoint(*pot);
    ASSERT_TRUE(from);
    // Finger 2 picks the pot up and stays down through the whole arrival.
    drag(*from, { 600, 500 }, 10, 2, false);
    ASSERT_NO_FATAL_FAILURE(tapPiece(*mat(2)->cookie()));
    auto const bowl = scene()->dishBowl();
    ASSERT_FALSE(bowl->isBowlHidden());
    // The time the bowl was asked for; washing is checked just after 4 s from this point.
    auto const askedAt = host.elapsed();
    auto const slide = bowl->layer().animationForKey("transform");
    // Twenty moves 0.1 s apart keep the pot dragging for 2 s.
    for (int i = 0; i < 20; ++i) {
        touchMove({ 600.0 - i * 5, 500 }, 2);
        advanceSeconds(0.1);
    }
    EXPECT_EQ(bowl->layer().animationForKey("transform"), slide) << "asked once, never restarted";
    // The dispenser drops 420 points, once only.
    EXPECT_EQ(dispenser->frame().origin.y, dispenserBefore + 420) << "moved once";
    // The serving plates leave downwards, to 300 points below the canvas.
    EXPECT_EQ(scene()->leftPlate()->frame().origin.y, 1024 + 300);
    // The radio leaves past the right edge, to 10 points beyond its own width.
    EXPECT_EQ(scene()->radio()->frame().origin.x, 768 + scene()->radio()->frame().width() + 10);
    for (auto const& light : scene()->lights())
        EXPECT_EQ(light->alpha(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(mat(i)->speachBubble()->isEnabled());

    // A guest whose bubble is off asks for nothing, out loud or on screen, however the draws go.
    cupAt(0)->setContentLevel(0, false);
    auto const mark = traceMark();
    mat(0)->showSpeachBubbleForPotInView(scene()->view());
    justAfterATic();
    // These draws would make requests, yet with its bubble off the guest asks for nothing.
    core::RandomSource::shared().script({ 999, 0, 999, 0, 999, 0 });
    justAfterATic();
    EXPECT_FALSE(mat(0)->isAskingForMoreOfAnything());
    EXPECT_TRUE(traceSince(mark, "sound", "more").empty());
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateServing) << "the bowl is still on its way";

    // This advances to 4.05 s after the bowl was asked for.
    advance(askedAt + core::seconds(4.05) - host.elapsed());
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateWashing);
    // The held pot is not taken into the bowl when washing starts.
    EXPECT_EQ(pot->superview(), scene()->view()) << "a held pot is not washed";
    for (int i = 0; i < 60; ++i) {
        // Sixty frames of dragging in washing still do not put the held pot into the bowl.
        touchMove({ 500, 500 + i * 5.0 }, 2);
        stepFrames(1);
    }
    EXPECT_EQ(pot->superview(), scene()->view());
    touchUp({ 500, 800 }, 2);
    // The pot is not counted among the pieces on the table.
    EXPECT_EQ(std::count(scene()->piecesOnTable().begin(), scene()->piecesOnTable().end(), pot), 0);

}

TEST_F(ServingLoopTest, TiltingSlidesThePiecesIntoTheBowlAndTheBowlLeavesForTheGameOverMenu)
{
    ASSERT_NO_FATAL_FAILURE(bringTheBowl());
    auto const bowl = scene()->dishBowl();
    // The six pieces left on the table all belong to the bowl's view.
    ASSERT_EQ(scene()->piecesOnTable().size(), 6u);
    for (auto const& piece : scene()->piecesOnTable())
        EXPECT_EQ(piece->superview(), bowl);

    // A finger on a piece keeps it still and starts the bubbling once.
    auto const held = mat(0)->plate() ? mat(0)->plate() : scene()->piecesOnTable().front();
    auto const heldAt = touchPoint(*held);
    ASSERT_TRUE(heldAt);
    auto const heldCentre = held->center();
    // Finger 3 keeps this piece in place while the tilt moves the others.
    touchDown(*heldAt, 3);
    host.tilt(0, -0.7);
    advanceSeconds(0.2);
    EXPECT_EQ(held->center(), heldCentre);
    // The bubbling starts once and stops when the finger lifts.
    EXPECT_EQ(soundCount("play bubbles.caf"), 1u);
    touchUp(*heldAt, 3);
    advanceSeconds(0.05);
    EXPECT_EQ(soundCount("stop bubbles.caf"), 1u);

    // Down, then to each side, until the table is clear.
    ui::Point const tilts[] = { { 0, -0.7 }, { -0.7, -0.7 }, { 0.7, -0.7 } };
    // Up to 12 rounds, one second each, tilting down, then down and left, then down and right in
    // turn.
    for (int round = 0; round < 12 && !scene()->piecesOnTable().empty(); ++round) {
        auto const [x, y] = tilts[round % 3];
        host.tilt(x, y);
        advanceSeconds(1.0);
    }
    EXPECT_TRUE(scene()->piecesOnTable().empty());
    // One splash for each of the six pieces.
    EXPECT_EQ(soundCount("play splash"), 6u);
    // The last washed piece sends the bowl away and starts the applause.
    ASSERT_TRUE(bowl->isBowlHidden()) << "the last washed piece sends the bowl away";
    EXPECT_EQ(soundCount("play applause.caf"), 1u);
    // 4.1 s brings the game-over menu.
    advanceSeconds(4.1);
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateGameOver);
    EXPECT_FALSE(scene()->gameOverView()->isHidden());
    auto const tics = scene()->ticCount();
    advanceSeconds(2);
    // In game over the request timer no longer tics.
    EXPECT_EQ(scene()->ticCount(), tics) << "the request timer has stopped";
}

TEST_F(ServingLoopTest, WithoutAnyTiltAPartyIsFinishedByDraggingEvenASpilledCup)
{
    quietTable();
    // A draw of 0 tips the top guest's cup over.
    core::RandomSource::shared().script({ 0 });
    ASSERT_NO_FATAL_FAILURE(tapPiece(*cupAt(2)));
    ASSERT_EQ(cupAt(2)->animation(), CupAnimationTippedOver);
    ASSERT_NO_FATAL_FAILURE(bringTheBowl());
    // The spilled cup is taken off its mat and counted among the pieces to wash.
    EXPECT_EQ(cupAt(2), nullptr) << "taken off the mat";

    auto const bowl = scene()->dishBowl();
    // The list is copied because each piece leaves it when it is dropped into the bowl.
    for (auto const& piece : std::vector(scene()->piecesOnTable())) {
        ASSERT_NO_FATAL_FAILURE(dragIntoBowl(*piece));
        EXPECT_EQ(std::count(scene()->piecesOnTable().begin(), scene()->piecesOnTable().end(), piece), 0);
        // A washed piece can no longer be dragged.
        EXPECT_FALSE(piece->panningEnabled());
    }
    ASSERT_TRUE(bowl->isBowlHidden());
    advanceSeconds(4.1);
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateGameOver);
}

// --- A whole party ---

TEST_F(ServingLoopTest, AWholePartyPlayedToTheGameOverMenuGoesThroughEveryState)
{
    // Seed 7 fixes the draws for the whole party.
    host.seedRandom(7);
    // A short pour into each of the first two cups, then the finger lifts.
    ASSERT_NO_FATAL_FAILURE(holdPotOver(*scene()->teaPot(), *cupAt(0)));
    stepFrames(10);
    touchUp(fingerAt);
    ASSERT_NO_FATAL_FAILURE(holdPotOver(*scene()->lemonadePot(), *cupAt(1)));
    stepFrames(10);
    touchUp(fingerAt);
    // Guests that ask for something while they eat are answered or ignored; the party goes on.
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(tapPiece(*cupAt(i)));
    ASSERT_NO_FATAL_FAILURE(bringTheBowl());
    ui::Point const tilts[] = { { 0, -0.7 }, { -0.7, -0.7 }, { 0.7, -0.7 } };
    for (int round = 0; round < 12 && !scene()->piecesOnTable().empty(); ++round) {
        auto const [x, y] = tilts[round % 3];
        host.tilt(x, y);
        advanceSeconds(1.0);
    }
    advanceSeconds(4.1);
    ASSERT_EQ(scene()->currentGameStateValue(), GameStateGameOver);
    // Every state from the build (0>1) up to game over (7>8), each entered once and in order.
    EXPECT_EQ(stateChanges(), (std::vector<std::string> { "0>1", "1>2", "2>3", "3>4", "4>5", "5>6", "6>7", "7>8" }));
}

} // namespace
