// The item tray: the grids of each stage, the top-of-stack rule, home slots of returning pieces,
// front-to-back order, and the slides with their one report each, also across the app resigning.

#include "TableTestSupport.h"

#include "table/AccessoryMenu.h"
#include "table/Cup.h"

#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "ui/ApplicationNotifications.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

namespace {

using ui::Point;

// Records the tray's two reports into the shared trace as "did-appear" and "did-disappear", and
// answers clothNumber with whatever the test last put in `cloth`. That number is what the plate
// stage reads to pick its designs.
class MenuRecorder : public AccessoryMenuDelegate {
public:
    explicit MenuRecorder(uitest::Trace& trace) : m_trace(trace) {}
    // Starts at 0. The plate tests set it before each populateForGameState, because the designs
    // are chosen while the tray fills.
    std::int64_t cloth = 0;
    void accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const&) override { m_trace.add("did-appear"); }
    void accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const&) override { m_trace.add("did-disappear"); }
    std::int64_t clothNumber() const override { return cloth; }

private:
    uitest::Trace& m_trace;
};

// Each test gets a tray that already carries both delegates. The menu delegate hears the slides;
// the item delegate is handed to every piece the tray makes, as the cup test checks through
// cup->delegate().
class AccessoryMenuTest : public tabletest::TableTest {
protected:
    std::shared_ptr<MenuRecorder> menuDelegate = std::make_shared<MenuRecorder>(trace);
    std::shared_ptr<tabletest::RecorderDelegate> itemDelegate = std::make_shared<tabletest::RecorderDelegate>(trace);
    std::shared_ptr<AccessoryMenu> tray = AccessoryMenu::make();

    void SetUp() override
    {
        TableTest::SetUp();
        // With a height of 200 the tray's local midY is 100, so every expected y below is written
        // as 100 plus an offset.
        tray->setFrame({ 0, 800, 768, 200 }); // midY 100
        tray->setDelegate(menuDelegate);
        tray->setAccessoryDelegate(itemDelegate);
    }
    void TearDown() override
    {
        // The tray, and the pieces it holds, are released before the base fixture's own TearDown
        // runs.
        tray.reset();
        TableTest::TearDown();
    }
    // Returns the tray's subviews in subview order, back to front, since the front piece is
    // subviews().back(). Any subview that is not an Accessory would come back as a null entry.
    std::vector<std::shared_ptr<Accessory>> pieces() const
    {
        std::vector<std::shared_ptr<Accessory>> all;
        for (auto const& child : tray->subviews())
            all.push_back(std::dynamic_pointer_cast<Accessory>(child));
        return all;
    }
    // A linear search by column (menuReferensNumberRow) and level (menuReferensNumber). It gives
    // null when no piece holds that slot, and callers that dereference the result assume the slot
    // is filled.
    std::shared_ptr<Accessory> at(std::int64_t column, std::int64_t level) const
    {
        for (auto const& piece : pieces())
            if (piece->menuReferensNumberRow() == column && piece->menuReferensNumber() == level)
                return piece;
        return nullptr;
    }
};

TEST_F(AccessoryMenuTest, CupsStandInFourStacksOfThreeAndOnlyTheTopsCanBeDragged)
{
    tray->populateForGameState(GameStateCups);
    ASSERT_EQ(tray->numberOfItems(), 12u);
    // Cup columns are a fifth of 768/1.02 apart, about 150.59. Column 0 level 0 is therefore at x
    // = 150.59 + 30 = 180.59 and y = 100 - 55 = 45.
    double const w = 768 / 5.1;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k) {
            auto cup = std::dynamic_pointer_cast<Cup>(at(i, k));
            ASSERT_TRUE(cup) << i << k;
            // Only the middle level is pushed sideways: 20 left in even columns and 20 right in
            // odd ones. For example, column 1 level 1 is at x = 2w + 50 and y = 85.
            double const shift = k == 1 ? (i % 2 == 0 ? -20 : 20) : 0;
            EXPECT_EQ(cup->center(), (Point { w * (i + 1) + 30 + shift, 100 + 40.0 * k - 55 })) << i << k;
            EXPECT_EQ(cup->menuPosition(), cup->center());
            EXPECT_EQ(cup->lastPosition(), cup->center());
            // Level 2, the top of the stack and the lowest on screen (y 125), is the only
            // draggable cup in each column.
            EXPECT_EQ(cup->panningEnabled(), k == 2) << i << k;
            EXPECT_EQ(cup->assetIndex(), i);
            // Columns 0 and 1 hold tea and columns 2 and 3 hold lemonade. The liquid picture name
            // joins the drink with the column's design index.
            EXPECT_EQ(cup->liquidType(), i > 1 ? LiquidTypeLemonade : LiquidTypeTea);
            EXPECT_EQ(cup->frontImageView()->image(), tabletest::picture("cup_front_" + std::to_string(i) + ".png"));
            auto const drink = i > 1 ? "lemonade_" : "tea_";
            EXPECT_EQ(cup->liquidImageView()->image(), tabletest::picture(drink + std::to_string(i) + ".png"));
            EXPECT_EQ(cup->delegate(), itemDelegate);
        }
    }
}

TEST_F(AccessoryMenuTest, PlatesMatchTheChosenClothGroupAndAnyOtherNumberLeavesDesignZero)
{
    menuDelegate->cloth = 3;
    tray->populateForGameState(GameStatePlates);
    ASSERT_EQ(tray->numberOfItems(), 9u);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            // With cloth 3, column i gets design 3 + i. Its centre is x = 768/3.7·(i+1) - 30 and y
            // = 110 - 10k; for column 0 that gives x ≈ 177.57, and the y values run 110, 100 and
            // 90.
            EXPECT_EQ(at(i, k)->assetIndex(), 3 + i);
            EXPECT_EQ(at(i, k)->center(), (Point { 768 / 3.7 * (i + 1) - 30, 100 - 10.0 * k + 10 }));
            EXPECT_EQ(at(i, k)->panningEnabled(), k == 2);
        }
    // A cloth number of 4 makes every plate design 0, as the test name says of any number outside
    // the chosen groups.
    menuDelegate->cloth = 4;
    tray->populateForGameState(GameStatePlates);
    for (auto const& plate : pieces())
        EXPECT_EQ(plate->assetIndex(), 0);
}

TEST_F(AccessoryMenuTest, ClothsComeOneFromEachGroupDrawnAtRandom)
{
    auto& random = core::RandomSource::shared();
    // The scripted values are handed out in order, so the first three draws are 5, 3 and 7.
    random.script({ 5, 3, 7 });
    auto const draws = random.drawCount();
    tray->populateForGameState(GameStateTableCloth);
    // Exactly one draw per cloth is expected. An extra draw would shift every value a test takes
    // after populating the tray.
    EXPECT_EQ(random.drawCount() - draws, 3u);
    ASSERT_EQ(tray->numberOfItems(), 3u);
    // The three scripted draws give designs 2, 3 and 7 in columns 0, 1 and 2.
    EXPECT_EQ(at(0, 0)->assetIndex(), 2);
    EXPECT_EQ(at(1, 0)->assetIndex(), 3);
    EXPECT_EQ(at(2, 0)->assetIndex(), 7);
    // Cloths sit on the plates' level-0 grid: column 1 is at 768/3.7·2 - 30 ≈ 385.14, y 110.
    EXPECT_EQ(at(1, 0)->center(), (Point { 768 / 3.7 * 2 - 30, 110 }));
}

TEST_F(AccessoryMenuTest, CookiesLieInTwoInterleavedRowsAndCanAllBeDragged)
{
    tray->populateForGameState(GameStateCookies);
    ASSERT_EQ(tray->numberOfItems(), 9u);
    for (int i = 0; i < 9; ++i) {
        auto cookie = at(i, 0);
        EXPECT_EQ(cookie->assetIndex(), i);
        // Even cookies form the lower row (y 140) and odd ones the upper row (y 50). For example,
        // cookie 0 is at 768/13 + 90 ≈ 149.08 and cookie 1 at 153.6, so neighbouring cookies
        // alternate rows.
        Point const expected = i % 2 == 0 ? Point { 768 / 13.0 * (i + 1) + 90, 140 } : Point { 768 / 10.0 * (i + 1), 50 };
        EXPECT_EQ(cookie->center(), expected) << i;
        EXPECT_TRUE(cookie->panningEnabled());
    }
}

TEST_F(AccessoryMenuTest, AReturningPlateGoesOnTopOfItsStackAndBecomesTheOnlyDraggableOne)
{
    menuDelegate->cloth = 0;
    tray->populateForGameState(GameStatePlates);
    auto top = at(1, 2);
    top->removeFromSuperview(); // dragged out
    // Once the top plate is gone, re-checking hands the drag to the plate now highest in the
    // column.
    tray->checkActiveAccessories();
    EXPECT_TRUE(at(1, 1)->panningEnabled());

    // Two plates of the column's design come back at once: the first still counts while placing.
    auto second = at(1, 1);
    second->removeFromSuperview();
    tray->beginPlacingAccessory(top);
    tray->beginPlacingAccessory(second);
    // Column 1 now holds only its level-0 plate while both returning plates are being placed. Each
    // one is given level 2, so whichever lands later still goes above the other.
    tray->resetMenuPropertiesForPlate(*top);
    tray->resetMenuPropertiesForPlate(*second);
    EXPECT_EQ(top->menuReferensNumber(), 2);
    EXPECT_EQ(second->menuReferensNumber(), 2);
    tray->endPlacingAccessory(*top);
    tray->addSubview(top);
    tray->resetMenuPropertiesForPlate(*second);
    // Top is now in the tray and no longer in the placing list. It counts once, not twice, so
    // second stays at level 2.
    EXPECT_EQ(second->menuReferensNumber(), 2); // in the tray now, still counted once
    // Top is moved down by hand so the column holds levels 0, 1 and 2 before draggability is
    // checked.
    top->setMenuReferensNumber(1);
    tray->endPlacingAccessory(*second);
    tray->addSubview(second);
    // Every endPlacingAccessory removes its piece from the placing list, so after both there is
    // nothing left in it.
    EXPECT_TRUE(tray->placing().empty());
    // Level 2 on the plate grid: x = 768/3.7·2 - 30 and y = 100 - 20 + 10 = 90.
    EXPECT_EQ(second->menuPosition(), (Point { 768 / 3.7 * 2 - 30, 100 - 20 + 10 }));
    tray->checkActiveAccessories();
    EXPECT_TRUE(second->panningEnabled());
    EXPECT_FALSE(top->panningEnabled());
    EXPECT_FALSE(at(1, 0)->panningEnabled());
}

TEST_F(AccessoryMenuTest, AReturningCupIsSetAsideAtTheMiddleLevel)
{
    tray->populateForGameState(GameStateCups);
    auto cup = at(3, 2);
    cup->removeFromSuperview();
    at(3, 1)->removeFromSuperview();
    // Both upper cups of column 3 are gone, so the returning cup takes level 1 and its slot gets
    // the odd-column +20 shift: x = 4w + 50 ≈ 652.35, y = 100 + 40 - 55 = 85.
    tray->resetMenuPropertiesForCup(*cup);
    EXPECT_EQ(cup->menuReferensNumber(), 1);
    EXPECT_EQ(cup->menuReferensNumberRow(), 3);
    EXPECT_EQ(cup->menuPosition(), (Point { 768 / 5.1 * 4 + 30 + 20, 100 + 40 - 55 }));
}

TEST_F(AccessoryMenuTest, LayoutPutsHigherLevelsInFrontAndLeavesTheClothsAlone)
{
    tray->populateForGameState(GameStateTableCloth);
    auto const before = pieces();
    tray->layoutForGameState(GameStateTableCloth);
    // The cloth stage's layout must not reorder anything. The vector of the same shared pointers
    // is compared as it was.
    EXPECT_EQ(pieces(), before);

    tray->populateForGameState(GameStatePlates);
    // Scramble the order, then lay out: the lowest level (largest y) comes first.
    tray->sendSubviewToBack(*at(2, 2));
    tray->bringSubviewToFront(*at(0, 0));
    tray->layoutForGameState(GameStatePlates);
    auto const laid = pieces();
    // Subviews go back to front, so ascending levels put level 0 at the back and level 2 in front.
    for (std::size_t i = 1; i < laid.size(); ++i)
        EXPECT_LE(laid[i - 1]->menuReferensNumber(), laid[i]->menuReferensNumber());
    // Plates of one level answer "after" both ways and keep the order they had.
    std::vector<std::shared_ptr<Accessory>> const bottom(laid.begin(), laid.begin() + 3);
    // Level-0 plates were in the order 1, 2, 0 after (0,0) was brought forward, and equal
    // comparisons keep that order.
    EXPECT_EQ(bottom, (std::vector { at(1, 0), at(2, 0), at(0, 0) }));
}

TEST_F(AccessoryMenuTest, ASlideReportsOnceAtItsEndAndAReplacedSlideReportsNothing)
{
    // An unanimated hide reports at once and leaves the layer translated 250 points down.
    tray->setHidden(true, false);
    EXPECT_EQ(trace.take(), "did-disappear");
    EXPECT_EQ(tray->layer().transform(), ui::AffineTransform::makeTranslation(0, 250));
    EXPECT_TRUE(tray->isTrayHidden());

    // The animated slide in has not reported after half a second, so its report is still pending
    // when it is replaced.
    tray->setHidden(false, true);
    advance(0.5);
    EXPECT_EQ(trace.take(), "");
    // The replaced slide in must never report. The slide out reports once, somewhere between 0.6
    // and 1.1 seconds after it starts.
    tray->setHidden(true, true); // replaces the slide in, from where it is now
    advance(0.6);
    EXPECT_EQ(trace.take(), "");
    advance(0.5);
    EXPECT_EQ(trace.take(), "did-disappear");
    EXPECT_EQ(tray->layer().transform(), ui::AffineTransform::makeTranslation(0, 250));
    // When the slide ends it leaves the model transform at the hidden offset with no animation
    // left on the layer.
    EXPECT_FALSE(tray->layer().hasAnimations());
}

TEST_F(AccessoryMenuTest, ASlideCutShortByResigningIsPlayedAgainOnReturn)
{
    tray->setHidden(true, false);
    trace.take();
    tray->setHidden(false, true);
    advance(0.4);
    auto& center = core::NotificationCenter::defaultCenter();
    // Resigning stops the running slide in: its animation is removed and the layer shows the
    // hidden offset again. Even two seconds later neither slide has reported.
    center.post(ui::ApplicationWillResignActiveNotification);
    EXPECT_FALSE(tray->layer().hasAnimations());
    EXPECT_EQ(tray->layer().presentation().transform, ui::AffineTransform::makeTranslation(0, 250)); // back below
    advance(2);
    EXPECT_EQ(trace.take(), "");

    // On return the slide in is played again from the start and reports "did-appear" once, between
    // 0.9 and 1.1 seconds later.
    center.post(ui::ApplicationWillEnterForegroundNotification);
    advance(0.9);
    EXPECT_EQ(trace.take(), "");
    advance(0.2);
    EXPECT_EQ(trace.take(), "did-appear");
    EXPECT_EQ(tray->layer().transform(), ui::AffineTransform::identity());

    // Returning without a cut-short slide replays nothing.
    center.post(ui::ApplicationWillResignActiveNotification);
    center.post(ui::ApplicationWillEnterForegroundNotification);
    advance(1.5);
    EXPECT_EQ(trace.take(), "");
}

} // namespace
