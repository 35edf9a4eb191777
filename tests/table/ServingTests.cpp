// The serving plate's three cookies and the pots' pour sound.

#include "TableTestSupport.h"

#include "table/CookiePlate.h"
#include "table/Pot.h"

#include "catalogue/QMSoundManager.h"

#include <gtest/gtest.h>

namespace {

using tabletest::picture;
using ui::Point;

using ServingTest = tabletest::TableTest;

TEST_F(ServingTest, AServingPlateHoldsThreeCookiesThatWaitForItsDelegateAndDesign)
{
    auto plate = CookiePlate::make();
    std::shared_ptr<Accessory> cookies[] = { plate->cookie1(), plate->cookie2(), plate->cookie3() };
    // Each cookie's centre on the plate, which is also the menu position it keeps.
    Point const places[] = { { 80, 120 }, { 160, 140 }, { 120, 80 } };
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cookies[i]);
        EXPECT_EQ(cookies[i]->superview(), plate);
        EXPECT_EQ(cookies[i]->cookiePlate(), plate);
        EXPECT_EQ(cookies[i]->center(), places[i]);
        EXPECT_EQ(cookies[i]->menuPosition(), places[i]);
        // A cookie asks its delegate before entering table mode, so with no delegate it stays in
        // menu mode and has no gesture recognizer.
        EXPECT_EQ(cookies[i]->mode(), AccessoryModeMenu); // no delegate yet: table mode was refused
        EXPECT_TRUE(cookies[i]->gestureRecognizers().empty());
    }

    plate->setAssetIndex(1); // still no delegate: the design changes, the mode does not
    EXPECT_EQ(cookies[0]->image(), picture("cookie_menu_1.png"));

    // RecorderDelegate allows every mode by default.
    auto delegate = std::make_shared<tabletest::RecorderDelegate>(trace);
    plate->setDelegate(delegate);
    plate->setAssetIndex(0);
    // Each of the three cookies asks once for mode 1, the table mode checked just below. After
    // that it has one recognizer and the table picture of design 0.
    EXPECT_EQ(trace.take(), "should 1, should 1, should 1");
    for (auto const& cookie : cookies) {
        EXPECT_EQ(cookie->gestureRecognizers().size(), 1u);
        EXPECT_EQ(cookie->mode(), AccessoryModeTable);
        EXPECT_EQ(cookie->image(), picture("cookie_table_0.png"));
    }
    EXPECT_EQ(cookies[0]->highlight()->image(), picture("cookie_highlight_0.png"));

    EXPECT_FALSE(plate->isEmpty());
    for (auto const& cookie : cookies)
        cookie->removeFromSuperview();
    // The plate reports empty only after all three cookies have left it.
    EXPECT_TRUE(plate->isEmpty());
}

TEST_F(ServingTest, APotPoursWithOneLoopingSoundThatPausesAndResumes)
{
    auto delegate = std::make_shared<tabletest::RecorderDelegate>(trace);
    auto pot = Pot::make();
    pot->setDelegate(delegate);
    pot->setPotType(1);
    // setPotType enters table mode without asking the delegate, as the empty trace shows.
    EXPECT_EQ(pot->mode(), AccessoryModeTable); // without asking anyone
    EXPECT_EQ(trace.take(), "");
    EXPECT_EQ(pot->assetIndex(), 1);
    // Pot type 1 has its own spout; type 0's is (25, 54).
    EXPECT_EQ(pot->pourPoint(), (Point { 25, 52 }));
    EXPECT_EQ(pot->image(), picture("pot_table_1.png"));

    pot->setMode(AccessoryModePouring);
    EXPECT_EQ(pot->image(), picture("pot_pouring_1.png"));
    // Lifting between two pours pauses the sound, and pouring again resumes it instead of starting
    // a new one.
    pot->setMode(AccessoryModeLifted);
    pot->setMode(AccessoryModePouring);
    EXPECT_EQ(tabletest::takeSounds(), "play pourtea.caf, pause pourtea.caf, resume pourtea.caf");
    // Collects the players bound to this pot's sound context. There must be exactly one, looping
    // endlessly (-1 loops).
    std::vector<std::shared_ptr<QMAudioPlayer>> potSounds;
    for (auto const& player : QMSoundManager::sharedSoundManager().soundPlayers())
        if (player->context() == pot->soundContext())
            potSounds.push_back(player);
    ASSERT_EQ(potSounds.size(), 1u);
    EXPECT_EQ(potSounds[0]->numberOfLoops(), -1);

    // A refused change away from pouring pauses and at once resumes the sound.
    delegate->allowModes = false;
    // The delegate refuses, so the pot stays pouring, but the trace still shows a pause followed
    // by a resume.
    pot->setMode(AccessoryModeTable);
    EXPECT_EQ(pot->mode(), AccessoryModePouring);
    EXPECT_EQ(tabletest::takeSounds(), "pause pourtea.caf, resume pourtea.caf");

    // Stops the looping player and drains the stop from the trace, so the next test starts silent.
    QMSoundManager::sharedSoundManager().stopSoundEffect(pot->soundContext());
    tabletest::takeSounds();
}

TEST_F(ServingTest, TheTeaPotHasItsOwnSpoutAndOtherPotTypesChangeNothingElse)
{
    auto pot = Pot::make();
    pot->setPotType(0);
    EXPECT_EQ(pot->pourPoint(), (Point { 25, 54 }));
    EXPECT_EQ(pot->image(), picture("pot_table_0.png"));
    // An unknown type 7 is stored, but the spout and design index stay as they were for type 0.
    pot->setPotType(7);
    EXPECT_EQ(pot->potType(), 7);
    EXPECT_EQ(pot->pourPoint(), (Point { 25, 54 }));
    EXPECT_EQ(pot->assetIndex(), 0);
}

} // namespace
