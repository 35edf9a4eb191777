// The play scene's routing of touches and drags, tested as a child plays: real touches at screen
// points in the headless host, with the generated resources.

#include "app/RoutingTestSupport.h"

#include "table/CookiePlate.h"
#include "table/Cup.h"
#include "table/SpeachBubble.h"

#include "catalogue/GameAssetManager.h"
#include "ui/ImageView.h"

#include "core/RandomSource.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using routingtest::RoutingTest;

namespace {

// Counts the texts that contain `part` anywhere. A text that holds it twice still counts once, and
// an empty `part` matches every text.
std::size_t countOf(std::vector<std::string> const& texts, std::string_view part)
{
    return std::size_t(std::count_if(texts.begin(), texts.end(), [&](auto const& t) { return t.find(part) != std::string::npos; }));
}

} // namespace

// --- Laying the whole table ---

struct WholeTableCase {
    // Written under "InstructionsViewShownCount" before launch. 0 leaves the overlay to be shown
    // and 6 has it skipped, as the test-name lambda below reads it.
    std::int64_t shownCount;
    // The state the scene should be in once the cookies are laid. With the overlay shown it waits
    // in GameStateInstructions; with the overlay skipped serving begins at once.
    GameState finalState;
};

class LayingTheTable : public RoutingTest, public testing::WithParamInterface<WholeTableCase> {};

TEST_P(LayingTheTable, StageByStageWithDragsAtScreenPoints)
{
    launchAndSettle(GetParam().shownCount);
    auto const s = scene();
    ASSERT_EQ(s->currentGameStateValue(), GameStateTableCloth);

    // The cloth: a touch shows the hint, the drop fades it onto the table and names the theme.
    auto cloth = draggableTrayPiece();
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->type(), AccessoryTypeTableCloth);
    // The statistics tag of this cloth's design. The analytics event below must carry exactly this
    // name.
    auto const tag = GameAssetManager::sharedAssetManager().statisticsTagForType(AccessoryTypeTableCloth, cloth->assetIndex());
    ASSERT_TRUE(tag);
    // The point a finger reaches on the cloth, not necessarily its centre, because other views may
    // cover part of it.
    auto const from = *touchPoint(*cloth);
    touchDown(from);
    // touchDown flushes its touch at once, so the hint is already fully shown before any move or
    // frame.
    EXPECT_EQ(s->tableClothHint()->alpha(), 1);
    auto const hint = centreOnScreen(*s->tableClothHint());
    // Ten moves one frame apart along the straight line to the hint; for example i = 5 gives the
    // midpoint between `from` and `hint`.
    for (int i = 1; i <= 10; ++i) {
        touchMove({ from.x + (hint.x - from.x) * i / 10, from.y + (hint.y - from.y) * i / 10 });
        stepFrames(1);
    }
    touchUp(hint);
    stepFrames(1);
    // One frame after the drop the tray has already been hidden, before the fade has run.
    EXPECT_TRUE(s->accessoryMenu()->isTrayHidden());
    // 0.35 s lets the cloth's fade onto the table finish, so it has left the view tree and the
    // state has moved on.
    advanceSeconds(0.35);
    // (Usage analytics is not started without the app's start-up; the cloud's copy carries the
    // event under the cloud's name.)
    EXPECT_EQ(traceTexts("analytics", "theme_selected"),
        std::vector<std::string> { "cloud in_app_theme_selected properties={\"name\":\"" + *tag + "\"}" });
    EXPECT_EQ(cloth->superview(), nullptr) << "the cloth fades away onto the table";
    EXPECT_EQ(s->currentGameStateValue(), GameStatePlates);
    // The cloth number is the design rounded down to a multiple of three: design 4 gives 4 / 3 * 3
    // = 3.
    EXPECT_EQ(s->clothNumber(), cloth->assetIndex() / 3 * 3);

    // Plates, cups, cookies: each stage ends with the tray sliding out and coming back refilled.
    for (auto type : { AccessoryTypePlate, AccessoryTypeCup, AccessoryTypeCookie }) {
        SCOPED_TRACE(GameAssetManager::typeName(type));
        // Each stage starts only after the tray has slid out and back in refilled, so the pieces
        // are read after a full round.
        waitForTrayRound();
        auto const pieces = trayPieces();
        ASSERT_FALSE(pieces.empty());
        for (auto const& piece : pieces)
            EXPECT_EQ(piece->type(), type);
        EXPECT_FALSE(s->accessoryMenu()->isTrayHidden());
        // i = 0, 1, 2 are the left, right and top mats, the order mat() numbers them.
        for (int i = 0; i < 3; ++i) {
            auto piece = draggableTrayPiece();
            ASSERT_NE(piece, nullptr);
            dragPiece(*piece, spotOnScreen(*mat(i), type));
            advanceSeconds(0.25);
            // After 0.25 s the dropped piece has been moved under the mat's view, not left in the
            // scene view.
            EXPECT_EQ(piece->superview(), mat(i)) << "mat " << i;
            EXPECT_TRUE(mat(i)->accessoryIsPlaced(type));
        }
        // The third piece ends the stage, and the tray hides at once.
        EXPECT_TRUE(s->accessoryMenu()->isTrayHidden()) << "the stage is complete";
    }

    // The count covers the three plates and three cups; the cookies laid last are not among the
    // pieces on the table.
    EXPECT_EQ(s->piecesOnTable().size(), 6u) << "three plates and three cups, no cookies";
    EXPECT_TRUE(s->trackingItems().empty());
    EXPECT_EQ(s->currentGameStateValue(), GetParam().finalState);
    std::vector<std::string> expected { "0>1", "1>2", "2>3", "3>4", "4>5" };
    // The last change into serving happens only when the overlay is skipped; otherwise the states
    // stop at "4>5".
    if (GetParam().finalState == GameStateServing)
        expected.push_back("5>6");
    EXPECT_EQ(stateChanges(), expected);
}

// Cases are named by whether shownCount 6 skips the overlay.
INSTANTIATE_TEST_SUITE_P(Overlay, LayingTheTable,
    testing::Values(WholeTableCase { 0, GameStateInstructions }, WholeTableCase { 6, GameStateServing }),
    [](auto const& info) { return info.param.shownCount == 6 ? std::string("OverlaySkipped") : std::string("OverlayShown"); });

// --- The table cloth ---

TEST_F(RoutingTest, ClothDroppedOverTheTrayReturnsToItsSlot)
{
    launchAndSettle();
    auto cloth = draggableTrayPiece();
    ASSERT_NE(cloth, nullptr);
    // The cloth's slot in the tray, where it must be again after the failed drop.
    auto const home = cloth->menuPosition();
    auto const from = *touchPoint(*cloth);
    // A short drag, 15 points right and 25 up, that ends still over the tray, so the drop chooses
    // nothing.
    drag(from, { from.x + 15, from.y - 25 }, 8);
    advanceSeconds(0.25);
    EXPECT_EQ(cloth->superview(), scene()->accessoryMenu());
    EXPECT_EQ(cloth->center(), home);
    // The hint shown while the cloth was held is hidden again once the cloth goes back.
    EXPECT_EQ(scene()->tableClothHint()->alpha(), 0);
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateTableCloth);
    EXPECT_TRUE(traceTexts("analytics", "theme_selected").empty());
    EXPECT_FALSE(scene()->accessoryMenu()->isTrayHidden());
}

TEST_F(RoutingTest, ClothThatNeverLeftTheTrayIsReturnedNotChosen)
{
    // One long move: the pan begins (the cloth is still in the tray) and ends with no step between.
    launchAndSettle();
    auto cloth = draggableTrayPiece();
    ASSERT_NE(cloth, nullptr);
    auto const from = *touchPoint(*cloth);
    // One step: the pan begins and ends with no move in between, so the cloth never leaves the
    // tray even though the drop lands on the hint.
    drag(from, centreOnScreen(*scene()->tableClothHint()), 1);
    advanceSeconds(0.5);
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateTableCloth);
    EXPECT_EQ(cloth->superview(), scene()->accessoryMenu());
    // The cloth is put straight back in its slot, and the next drag starts from there.
    EXPECT_EQ(cloth->center(), cloth->menuPosition());

    // The same cloth can still be chosen.
    dragPiece(*cloth, centreOnScreen(*scene()->tableClothHint()));
    advanceSeconds(0.35);
    EXPECT_EQ(scene()->currentGameStateValue(), GameStatePlates);
}

// A cloth design to choose, the cloth number it must give (the first design of its group of
// three), and the analytics name it must send.
struct ClothCase {
    std::int64_t design;
    std::int64_t clothNumber;
    char const* tag;
};

class ClothChoice : public RoutingTest, public testing::WithParamInterface<ClothCase> {};

TEST_P(ClothChoice, DesignGivesTheFirstDesignOfItsGroupAndItsTag)
{
    launchAndSettle();
    chooseCloth(GetParam().design);
    EXPECT_EQ(scene()->clothNumber(), GetParam().clothNumber);
    // Exactly one analytics line names this design's tag.
    EXPECT_EQ(countOf(traceTexts("analytics"), std::string("\"name\":\"") + GetParam().tag + "\""), 1u);
    // The plates offered match the cloth.
    for (auto const& plate : trayPieces())
        EXPECT_EQ(plate->assetIndex() / 3 * 3, GetParam().clothNumber);
}

INSTANTIATE_TEST_SUITE_P(Designs, ClothChoice,
    testing::Values(ClothCase { 0, 0, "Red Checks" }, ClothCase { 4, 3, "Yellow Dots" }, ClothCase { 8, 6, "Pink Hearts" }));

// --- Dragging: the bound and the slide back ---

struct BoundCase {
    // Where the finger moves to, and whether the plate's centre follows it there.
    ui::Point target;
    bool taken;
};

class DragBound : public RoutingTest, public testing::WithParamInterface<BoundCase> {};

// On the 768 x 1024 screen the centre may go from 20 up to, but not onto, 748 across and from 20
// up to 1004 down, as the cases below trace.
TEST_P(DragBound, CentreKeepsTwentyPointsInsideLeftAndTopEdgesIncluded)
{
    launchAndSettle();
    chooseCloth();
    auto plate = draggableTrayPiece();
    ASSERT_NE(plate, nullptr);
    ui::Point const start { 200, 500 };
    // `lift` false keeps finger 1 down, so the moves below continue the same pan.
    dragPiece(*plate, start, 12, 1, false);
    ASSERT_EQ(plate->superview(), scene()->view());
    ASSERT_EQ(plate->center(), start);

    touchMove(GetParam().target);
    stepFrames(1);
    // A refused move leaves the centre where it was; it is not pulled to the nearest allowed
    // point.
    EXPECT_EQ(plate->center(), GetParam().taken ? GetParam().target : start);

    // The next step starts from where the piece is: a refused step is lost.
    auto const before = plate->center();
    // A second move 10 points back towards the screen's middle (384, 512). For target (19.5, 500)
    // the finger goes to (29.5, 510).
    touchMove({ GetParam().target.x + (GetParam().target.x < 384 ? 10 : -10), GetParam().target.y + (GetParam().target.y < 512 ? 10 : -10) });
    stepFrames(1);
    // The piece moves by the finger's step since its last move, not to the finger. In the refused
    // case above the centre goes from (200, 500) to (210, 510).
    EXPECT_EQ(plate->center().x - before.x, GetParam().target.x < 384 ? 10 : -10);
    EXPECT_EQ(plate->center().y - before.y, GetParam().target.y < 512 ? 10 : -10);
    // The finger is lifted so the pan ends before the fixture tears down.
    touchUp(GetParam().target);
    stepFrames(1);
}

INSTANTIATE_TEST_SUITE_P(Edges, DragBound,
    testing::Values(BoundCase { { 20, 500 }, true }, BoundCase { { 19.5, 500 }, false },
        BoundCase { { 747.5, 500 }, true }, BoundCase { { 748, 500 }, false },
        BoundCase { { 200, 20 }, true }, BoundCase { { 200, 19.5 }, false },
        BoundCase { { 200, 1003.5 }, true }, BoundCase { { 200, 1004 }, false }));

// The piece type and the sound expected once the piece lands back in its slot.
struct SlideBackCase {
    AccessoryType type;
    char const* sound;
};

class SlideBack : public RoutingTest, public testing::WithParamInterface<SlideBackCase> {};

TEST_P(SlideBack, PieceDroppedOnNoMatSlidesBackToItsSlotInAFifthOfASecond)
{
    launchAndSettle();
    chooseCloth();
    // Cups are offered only after the plate stage is laid.
    if (GetParam().type == AccessoryTypeCup) {
        ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypePlate));
    }
    auto piece = draggableTrayPiece();
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->type(), GetParam().type);
    auto const slot = piece->menuPosition();

    dragPiece(*piece, pointOverNoMat(piece->type()));
    // The mark is taken after the drop, so only the slide back's sounds are counted.
    auto const mark = traceMark();
    EXPECT_EQ(piece->superview(), scene()->view()) << "on its way";
    // The piece already has the tray look while it is still on its way back in the scene view.
    EXPECT_EQ(piece->mode(), AccessoryModeMenu);

    // A piece on its way takes no touches.
    touchDown(centreOnScreen(*piece), 2);
    EXPECT_FALSE(piece->tracking());
    touchUp(centreOnScreen(*piece), 2);

    // At 0.15 s the slide has not ended, so its sound has not played.
    advanceSeconds(0.15);
    EXPECT_TRUE(traceSince(mark, "sound", GetParam().sound).empty());
    // By 0.25 s the slide has ended: the piece is in its slot and its sound has played once.
    advanceSeconds(0.1);
    EXPECT_EQ(piece->superview(), scene()->accessoryMenu());
    EXPECT_EQ(piece->center(), slot);
    // Nothing is left in the tray's placing list once the piece is home.
    EXPECT_TRUE(scene()->accessoryMenu()->placing().empty());
    EXPECT_EQ(traceSince(mark, "sound", GetParam().sound).size(), 1u) << host.trace().text();
    EXPECT_TRUE(piece->isUserInteractionEnabled());
    EXPECT_TRUE(piece->panningEnabled()) << "it tops its stack again";
}

INSTANTIATE_TEST_SUITE_P(Pieces, SlideBack,
    testing::Values(SlideBackCase { AccessoryTypePlate, "play tallrik_tillbaka.caf" }, SlideBackCase { AccessoryTypeCup, "play place_cup" }),
    [](auto const& info) { return std::string(GameAssetManager::typeName(info.param.type)); });

TEST_F(RoutingTest, PlateLiftedOffItsMatAndDroppedOnNoMatFreesTheMat)
{
    launchAndSettle();
    chooseCloth();
    auto plate = draggableTrayPiece();
    ASSERT_NE(plate, nullptr);
    // The plate is laid on the left mat first, so the drag below lifts it off a mat rather than
    // out of the tray.
    dragPiece(*plate, spotOnScreen(*mat(0), AccessoryTypePlate));
    advanceSeconds(0.25);
    ASSERT_TRUE(mat(0)->accessoryIsPlaced(AccessoryTypePlate));
    ASSERT_EQ(scene()->piecesOnTable().size(), 1u);

    dragPiece(*plate, pointOverNoMat(AccessoryTypePlate));
    advanceSeconds(0.25);
    EXPECT_FALSE(mat(0)->accessoryIsPlaced(AccessoryTypePlate));
    EXPECT_EQ(mat(0)->plate(), nullptr);
    // The plate no longer names any mat as its own.
    EXPECT_EQ(plate->currentPlaceMat(), PlaceMatDirectionNone);
    EXPECT_TRUE(scene()->piecesOnTable().empty());
    EXPECT_EQ(plate->superview(), scene()->accessoryMenu());
}

TEST_F(RoutingTest, CupGoesToTheFreeMatItOverlapsLessAndBackToTheTrayWhenEveryMatItOverlapsHasOne)
{
    launchAndSettle();
    chooseCloth();
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypePlate));
    // The first cup goes on the left mat, so that mat is taken for the cases below.
    auto first = draggableTrayPiece();
    dragPiece(*first, spotOnScreen(*mat(0), AccessoryTypeCup));
    advanceSeconds(0.25);
    ASSERT_EQ(mat(0)->cup(), first);

    // Over the left mat's cup only: back to the tray.
    auto second = draggableTrayPiece();
    ASSERT_NE(second, nullptr);
    auto const mark = traceMark();
    // Dropped on the left mat's cup spot, the second cup overlaps only a taken mat, so it slides
    // back; the one place_cup since the mark is from that return.
    dragPiece(*second, spotOnScreen(*mat(0), AccessoryTypeCup));
    advanceSeconds(0.25);
    EXPECT_EQ(mat(0)->cup(), first);
    EXPECT_EQ(second->superview(), scene()->accessoryMenu());
    EXPECT_EQ(traceSince(mark, "sound", "play place_cup").size(), 1u);

    // Over the left mat and, less, the free top mat: onto the top mat. The cup is dropped at its
    // table size (its pan's end sets the table look before the drop).
    auto const size = GameAssetManager::sharedAssetManager().accessoryAssetsOfType(AccessoryTypeCup, AccessoryModeTable)[std::size_t(second->assetIndex())]->size();
    // The area shared by mat i and a box of the cup's size centred on c, or 0 when they do not
    // meet; for example a 60 x 60 box with half of it on the mat gives 1800.
    auto overlap = [&](int i, ui::Point c) {
        auto common = mat(i)->frame().intersection({ c.x - size.width / 2, c.y - size.height / 2, size.width, size.height });
        return common ? common->width() * common->height() : 0.0;
    };
    std::optional<ui::Point> target;
    // Scans every 2 points over x 150 to 398 and y 300 to 418 for the first point where the cup
    // covers at least 200 points of the top mat, more than 1.5 times that of the left mat, and
    // none of the right mat.
    for (double y = 300; y < 420 && !target; y += 2)
        for (double x = 150; x < 400 && !target; x += 2)
            if (overlap(2, { x, y }) >= 200 && overlap(0, { x, y }) > 1.5 * overlap(2, { x, y }) && overlap(1, { x, y }) == 0)
                target = ui::Point { x, y };
    ASSERT_TRUE(target) << "the left and top mats do not meet";
    dragPiece(*second, *target);
    // The free top mat takes the cup even though the taken left mat is overlapped more.
    EXPECT_EQ(second->superview(), mat(2));
    EXPECT_EQ(mat(2)->cup(), second);
    EXPECT_EQ(mat(0)->cup(), first);
}

TEST_F(RoutingTest, TwoMatsOverlappedByTheSameAreaAreBothOffered)
{
    launchAndSettle();
    chooseCloth();
    auto first = draggableTrayPiece();
    dragPiece(*first, spotOnScreen(*mat(0), AccessoryTypePlate));
    advanceSeconds(0.25);
    ASSERT_EQ(mat(0)->plate(), first);

    // A point where the plate, at its table size, covers as much of the left mat as of the top mat.
    auto second = draggableTrayPiece();
    ASSERT_NE(second, nullptr);
    // The plate's table-look size, as for the cup above.
    auto const size = GameAssetManager::sharedAssetManager().accessoryAssetsOfType(AccessoryTypePlate, AccessoryModeTable)[std::size_t(second->assetIndex())]->size();
    auto overlap = [&](int i, ui::Point c) {
        auto common = mat(i)->frame().intersection({ c.x - size.width / 2, c.y - size.height / 2, size.width, size.height });
        // The area is truncated so that fractions of a point do not stop two overlaps from
        // comparing equal.
        return common ? std::trunc(common->width() * common->height()) : 0.0;
    };
    std::optional<ui::Point> target;
    // A 1-point grid, so an exact tie can be found. The point must cover at least 500 points of
    // the left mat, the same of the top mat, and none of the right mat.
    for (double y = 250; y < 420 && !target; y += 1)
        for (double x = 150; x < 400 && !target; x += 1)
            if (overlap(0, { x, y }) >= 500 && overlap(0, { x, y }) == overlap(2, { x, y }) && overlap(1, { x, y }) == 0)
                target = ui::Point { x, y };
    ASSERT_TRUE(target) << "no point covers the left and top mats alike";
    dragPiece(*second, *target);
    EXPECT_EQ(second->superview(), mat(2)) << "the left mat has a plate; the top mat, just as much overlapped, takes it";
    EXPECT_EQ(mat(2)->plate(), second);
}

// --- A second finger at the end of a stage ---

TEST_F(RoutingTest, PieceHeldByASecondFingerWhenTheStageEndsHidesAndLeavesASecondLater)
{
    launchAndSettle();
    chooseCloth();
    // Plates on the left and right mats, leaving only the top mat free.
    for (int i = 0; i < 2; ++i) {
        auto plate = draggableTrayPiece();
        dragPiece(*plate, spotOnScreen(*mat(i), AccessoryTypePlate));
        advanceSeconds(0.25);
    }
    auto held = draggableTrayPiece();
    ASSERT_NE(held, nullptr);
    // The third plate is held by finger 2 over no mat and not lifted.
    dragPiece(*held, pointOverNoMat(AccessoryTypePlate), 12, 2, false);
    ASSERT_EQ(held->superview(), scene()->view());

    // Any tray piece except the one finger 2 holds.
    auto last = draggableTrayPiece([&](Accessory const& p) { return &p != held.get(); });
    ASSERT_NE(last, nullptr);
    dragPiece(*last, spotOnScreen(*mat(2), AccessoryTypePlate));
    // The last plate completes the stage right at its drop, with no time advanced.
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateCups);
    // The held plate is hidden and cannot be panned, but stays in the scene view for now.
    EXPECT_TRUE(held->isHidden());
    EXPECT_FALSE(held->panningEnabled());
    EXPECT_EQ(held->superview(), scene()->view());
    // After 0.9 s it is still there; by 1.05 s it has left the view tree.
    advanceSeconds(0.9);
    EXPECT_EQ(held->superview(), scene()->view());
    advanceSeconds(0.15);
    EXPECT_EQ(held->superview(), nullptr);
    // Lifting finger 2 afterwards does not change the stage.
    touchUp({ 300, 500 }, 2);
    stepFrames(1);
    EXPECT_EQ(scene()->currentGameStateValue(), GameStateCups);
}

// --- Cookies in the cookie stage ---

TEST_F(RoutingTest, CookieDesignsFillTheChoicesInPlacingOrderDesignZeroTakingNone)
{
    launchAndSettle();
    ASSERT_NO_FATAL_FAILURE(chooseCloth());
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypePlate));
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypeCup));
    // The designs laid on the left, right and top mats, in that order.
    std::int64_t const designs[] { 0, 5, 0 };
    for (int i = 0; i < 3; ++i) {
        auto cookie = draggableTrayPiece([&](Accessory const& p) { return p.assetIndex() == designs[i]; });
        // When the tray has no cookie of this design, another cookie is given the design. The
        // design-5 cookie is left out of that choice so it stays for the second mat.
        if (!cookie) {
            cookie = draggableTrayPiece([&](Accessory const& p) { return p.assetIndex() != 5; });
            ASSERT_NE(cookie, nullptr);
            cookie->setAssetIndex(designs[i]);
        }
        dragPiece(*cookie, spotOnScreen(*mat(i), AccessoryTypeCookie));
        advanceSeconds(0.25);
        EXPECT_EQ(mat(i)->cookie(), cookie);
        EXPECT_TRUE(cookie->panningEnabled()) << "a cookie laid in the cookie stage may be moved again";
    }
    // Traced by placing order: design 0 takes no choice, 5 takes the first, and the third cookie
    // of design 0 takes none, leaving {5, 0, 0}.
    EXPECT_EQ(scene()->cookieChoices(), (std::array<std::int64_t, 3> { 5, 0, 0 }));
}

TEST_F(RoutingTest, CookieLiftedOffItsMatGivesUpItsChoiceAndWholeCookiesAreNotReplaced)
{
    launchAndSettle();
    ASSERT_NO_FATAL_FAILURE(chooseCloth());
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypePlate));
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypeCup));
    // A design-3 cookie on the left mat fills the first choice.
    auto first = draggableTrayPiece([](Accessory const& p) { return p.assetIndex() == 3; });
    ASSERT_NE(first, nullptr);
    dragPiece(*first, spotOnScreen(*mat(0), AccessoryTypeCookie));
    advanceSeconds(0.25);
    ASSERT_EQ(scene()->cookieChoices()[0], 3);

    // A second cookie on the same spot does not push the whole one off.
    auto second = draggableTrayPiece([](Accessory const& p) { return p.assetIndex() == 7; });
    ASSERT_NE(second, nullptr);
    // The second cookie, design 7, is dropped where the whole first cookie already lies.
    dragPiece(*second, spotOnScreen(*mat(0), AccessoryTypeCookie));
    advanceSeconds(0.25);
    EXPECT_EQ(mat(0)->cookie(), first);
    // The first cookie keeps the spot and the second is not put on the mat.
    EXPECT_NE(second->superview(), mat(0));

    // Lifted off again, the first cookie frees its slot.
    dragPiece(*first, pointOverNoMat(AccessoryTypeCookie));
    // The mat frees its cookie at the drop, before the slide back has run.
    EXPECT_EQ(mat(0)->cookie(), nullptr);
    advanceSeconds(0.25);
    EXPECT_EQ(first->superview(), scene()->accessoryMenu());
    auto const choices = scene()->cookieChoices();
    // No choice still holds design 3 once that cookie has gone.
    EXPECT_EQ(std::count(choices.begin(), choices.end(), 3), 0);
    // At least two place_cookie sounds: the first laying and a return.
    EXPECT_GE(countOf(traceTexts("sound"), "play place_cookie"), 2u);
}

TEST_F(RoutingTest, TrayCookieSlidingBackWhenServingBeginsStillGoesToTheTray)
{
    // Where a piece slides back is the piece's own business, not the stage's at the slide's end.
    launchAndSettle(6);
    ASSERT_NO_FATAL_FAILURE(chooseCloth());
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypePlate));
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypeCup));
    for (int i = 0; i < 2; ++i) {
        auto cookie = draggableTrayPiece();
        dragPiece(*cookie, spotOnScreen(*mat(i), AccessoryTypeCookie));
        advanceSeconds(0.25);
    }
    auto returning = draggableTrayPiece();
    ASSERT_NE(returning, nullptr);
    auto const away = pointOverNoMat(AccessoryTypeCookie);
    // The cookie that will return is held by finger 2 over no mat; the last one is held by finger
    // 1 on the top mat's spot.
    dragPiece(*returning, away, 12, 2, false);
    auto last = draggableTrayPiece([&](Accessory const& p) { return &p != returning.get(); });
    ASSERT_NE(last, nullptr);
    dragPiece(*last, spotOnScreen(*mat(2), AccessoryTypeCookie), 12, 1, false);

    auto const mark = traceMark();
    // Finger 2 is lifted first, so the slide back starts while the stage is still the cookie
    // stage.
    touchUp(away, 2); // the returning cookie starts its slide
    stepFrames(1);
    // One frame later finger 1 drops the last cookie, and the stage turns to serving while the
    // slide is running.
    touchUp(spotOnScreen(*mat(2), AccessoryTypeCookie), 1); // the last cookie completes the stage
    stepFrames(1);
    ASSERT_EQ(scene()->currentGameStateValue(), GameStateServing);
    advanceSeconds(0.25);
    EXPECT_EQ(returning->superview(), scene()->accessoryMenu());
    // Since the mark there are two place_cookie sounds: one for the cookie laid and one for the
    // cookie home.
    EXPECT_EQ(traceSince(mark, "sound", "play place_cookie").size(), 2u) << "the last one laid, the other one home";
}

// --- The mode veto ---

TEST_F(RoutingTest, WhileWashingOnlyTheTableLookIsAllowed)
{
    launchAndSettle();
    auto s = scene();
    // The state is set directly below, without playing to it.
    auto piece = trayPieces().front();
    for (auto mode : { AccessoryModeMenu, AccessoryModeTable, AccessoryModeLifted, AccessoryModePouring })
        EXPECT_TRUE(s->accessoryShouldTransitionToMode(piece, mode)) << mode;
    s->setCurrentGameState(GameStateWashing);
    for (auto mode : { AccessoryModeMenu, AccessoryModeLifted, AccessoryModePouring })
        EXPECT_FALSE(s->accessoryShouldTransitionToMode(piece, mode)) << mode;
    EXPECT_TRUE(s->accessoryShouldTransitionToMode(piece, AccessoryModeTable));
}
