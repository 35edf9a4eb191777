#pragma once
// Shared fixture of the play-scene tests: the app in the headless host (the real generated resources,
// the manual clock, a fresh defaults folder), launched by a small delegate of its own that makes a
// window with a plain root controller and presents one ZorbelViewController on it, full screen and
// without animation - so the scene is tested apart from the app delegate and the menu.
//
// Use: settings first (setDefault, screen size through launchScene), then launchScene(), then input
// and time through the helpers or `host` itself. After launch the scene has been built and has
// appeared; its tray is sliding in (1.0 s). Main thread only.

#include "headless/HeadlessHost.h"

#include "ZorbelViewController.h"

#include "ui/Application.h"
#include "ui/Geometry.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scenetest {

// The launch hook's delegate: a window, a plain root controller, and the scene presented on it.
class SceneAppDelegate final : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(core::Value const& options) override;
    std::shared_ptr<ui::Window> window() const override { return m_window; }
    std::shared_ptr<ui::ViewController> const& root() const { return m_root; }

private:
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::ViewController> m_root;
};

class SceneTest : public testing::Test {
protected:
    SceneTest();
    ~SceneTest() override;

    // Launches the app with the scene on a screen of `size` points (scale 1; tablet idiom when at
    // least 768 wide, else phone). Fails the test when the launch fails.
    void launchScene(core::ScreenSize size = { 768, 1024 });
    // The scene on screen now (after a restart: the new one); null when none is presented.
    std::shared_ptr<ZorbelViewController> scene() const;
    std::shared_ptr<ui::ViewController> root() const;
    std::shared_ptr<ui::Window> window() const { return host.window(); }

    // --- Time ---
    void advance(core::Duration duration) { host.advance(duration); }
    void advanceSeconds(double seconds) { host.advance(core::seconds(seconds)); }
    void stepFrames(int count) { host.stepFrames(count); }
    // Frames the run loop has run since the host started.
    std::uint64_t frameCount() const;

    // --- Fingers (screen points) ---
    void touchDown(ui::Point at, std::uint64_t finger = 1);
    void touchMove(ui::Point to, std::uint64_t finger = 1);
    void touchUp(ui::Point at, std::uint64_t finger = 1);
    // Down, one frame, then up at the same place.
    void tap(ui::Point at, std::uint64_t finger = 1);
    // Down at `from`, `steps` moves along the line to `to` one frame apart, up at `to`, one frame
    // after. With `lift` false the finger stays down at `to`.
    void drag(ui::Point from, ui::Point to, int steps = 10, std::uint64_t finger = 1, bool lift = true);

    // --- The trace ---
    // The texts of the trace lines of `kind` ("notification", "sound", ...) that contain `filter`,
    // without their time and kind, in order.
    std::vector<std::string> traceTexts(std::string_view kind, std::string_view filter = {}) const;
    // Whole lines ("12.345 sound play duk_fram.caf loops=0 volume=1") of `kind` containing `filter`.
    std::vector<std::string> traceLines(std::string_view kind, std::string_view filter = {}) const;
    // How many trace lines so far; traceSince() gives the lines after such a mark.
    std::size_t traceMark() const { return host.trace().lines().size(); }
    std::vector<std::string> traceSince(std::size_t mark, std::string_view kind = {}, std::string_view filter = {}) const;

    // The game-state changes seen by an observer since launch (or the last clear), as
    // "previous>new" pairs, e.g. {"0>1", "1>2"}: one entry per previous/new pair of notifications.
    std::vector<std::string> const& stateChanges() const { return m_stateChanges; }
    // The two notifications' objects in posting order ("prev 0", "new 1", ...).
    std::vector<std::string> const& stateNotifications() const { return m_stateNotifications; }
    void clearStateChanges();

    mutable headless::HeadlessHost host; // mutable: the const readers ask its trace

private:
    std::shared_ptr<SceneAppDelegate> m_delegate;
    std::vector<std::string> m_stateChanges;
    std::vector<std::string> m_stateNotifications;
    int m_pendingPrevious = -1;
    std::vector<core::NotificationCenter::Token> m_observations;
};

} // namespace scenetest
