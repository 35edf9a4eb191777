// The app's start-up, intro and menu, launched for real in the headless host.

#include "app/AppTestSupport.h"

#include "IntroViewController.h"
#include "MenuViewController.h"
#include "ZorbelAppDelegate.h"
#include "ZorbelViewController.h"

#include "KeluBrimble/KDParentalLock.h"
#include "KeluBrimble/KDTextFieldYear.h"
#include "KeluBrimble/KDUtils.h"
#include "catalogue/QMSoundManager.h"
#include "promotion/BrimbleService.h"

#include "media/MoviePlayer.h"
#include "services/Settings.h"

#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/RenderTree.h"
#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using apptest::AppTest;
using apptest::enterButton;
using apptest::screenCenter;
using apptest::shownGate;

namespace {

// Where the promotion service stands: loading the app list from launch on (these tests name no
// cross-promotion address, so no answer comes), a show pending once the menu asked for the tile, hidden
// on play.
BrimbleServiceState promoState()
{
    return BrimbleService::sharedInstance()->state();
}

core::UserDefaults& defaults()
{
    return core::UserDefaults::standard();
}

// Reads the whole file into a string. A file that cannot be opened inserts nothing and gives an
// empty string, so the synchronisation check below fails instead of throwing.
std::string fileText(std::filesystem::path const& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// --- Launch and the first-launch settings ---

TEST_F(AppTest, FirstLaunchStoresTheThreeSwitchesSynchronisesThemAndCountsTheLaunch)
{
    launch();
    // For each switch, the persistent domain must hold a real boolean true, not just something
    // boolForKey reads as true. The key's name must also appear in the defaults file on disk,
    // which shows the write was synchronised and not only held in memory.
    for (auto key : { kSoundEnabledKey, kCrossPromotionEnabledKey, kForParentsEnabledKey }) {
        auto stored = defaults().persistentDomain();
        ASSERT_TRUE(stored.contains(key)) << key;
        EXPECT_TRUE(stored.at(key).isBool() && defaults().boolForKey(key)) << key;
        EXPECT_NE(fileText(defaults().file()).find(key), std::string::npos) << key << " was not synchronised";
    }
    // The defaults start empty, so the first launch takes the count from nothing to 1.
    EXPECT_EQ(defaults().integerForKey(kLaunchCountKey), 1);
    EXPECT_EQ(promoState(), BrimbleServiceStateLoadingAppList) << "the service started its load";
    ASSERT_NE(menu(), nullptr);
    // The first launch writes the parents' switch as true, so the button keeps its place in the
    // view tree; NotFirstLaunch shows the opposite case.
    EXPECT_NE(menu()->forParentsButton()->superview(), nullptr) << "the parents' button stays";
}

TEST_F(AppTest, LaunchPutsTheMenuUnderTheIntroAndTheWindowOnScreen)
{
    launch();
    auto nav = navigation();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(delegate()->window()->rootViewController(), nav);
    // The menu is the navigation's only controller, but it stays hidden and unappeared while the
    // intro appears over it.
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers()[0], menu());
    EXPECT_TRUE(menu()->view()->isHidden());
    EXPECT_FALSE(menu()->isAppearing()) << "the menu does not appear under the intro";
    ASSERT_NE(intro(), nullptr);
    EXPECT_TRUE(intro()->isAppearing());
    EXPECT_EQ(ui::Window::keyWindow(), delegate()->window());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
    // The headless host offers no connection, which is also why the promotion load never gets an
    // answer.
    EXPECT_FALSE(delegate()->hasInternetConnection());
}

// Parameterised by whatever value the cross-promotion switch already holds before launch.
class NotFirstLaunch : public AppTest, public testing::WithParamInterface<core::Value> { };

// Names go by index, so their order must match the values given to INSTANTIATE_TEST_SUITE_P below:
// true, false, integer zero, then text.
std::string notFirstLaunchName(testing::TestParamInfo<core::Value> const& info)
{
    char const* const names[] = { "Yes", "No", "Zero", "Text" };
    return names[info.index];
}

TEST_P(NotFirstLaunch, WritesNoSwitchAndAMissingParentsSwitchRemovesTheParentsButton)
{
    // With any type of cross-promotion value already stored and a count of 4, launch writes
    // neither of the other switches. It leaves the stored value exactly as it was, even false,
    // zero or text.
    host.setDefault(kCrossPromotionEnabledKey, GetParam());
    host.setDefault(kLaunchCountKey, core::Value(std::int64_t(4)));
    launch();
    EXPECT_FALSE(defaults().objectForKey(kSoundEnabledKey));
    EXPECT_FALSE(defaults().objectForKey(kForParentsEnabledKey));
    EXPECT_EQ(defaults().objectForKey(kCrossPromotionEnabledKey), GetParam()) << "left as it was";
    // The stored count goes up by one, from 4 to 5.
    EXPECT_EQ(defaults().integerForKey(kLaunchCountKey), 5);
    ASSERT_NE(menu()->forParentsButton(), nullptr);
    // The button object still exists, but with the parents' switch absent it has been taken out of
    // the view tree.
    EXPECT_EQ(menu()->forParentsButton()->superview(), nullptr);
}

TEST_F(AppTest, TheLaunchCountStopsAtTheLargestInteger)
{
    // The count starts at the largest 64-bit value and must stay there rather than wrap round to
    // the most negative one.
    host.setDefault(kLaunchCountKey, core::Value(std::numeric_limits<std::int64_t>::max()));
    launch();
    EXPECT_EQ(defaults().integerForKey(kLaunchCountKey), std::numeric_limits<std::int64_t>::max());
}

INSTANTIATE_TEST_SUITE_P(WhateverItsValue, NotFirstLaunch,
    testing::Values(core::Value(true), core::Value(false), core::Value(std::int64_t(0)), core::Value("maybe")),
    notFirstLaunchName);

// --- The intro ---

TEST_F(AppTest, ATouchOnTheIntroPausesTheMovieShowsTheMenuAndDismissesTheIntro)
{
    launch();
    // A weak pointer keeps the intro alive only through intro(), so expired() later proves the
    // dismissal released it.
    std::weak_ptr<IntroViewController> shown = intro();
    ASSERT_NE(shown.lock(), nullptr);
    auto player = shown.lock()->player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPlaying());

    // Half a second into the movie, a tap anywhere on the intro pauses the player.
    advanceSeconds(0.5);
    tap({ 384, 300 });
    EXPECT_FALSE(player->isPlaying());
    // The menu is unhidden at once, but it only appears when the dismissal transition ends, so the
    // promotion service is still loading.
    EXPECT_FALSE(menu()->view()->isHidden());
    EXPECT_TRUE(navigation()->isTransitioning()) << "the dismissal runs";
    EXPECT_EQ(promoState(), BrimbleServiceStateLoadingAppList) << "the menu has not appeared yet";

    // Another half second lets the dismissal finish. The menu's appearance then asks for the tile.
    advanceSeconds(0.5);
    EXPECT_EQ(intro(), nullptr);
    EXPECT_TRUE(shown.expired()) << "the dismissal let go of the intro";
    EXPECT_TRUE(menu()->isAppearing());
    EXPECT_EQ(promoState(), BrimbleServiceStateShowPending);
}

TEST_F(AppTest, WhileTheIntroPlaysThePicturesOfTheMenusRevealAreMadeReady)
{
    launch();
    auto const window = delegate()->window();
    // With prepared true, the lambda gives the pictures the render tree lists for preparing.
    // Otherwise it gives every image the tree's nodes draw, in node order. The comparison below
    // needs the same image objects in the same order.
    auto const pictures = [&](bool prepared) {
        auto tree = ui::RenderTree::build(*window, core::RunLoop::main().now());
        if (prepared)
            return tree->picturesToPrepare();
        std::vector<std::shared_ptr<ui::Image const>> drawn;
        for (auto const& node : tree->nodes()) {
            if (node.image)
                drawn.push_back(node.image);
        }
        return drawn;
    };
    auto const ready = pictures(true);
    // During the intro, the hidden menu's pictures are already listed for preparing.
    EXPECT_FALSE(ready.empty());
    skipIntro();
    EXPECT_EQ(pictures(false), ready) << "what the revealed menu draws, back to front";
    // Once the menu is revealed, nothing is left to prepare.
    EXPECT_TRUE(pictures(true).empty());
}

TEST_F(AppTest, TheMovieEndingShowsTheMenuAndDismissesTheIntro)
{
    launch();
    auto player = intro()->player();
    ASSERT_NE(player, nullptr);
    auto length = player->duration();
    ASSERT_TRUE(length) << "the generated movie has a length";

    // This stops 0.1 s before the movie's end, so the menu is still hidden. Advancing 0.2 s more
    // crosses the end by 0.1 s, and the reveal and dismissal follow.
    host.advance(*length - core::seconds(0.1));
    EXPECT_TRUE(menu()->view()->isHidden());
    EXPECT_FALSE(intro()->hasFinished());

    advanceSeconds(0.2);
    EXPECT_FALSE(menu()->view()->isHidden());
    EXPECT_TRUE(navigation()->isTransitioning());
    advanceSeconds(0.5);
    EXPECT_EQ(intro(), nullptr);
    EXPECT_EQ(promoState(), BrimbleServiceStateShowPending);
}

namespace {

// Counts the finish calls. Replacing the intro's delegate with this one means nothing dismisses
// the intro.
class RecordingIntroDelegate final : public IntroViewControllerDelegate {
public:
    void introViewControllerDidFinish(IntroViewController&) override { ++calls; }
    int calls = 0;
};

} // namespace

class IntroEndsOnce : public AppTest, public testing::WithParamInterface<std::string> { };

// Each event: "touch" on the intro, or "end" (the player's did-play-to-end notification).
TEST_P(IntroEndsOnce, HoweverItsEndsFollowOneAnother)
{
    launch();
    auto shown = intro();
    ASSERT_NE(shown, nullptr);
    auto recorder = std::make_shared<RecordingIntroDelegate>();
    shown->setDelegate(recorder); // tells, but dismisses nothing: the intro stays to be touched again
    std::istringstream events(GetParam());
    // Reads the events word by word. Any word other than "touch" posts the end notification, with
    // the intro's own player as its object.
    for (std::string event; events >> event;) {
        if (event == "touch")
            tap({ 384, 500 });
        else
            core::NotificationCenter::defaultCenter().post(media::MoviePlayer::kDidPlayToEndNotification, shown->player());
        // Each event is followed by 0.1 s, so the second one comes while the first has already
        // been handled.
        advanceSeconds(0.1);
    }
    advanceSeconds(30); // the movie's own end, had it gone on
    // In all four orders, and after the movie's own end too, the delegate hears exactly one
    // finish.
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_TRUE(shown->hasFinished());
}

INSTANTIATE_TEST_SUITE_P(Sequences, IntroEndsOnce, testing::Values("touch touch", "touch end", "end touch", "end end"),
    [](auto const& info) {
        auto name = info.param;
        // Test names allow no spaces, so "touch end" becomes "touch_end".
        name[name.find(' ')] = '_';
        return name;
    });

// Each case pairs a screen scale with the expected movie file name.
class IntroMovie : public AppTest, public testing::WithParamInterface<std::pair<double, char const*>> { };

TEST_P(IntroMovie, IsChosenByTheScreenScale)
{
    auto [scale, file] = GetParam();
    // Uses a 768 x 1024 screen at the given scale.
    launch({ 768, 1024 }, scale);
    ASSERT_NE(intro()->player(), nullptr);
    EXPECT_EQ(intro()->player()->file().filename(), file);
}

// Only scale 2 picks the -ipadhd movie; scales 1 and 3 both get the plain one.
INSTANTIATE_TEST_SUITE_P(Scales, IntroMovie,
    testing::Values(std::pair { 1.0, "intro.m4v" }, std::pair { 2.0, "intro-ipadhd.m4v" }, std::pair { 3.0, "intro.m4v" }),
    [](auto const& info) { return "Scale" + std::to_string(int(info.param.first)); });

// A movie that is missing, or that the player cannot play, ends the intro as soon as it has appeared;
// a movie the player cannot play says why in one system log line.
class IntroWithoutMovie : public AppTest, public testing::WithParamInterface<char const*> { };

TEST_P(IntroWithoutMovie, EndsTheIntroAsSoonAsItHasAppeared)
{
    std::string const movie = GetParam(); // "missing", or the bytes of intro.m4v
    // A main bundle with the interface files and settings, and that movie.
    auto const real = core::Bundle::main()->resourcePath();
    auto const folder = host.defaultsDirectory() / "resources-without-movies";
    std::filesystem::create_directories(folder);
    for (auto name : { "MainWindow.json", "MenuViewController.json", "Info.plist", "Settings.plist" })
        std::filesystem::copy_file(real / name, folder / name);
    if (movie != "missing")
        std::ofstream(folder / "intro.m4v", std::ios::binary) << movie;
    core::Bundle::setMainBundlePath(folder);

    launch();
    ASSERT_NE(intro(), nullptr);
    // A player exists exactly when a movie file was written.
    EXPECT_EQ(intro()->player() == nullptr, movie == "missing");
    // The intro has already finished at launch, with no time advanced.
    EXPECT_TRUE(intro()->hasFinished());
    EXPECT_FALSE(menu()->view()->isHidden());
    advanceSeconds(0.5);
    EXPECT_EQ(intro(), nullptr);
    EXPECT_TRUE(menu()->isAppearing());
    int movieLines = 0;
    // Counts the system log lines that name the movie file; each comparison adds 0 or 1.
    for (auto const& line : host.trace().lines())
        movieLines += line.find(" system ") != std::string::npos && line.find("intro.m4v") != std::string::npos;
    EXPECT_EQ(movieLines, movie == "missing" ? 0 : 1) << host.trace().text();

    // Restores the real bundle and drops cached named images, so later tests load pictures from
    // the real bundle again.
    core::Bundle::setMainBundlePath({});
    ui::Image::clearNamedCache();
}

INSTANTIATE_TEST_SUITE_P(Movies, IntroWithoutMovie, testing::Values("missing", "", "not a movie at all, just text"),
    [](auto const& info) { return std::string(info.param == std::string("missing") ? "Missing" : *info.param ? "Garbage" : "Empty"); });

// --- The sound set-up ---

TEST_F(AppTest, SoundSwitchedOffMutesMusicAndEffectsFromTwoSecondsOn)
{
    // A stored cross-promotion value makes this a later launch, so the stored false for sound is
    // kept and not overwritten.
    host.setDefault(kCrossPromotionEnabledKey, core::Value(true));
    host.setDefault(kSoundEnabledKey, core::Value(false));
    launch();
    auto& sound = QMSoundManager::sharedSoundManager();
    // At 1.9 s nothing is muted yet; the mute is applied only from the two-second mark.
    advanceSeconds(1.9);
    EXPECT_FALSE(sound.soundEffectsMuted());
    EXPECT_FALSE(sound.backgroundMusicMuted());

    advanceSeconds(0.1);
    // Waits for the delegate's background start-up to finish before the mute flags are read.
    delegate()->waitForBackgroundStartup();
    EXPECT_TRUE(sound.soundEffectsMuted());
    EXPECT_TRUE(sound.backgroundMusicMuted());
}

TEST_F(AppTest, SoundSwitchedOnLeavesBothUnmuted)
{
    launch(); // the first launch switches sound on
    advanceSeconds(2);
    delegate()->waitForBackgroundStartup();
    EXPECT_FALSE(QMSoundManager::sharedSoundManager().soundEffectsMuted());
    EXPECT_FALSE(QMSoundManager::sharedSoundManager().backgroundMusicMuted());
}

// --- The menu ---

struct LayoutCase {
    // Each case gives the screen size for launch, the expected scale of the play button's
    // transform, and its expected centre.
    core::ScreenSize screen;
    ui::Point scale;
    ui::Point playCenter;
};

class MenuLayout : public AppTest, public testing::WithParamInterface<LayoutCase> { };

TEST_P(MenuLayout, ScalesAndPlacesThePlayButtonForTheScreen)
{
    auto const& c = GetParam();
    launch(c.screen);
    auto play = menu()->playButton();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->transform(), ui::AffineTransform::makeScale(c.scale.x, c.scale.y));
    EXPECT_DOUBLE_EQ(play->center().x, c.playCenter.x);
    EXPECT_DOUBLE_EQ(play->center().y, c.playCenter.y);
    skipIntro();
    EXPECT_EQ(menu()->view()->frame(), (ui::Rect { 0, 0, c.screen.width, c.screen.height }));
    // The background fills the screen, scaled alike both ways, with a picture of nearly the screen's
    // own shape (a phone's is drawn for it): nothing on it is stretched, little is cut off.
    auto const background = std::dynamic_pointer_cast<ui::ImageView>(menu()->view()->subviews().front());
    ASSERT_TRUE(background && background->image());
    EXPECT_EQ(background->frame(), menu()->view()->bounds());
    EXPECT_EQ(background->contentMode(), ui::ContentMode::ScaleAspectFill);
    auto const picture = background->image()->size();
    // The picture's shape must be within 0.05 of the screen's; for 768 x 1024 that shape is 0.75.
    EXPECT_NEAR(picture.width / picture.height, c.screen.width / c.screen.height, 0.05);
    EXPECT_DOUBLE_EQ(play->center().x, c.playCenter.x) << "the screen's size does not move it again";
    EXPECT_DOUBLE_EQ(play->center().y, c.playCenter.y);
}

// For 375 x 667 the factor is 375/768 ≈ 0.488, which makes the canvas 500 high with (667 − 500)/2
// = 83.5 above it. The button's centre is then 384 × 0.488 = 187.5 across and 700 × 0.488 + 83.5 ≈
// 425.3 down.
INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout,
    // A phone takes the smaller factor both ways, so the button stays round, and centres the canvas:
    // 384 x 640 shows it 512 points high, 64 below the top edge.
    testing::Values(LayoutCase { { 768, 1024 }, { 1, 1 }, { 384, 700 } }, LayoutCase { { 384, 640 }, { 0.5, 0.5 }, { 192, 414 } },
        LayoutCase { { 375, 667 }, { 375.0 / 768, 375.0 / 768 }, { 187.5, 700 * 375.0 / 768 + (667 - 500) / 2.0 } }),
    [](auto const& info) { return std::to_string(int(info.param.screen.width)) + "x" + std::to_string(int(info.param.screen.height)); });

TEST_F(AppTest, ThePromotionTileIsAskedForAfterTheIntroAndAfterEachReturnFromPlay)
{
    launch();
    EXPECT_EQ(promoState(), BrimbleServiceStateLoadingAppList);
    skipIntro();
    EXPECT_EQ(promoState(), BrimbleServiceStateShowPending);

    // Two rounds of play. The tap hides the tile at once, and half a second presents the scene
    // with a cross-dissolve while the menu is not appearing. Dismissing and half a second more
    // bring the menu back, which asks for the tile again.
    for (int round = 2; round <= 3; ++round) {
        tap({ 384, 700 }); // play
        EXPECT_EQ(promoState(), BrimbleServiceStateHidden) << "round " << round;
        advanceSeconds(0.5);
        auto scene = std::dynamic_pointer_cast<ZorbelViewController>(navigation()->presentedViewController());
        ASSERT_NE(scene, nullptr) << "play presents a scene";
        EXPECT_EQ(scene->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
        EXPECT_FALSE(menu()->isAppearing());
        EXPECT_EQ(promoState(), BrimbleServiceStateHidden) << "round " << round;

        navigation()->dismissViewController(true); // what the scene's home button does
        advanceSeconds(0.5);
        EXPECT_EQ(navigation()->presentedViewController(), nullptr);
        EXPECT_EQ(promoState(), BrimbleServiceStateShowPending) << "round " << round;
    }
}

TEST_F(AppTest, WithCrossPromotionOffTheTileIsNeverAskedForButTheLoadStillRuns)
{
    // With the switch false, the tile is never asked for. The state ends Hidden only because play
    // hides it.
    host.setDefault(kCrossPromotionEnabledKey, core::Value(false));
    launch();
    skipIntro();
    tap({ 384, 700 });
    advanceSeconds(0.5);
    navigation()->dismissViewController(true);
    advanceSeconds(0.5);
    EXPECT_EQ(promoState(), BrimbleServiceStateHidden) << "play hides the tile all the same";
    // One "App Started" line in the analytics trace shows the service started anyway.
    EXPECT_EQ(count("analytics", "App Started"), 1u) << "the service came up";
}

class ParentsGate : public AppTest {
protected:
    // The analytics lines of `event`, under its own name (usage analytics) or the cloud's form of it
    // ("lock_screen_impression"), whichever clients are running.
    std::vector<std::string> events(std::string const& event)
    {
        // Builds the cloud form of the name: letters and digits are lower-cased, and each run of
        // other characters becomes one underscore, never a leading one. For example, "Lock Screen
        // - Impression" gives lock, then an underscore for the space, then screen. The " - "
        // yields a single underscore, since one is already last, and impression follows, giving
        // "lock_screen_impression".
        std::string cloudName;
        for (char c : event) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                cloudName += char(std::tolower(static_cast<unsigned char>(c)));
            else if (!cloudName.empty() && cloudName.back() != '_')
                cloudName += '_';
        }
        // The leading space makes each name match only where a word begins in the trace text. The
        // two lists are simply joined.
        auto lines = traceTexts("analytics", " " + event);
        for (auto& line : traceTexts("analytics", " " + cloudName))
            lines.push_back(std::move(line));
        return lines;
    }
    std::size_t eventCount(std::string const& event) { return events(event).size(); }

    // Skips the intro, presses the parents' button and answers the gate.
    void pressParentsAndAnswer(bool accepted)
    {
        launch();
        skipIntro();
        tap({ 68, 974 }); // the parents' button, bottom left (the promotion tile takes the bottom-right corner)
        // Looks the gate up in the window; null means the button showed nothing.
        auto gate = shownGate(*delegate()->window());
        ASSERT_NE(gate, nullptr) << "the parents' button shows the gate";
        // The usage client logs the click at most once, and the total across both forms must be
        // one more. The cloud form is therefore logged exactly once.
        auto const usage = count("analytics", "usage For Parents - Clicks Home Screen Icon");
        EXPECT_LE(usage, 1u);
        EXPECT_EQ(eventCount("For Parents - Clicks Home Screen Icon"), usage + 1) << "once to each running client";
        if (accepted) {
            // A year of birth 30 years back, typed on the on-screen number pad, then enter.
            tap(screenCenter(*gate->yearTextView()));
            advanceSeconds(0.5);
            // Types the wall-clock year minus 30, digit by digit, on the shared on-screen
            // keyboard.
            for (char digit : std::to_string(core::yearOf(core::RunLoop::main().wallNow()) - 30))
                tap(screenCenter(*ui::Keyboard::shared()->keyFor(digit)));
            tap(screenCenter(*enterButton(*gate)));
        } else {
            tap({ 20, 20 }); // the dimmed backdrop
        }
        // At least one answer must be logged straight after answering, with no time advanced.
        auto const answers = eventCount("Lock Screen - Impression");
        EXPECT_GE(answers, 1u) << "answered at once";
        // A second backdrop tap a second later must log no further answer, and the gate must be
        // gone from the window.
        advanceSeconds(1);
        tap({ 20, 20 });
        advanceSeconds(1);
        EXPECT_EQ(eventCount("Lock Screen - Impression"), answers) << "one answer only";
        EXPECT_EQ(gate->superview(), nullptr);
        EXPECT_EQ(shownGate(*delegate()->window()), nullptr);
    }
};

TEST_F(ParentsGate, AnAcceptedYearLogsTheUnlockAndOpensTheParentsPageInline)
{
    pressParentsAndAnswer(true);
    auto unlocks = events("Lock Screen - Impression");
    ASSERT_FALSE(unlocks.empty());
    // The first unlock line carries both the context and a yes.
    EXPECT_NE(unlocks[0].find(R"("context":"for parents")"), std::string::npos) << unlocks[0];
    EXPECT_NE(unlocks[0].find(R"("unlocks":"yes")"), std::string::npos) << unlocks[0];
    // This local `host` shadows the fixture's host for the rest of the test. The opened address is
    // built from the settings' host name under a fixed path.
    auto host = services::Settings::shared().text(MenuViewController::kParentsPageHostSetting);
    ASSERT_TRUE(host) << "the settings name the parents' page host";
    EXPECT_EQ(BrimbleService::sharedInstance()->lastOpenedURL(), "https://" + *host + "/for-parents/kelu-zorbel/");
}

TEST_F(ParentsGate, ARefusedYearLogsTheRefusalAndOpensNothing)
{
    pressParentsAndAnswer(false);
    auto unlocks = events("Lock Screen - Impression");
    ASSERT_FALSE(unlocks.empty());
    EXPECT_NE(unlocks[0].find(R"("unlocks":"no")"), std::string::npos) << unlocks[0];
    // A refused year leaves the last opened address empty.
    EXPECT_EQ(BrimbleService::sharedInstance()->lastOpenedURL(), "");
}

// Not a check: writes docs/screenshots/gate.png (the gate over the menu) and gate-keyboard.png (a
// year typed on the number pad), with the kit's fonts registered as the kit does at launch.
TEST_F(ParentsGate, DISABLED_WriteScreenshots)
{
    launch();
    skipIntro();
    // Loads the kit's bundle and registers each of its two fonts from the .otf file of the same
    // name, asserting that each registration succeeds.
    auto kit = KDUtils::frameworkBundle();
    ASSERT_TRUE(kit);
    for (auto name : { KDParentalLock::kBlackFontName, KDParentalLock::kLightFontName })
        ASSERT_TRUE(ui::Font::registerFontFile(*kit->pathForFile(std::string(name) + ".otf"), name));
    tap({ 68, 974 }); // the parents' button, bottom left (the promotion tile takes the bottom-right corner)
    advanceSeconds(0.5);
    auto gate = shownGate(*delegate()->window());
    ASSERT_NE(gate, nullptr);
    // Writes under the source tree named by the build's ZORBEL_SOURCE_DIR, creating the folder if
    // needed.
    std::filesystem::path const folder = std::filesystem::path(ZORBEL_SOURCE_DIR) / "docs" / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(host.writeScreenshot(folder / "gate.png"));
    tap(screenCenter(*gate->yearTextView()));
    advanceSeconds(0.5);
    // Only three digits are typed, so the second shot shows a year partly entered.
    for (char digit : std::string("198"))
        tap(screenCenter(*ui::Keyboard::shared()->keyFor(digit)));
    advanceSeconds(0.5);
    EXPECT_TRUE(host.writeScreenshot(folder / "gate-keyboard.png"));
}

TEST_F(ParentsGate, AMissingOrMalformedHostSettingOpensNothingAndSaysSo)
{
    // Keeps the shared settings to restore after the gate flow.
    auto const saved = services::Settings::shared();
    // The empty value leaves the key out entirely. Each other value is present but is not a bare
    // host name, and parentsPageAddress must give none for every one of them.
    for (auto value : { "", "evil.example/path?", "user@host", "two words" }) {
        core::Value::Dictionary settings;
        if (*value)
            settings[MenuViewController::kParentsPageHostSetting] = core::Value(value);
        services::Settings::setShared(services::Settings(settings));
        EXPECT_EQ(MenuViewController::parentsPageAddress(), std::nullopt) << value;
    }
    // Empty settings during the whole gate flow mean an accepted year has no address to open. An
    // assertion failing inside the helper returns only from the helper, so the restore below still
    // runs.
    services::Settings::setShared(services::Settings());
    pressParentsAndAnswer(true);
    services::Settings::setShared(saved);
    EXPECT_EQ(BrimbleService::sharedInstance()->lastOpenedURL(), "");
    // The system trace must say why nothing was opened.
    EXPECT_GE(count("system", "ParentsPageHost is missing or not a host name"), 1u);
}

TEST_F(AppTest, HideSplashFadesTheViewOutThenTakesItAway)
{
    launch();
    skipIntro();
    // A full-screen view is added over the menu for hideSplash to fade.
    auto splash = ui::View::make({ 0, 0, 768, 1024 });
    menu()->view()->addSubview(splash);
    MenuViewController::hideSplash(splash);
    // At 0.25 s the view is still attached. By 0.55 s it has been removed and its alpha has
    // reached 0.
    advanceSeconds(0.25);
    EXPECT_NE(splash->superview(), nullptr);
    advanceSeconds(0.3);
    EXPECT_EQ(splash->superview(), nullptr);
    EXPECT_DOUBLE_EQ(splash->alpha(), 0);
}
