#pragma once
// Shared fixture of the tests that run the whole app: the real launch (zorbel::launchApp, the main
// interface file and the generated resources of the build) in the headless host, on the manual clock,
// with a fresh defaults folder. Settings go in first (host.setDefault), then launch(), then time and
// input. When the fixture goes it lets the app's sound set-up thread end, and puts the simulated
// screen and the sound service's mute flags back as a fresh process has them. Main thread.

#include "headless/HeadlessHost.h"

#include "core/Clock.h"
#include "core/Device.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IntroViewController;
class KDParentalLock;
class MenuViewController;
class ZorbelAppDelegate;

namespace ui {
class Button;
class NavigationController;
class View;
}

namespace apptest {

class AppTest : public testing::Test {
protected:
    ~AppTest() override; // lets the host settle before the test's context goes

    // Launches the app on a screen of `size` points and `scale` (tablet idiom when at least 768
    // wide). Fails the test when the launch fails.
    void launch(core::ScreenSize size = { 768, 1024 }, double scale = 1);

    std::shared_ptr<ZorbelAppDelegate> delegate() const;
    std::shared_ptr<ui::NavigationController> navigation() const;
    std::shared_ptr<MenuViewController> menu() const;
    // The intro while it is presented; null once it is dismissed.
    std::shared_ptr<IntroViewController> intro() const;

    void advanceSeconds(double seconds) { host.advance(core::seconds(seconds)); }
    // A finger down and up again at `at` (screen points), one frame apart.
    void tap(ui::Point at, std::uint64_t finger = 1);
    // Ends the intro with a tap and lets its dismissal and the menu's appearance finish.
    void skipIntro();

    // Texts of the trace lines of `kind` ("debug", "analytics", ...) containing `filter`, in order.
    std::vector<std::string> traceTexts(std::string_view kind, std::string_view filter = {});
    std::size_t count(std::string_view kind, std::string_view filter) { return traceTexts(kind, filter).size(); }

    headless::HeadlessHost host;
};

// The gate the menu put on screen under `root`, if any.
std::shared_ptr<KDParentalLock> shownGate(ui::View& root);
// A view's centre in screen points.
ui::Point screenCenter(ui::View const& view);
// The gate's enter button, the one button of its privacy row.
std::shared_ptr<ui::Button> enterButton(KDParentalLock const& gate);

} // namespace apptest
