// The play scene on a phone's screen (375 x 667 points, the phone idiom): what the interface file
// frames for the tablet follows the screen, so every piece a child needs lies on the screen and the
// pieces drawn at the phone's size keep their places on the mats and plates.

#include "app/SceneTestSupport.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/CookiePlate.h"
#include "table/DishBowl.h"
#include "table/PlaceMat.h"

#include "ui/Button.h"
#include "ui/Geometry.h"

#include <cmath>

namespace {

constexpr double kPhoneFactor = 375.0 / 768;
ui::Rect const kPhoneScreen { 0, 0, 375, 667 };

bool contains(ui::Rect const& outer, ui::Rect const& inner)
{
    constexpr double slack = 1e-6;
    return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack && inner.maxX() <= outer.maxX() + slack
        && inner.maxY() <= outer.maxY() + slack;
}

class PhoneScene : public scenetest::SceneTest {
protected:
    void SetUp() override
    {
        launchScene({ 375, 667 });
        advanceSeconds(1.5); // the tray has slid in
    }
    ui::Rect onScreen(ui::View const& view) const { return view.convertRectToView(view.bounds(), scene()->view().get()); }
};

} // namespace

TEST_F(PhoneScene, TheTrayAndTheGameOverButtonsLieOnTheScreen)
{
    auto s = scene();
    auto const tray = s->accessoryMenu()->frame();
    EXPECT_TRUE(contains(kPhoneScreen, tray)) << "the tray";
    EXPECT_DOUBLE_EQ(tray.width(), 375);
    EXPECT_DOUBLE_EQ(tray.maxY(), 667) << "at the screen's bottom edge";
    for (auto const& piece : s->accessoryMenu()->subviews())
        EXPECT_TRUE(contains(kPhoneScreen, onScreen(*piece))) << "a cloth in the tray";

    s->gameOverView()->setHidden(false);
    int buttons = 0;
    for (auto const& child : s->menuView()->subviews()) {
        if (!std::dynamic_pointer_cast<ui::Button>(child))
            continue;
        ++buttons;
        EXPECT_TRUE(contains(kPhoneScreen, onScreen(*child))) << "a game-over button";
    }
    EXPECT_EQ(buttons, 2);
}

TEST_F(PhoneScene, MatsAndPlatesShrinkWithTheirPiecesPlaces)
{
    auto s = scene();
    for (auto const& mat : { s->leftSpot(), s->rightSpot(), s->topSpot() }) {
        EXPECT_NEAR(mat->bounds().width(), 380 * kPhoneFactor, 1e-9);
        // A plate's spot lies as far from the mat's middle as on the tablet, times the factor:
        // (140, 180) in a 380-point mat is 50.99 points from its middle.
        auto const spot = mat->accessoryPosition(AccessoryTypePlate);
        auto const middle = ui::Point { mat->bounds().midX(), mat->bounds().midY() };
        EXPECT_NEAR(std::hypot(spot.x - middle.x, spot.y - middle.y), std::hypot(50, 10) * kPhoneFactor, 1e-9);
    }
    for (auto const& plate : { s->leftPlate(), s->middlePlate(), s->rightPlate() }) {
        EXPECT_NEAR(plate->bounds().width(), 210 * kPhoneFactor, 1e-9);
        for (auto const& cookie : { plate->cookie1(), plate->cookie2(), plate->cookie3() }) {
            ASSERT_TRUE(cookie);
            EXPECT_TRUE(plate->bounds().contains(cookie->center())) << "a cookie on its serving plate";
            EXPECT_EQ(cookie->menuPosition(), cookie->center()) << "and its way back to it";
        }
    }
}

TEST_F(PhoneScene, TheBowlSitsAboveTheBottomEdgeAndItsSlideAwayLeavesTheScreen)
{
    auto s = scene();
    auto const bowl = s->dishBowl();
    auto const size = bowl->bounds().size;
    EXPECT_NEAR(size.width, 350 * kPhoneFactor, 1e-9);
    EXPECT_NEAR(size.height, 320 * kPhoneFactor, 1e-9);
    auto const centre = bowl->center();
    EXPECT_NEAR(centre.y + size.height / 2, 667 - 20, 1e-9) << "the tablet's gap to the bottom edge";
    EXPECT_NEAR(centre.x, 384 * kPhoneFactor, 1e-9);
    // Out of sight is a move by the height and 50 points: past the screen's bottom edge.
    EXPECT_GT(centre.y - size.height / 2 + size.height + 50, 667);
}
