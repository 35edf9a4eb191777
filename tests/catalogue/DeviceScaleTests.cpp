/*
 * Checks that DeviceScale divides the current screen by the 768 × 1024 tablet screen, and that
 * centre points are scaled by the width factor on both axes.
 */
#include "catalogue/DeviceScale.h"

#include "core/Device.h"
#include "ui/View.h"

#include <gtest/gtest.h>

namespace {

struct ScreenCase {
    core::ScreenSize screen;
    ui::Point scale;
    ui::Point centre; // of a view centred at (100, 200)
};

class DeviceScaleOnScreens : public testing::TestWithParam<ScreenCase> { };

INSTANTIATE_TEST_SUITE_P(Screens, DeviceScaleOnScreens,
    testing::Values(ScreenCase{{768, 1024}, {1, 1}, {100, 200}},
        ScreenCase{{375, 667}, {0.48828125, 0.6513671875}, {48.828125, 97.65625}},
        ScreenCase{{384, 640}, {0.5, 0.625}, {50, 100}}));

TEST_P(DeviceScaleOnScreens, ScalesByTheScreenAndCentresByTheWidthFactorAlone)
{
    auto const& c = GetParam();
    core::Device::current().setScreen(c.screen, 2, core::Idiom::Tablet);
    EXPECT_EQ(DeviceScale::scale(), c.scale);
    auto view = ui::View::make({50, 150, 100, 100});
    ASSERT_EQ(view->center(), (ui::Point{100, 200}));
    EXPECT_EQ(DeviceScale::centerPoint(*view), c.centre);
}

// The screen is changed between calls with no reset, so a cached scale would fail the second
// check.
TEST(DeviceScale, ReadsTheScreenAgainAtEveryCall)
{
    core::Device::current().setScreen({768, 1024}, 2, core::Idiom::Tablet);
    EXPECT_EQ(DeviceScale::scale(), (ui::Point{1, 1}));
    core::Device::current().setScreen({384, 640}, 2, core::Idiom::Phone);
    EXPECT_EQ(DeviceScale::scale(), (ui::Point{0.5, 0.625}));
}

} // namespace
