// The scene settings over "GameAssets.plist": one shared instance per run, points and values per
// scene, and a missing list.
#include "GameSettings.h"

#include "core/Bundle.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// A main bundle of its own for the test, with or without a "GameAssets.plist".
class SettingsBundle : public ::testing::Test {
protected:
    // The plist text, or no file for a null argument, goes into a folder named after the process
    // id, and that folder becomes the main bundle the settings read.
    void useList(char const* plist)
    {
        std::filesystem::create_directories(m_folder);
        if (plist)
            std::ofstream(m_folder / "GameAssets.plist") << plist;
        core::Bundle::setMainBundlePath(m_folder);
    }
    void TearDown() override
    {
        // The main bundle path is reset before the folder is deleted, so later tests do not
        // resolve resources in a removed directory.
        core::Bundle::setMainBundlePath({});
        std::filesystem::remove_all(m_folder);
    }

private:
    // The process id keeps separate test processes from writing into one folder.
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() / ("game-settings-" + std::to_string(::getpid()));
};

// The list holds each case the tests read: a point with a fraction, a pair without braces, an
// integer, and a scene dictionary with a padded negative point and a real.
constexpr char const* kList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>startButton</key><string>{384, 700.5}</string>
  <key>notAPoint</key><string>384, 700</string>
  <key>number</key><integer>7</integer>
  <key>menu</key><dict>
    <key>logo</key><string>{ -12 , 40 }</string>
    <key>speed</key><real>1.5</real>
  </dict>
</dict></plist>)";

} // namespace

// sharedGameSettings() makes the instance, so make() afterwards answers null. A change through one
// handle shows through the other, and the start scene begins unloaded.
TEST_F(SettingsBundle, TheFirstInstanceMadeIsTheSharedOneAndLaterDirectOnesAreNothing)
{
    useList(kList);
    auto shared = GameSettings::sharedGameSettings();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GameSettings::sharedGameSettings(), shared);
    EXPECT_EQ(GameSettings::make(), nullptr);
    shared->setIsIPad(true);
    EXPECT_TRUE(GameSettings::sharedGameSettings()->isIPad());
    EXPECT_FALSE(shared->startSceneLoaded());
}

// In the reverse order, make() becomes what sharedGameSettings() answers, and a second make()
// still gives null.
TEST_F(SettingsBundle, ADirectConstructionFirstBecomesTheSharedInstance)
{
    useList(kList);
    auto made = GameSettings::make();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GameSettings::sharedGameSettings(), made);
    EXPECT_EQ(GameSettings::make(), nullptr);
}

TEST_F(SettingsBundle, PointsAndValuesAtTheTopAndPerScene)
{
    useList(kList);
    auto settings = GameSettings::sharedGameSettings();
    EXPECT_EQ(settings->pointForKey("startButton"), (ui::Point { 384, 700.5 }));
    EXPECT_EQ(settings->pointForKey("logo", "menu"), (ui::Point { -12, 40 }));
    ASSERT_NE(settings->valueForKey("speed", "menu"), nullptr);
    EXPECT_DOUBLE_EQ(settings->valueForKey("speed", "menu")->realValue(), 1.5);
    // Whatever is not a point text reads as (0, 0); whatever is not there is nothing.
    for (auto key : { "missing", "notAPoint", "number", "menu" })
        EXPECT_EQ(settings->pointForKey(key), (ui::Point {})) << key;
    // A missing scene and a top-level key asked for under a scene both read as the zero point.
    EXPECT_EQ(settings->pointForKey("logo", "missing"), (ui::Point {}));
    EXPECT_EQ(settings->pointForKey("startButton", "menu"), (ui::Point {}));
    EXPECT_EQ(settings->valueForKey("speed", "missing"), nullptr);
    EXPECT_EQ(settings->valueForKey("speed", "startButton"), nullptr) << "a scene that is not a dictionary";
}

TEST_F(SettingsBundle, WithoutTheListEveryPointIsZeroAndEveryValueNothing)
{
    // A null list writes no file, so the bundle folder exists without a GameAssets.plist.
    useList(nullptr);
    auto settings = GameSettings::sharedGameSettings();
    EXPECT_EQ(settings->pointForKey("startButton"), (ui::Point {}));
    EXPECT_EQ(settings->pointForKey("logo", "menu"), (ui::Point {}));
    EXPECT_EQ(settings->valueForKey("speed", "menu"), nullptr);
}

// The table is shared so that the same cases run under the default locale and under a
// decimal-comma one.
void expectOnlyTwoNumbersInBracesMakeAPoint()
{
    struct Case {
        char const* text;
        ui::Point point;
    };
    // Whitespace around the braces and numbers is allowed, and signs and exponents parse, e.g.
    // "{1e2, 0}" reads as (100, 0). A single number, a missing brace, trailing text, parentheses,
    // letters or nan all give (0, 0).
    for (auto const& [text, point] : std::initializer_list<Case> {
             { "{1, 2}", { 1, 2 } },
             { "{1.5,-2.25}", { 1.5, -2.25 } },
             { "  { 3 , 4 }  ", { 3, 4 } },
             { "{1e2, 0}", { 100, 0 } },
             { "", {} },
             { "{1}", {} },
             { "{1, 2", {} },
             { "{1, 2} tail", {} },
             { "(1, 2)", {} },
             { "{a, b}", {} },
             { "{nan, 1}", {} },
             { "{12.5, -3}", { 12.5, -3 } },
             { "{+0.25,1E-1}", { 0.25, 0.1 } },
         })
        EXPECT_EQ(GameSettings::pointFromString(text), point) << text;
}

TEST(GameSettingsPointText, OnlyTwoNumbersInBracesMakeAPoint)
{
    expectOnlyTwoNumbersInBracesMakeAPoint();
}

// GTK takes the locale from the environment; one with a decimal comma changes nothing.
TEST(GameSettingsPointText, ReadTheSameUnderADecimalCommaLocale)
{
    // When the comma locale cannot be made, the test fails instead of running the table under the
    // default locale.
    testsupport::CommaLocale commaLocale;
    ASSERT_TRUE(commaLocale.isActive()) << "localedef cannot make a test locale here (scripts/packages.txt: locales)";
    expectOnlyTwoNumbersInBracesMakeAPoint();
}
