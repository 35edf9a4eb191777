#pragma once
// ZorbelAppDelegate: the application's delegate, made by the main interface file ("MainWindow") with
// its window and navigation controller as outlets. At launch (didFinishLaunching), in this order: the
// promotion service starts its load; on the first launch (no "CrossPromotionEnabledKey" among the
// stored or registered settings) YES is stored under "SoundEnabledKey", "CrossPromotionEnabledKey"
// and "ForParentsEnabledKey" and the store is synchronised; "LaunchCountKey" grows by one; the menu is
// made with its view loaded and hidden and becomes the navigation controller's only screen, the
// navigation controller the window's root; the intro is presented over it full screen without
// animation; the window becomes key and visible; the sound set-up starts on a background thread; the
// status bar is hidden and the idle timer switched off.
//
// The sound set-up (backgroundStartup) sleeps 2.0 s of the run loop's clock, then sets the sound
// service's music and effects mute flags from "SoundEnabledKey" (muted when NO) and preloads every
// catalogued sound. It touches nothing else. The delegate owns the thread: when the delegate goes, a
// job still asleep is woken and does nothing, and one at work is waited for. The job shares ownership
// of the run loop's clock. On a manual clock, tests end the sleep by moving the clock to
// backgroundStartupWakeTime() and then call waitForBackgroundStartup().
//
// When the intro is over the menu's view shows and the intro is dismissed with animation. Main
// thread, except the sound set-up.

#include "IntroViewController.h"

#include "ui/Application.h"
#include "ui/InterfaceConnectable.h"

#include "core/Clock.h"
#include "core/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <thread>

class MenuViewController;

namespace ui {
class NavigationController;
class Window;
}

class ZorbelAppDelegate final : public core::Object,
                                public ui::ApplicationDelegate,
                                public ui::InterfaceConnectable,
                                public IntroViewControllerDelegate {
public:
    static constexpr core::Duration kBackgroundStartupDelay = core::seconds(2.0);

    ZorbelAppDelegate();
    ~ZorbelAppDelegate() override;

    std::shared_ptr<ui::Window> window() const override { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) { m_window = std::move(window); }
    std::shared_ptr<ui::NavigationController> const& navigationController() const { return m_navigationController; }
    void setNavigationController(std::shared_ptr<ui::NavigationController> controller) { m_navigationController = std::move(controller); }
    std::shared_ptr<MenuViewController> const& menuVC() const { return m_menuVC; }
    void setMenuVC(std::shared_ptr<MenuViewController> menu) { m_menuVC = std::move(menu); }

    // Nothing sets it: the app never asks the network's state.
    bool hasInternetConnection() const { return m_hasInternetConnection; }

    // --- The background sound set-up ---
    // When the job wakes on the run loop's clock; nothing once it has woken or when it never started.
    std::optional<core::TimePoint> backgroundStartupWakeTime() const;
    // Blocks until the job has ended (its sleep must be able to end: see above). Main thread.
    void waitForBackgroundStartup();

    // --- ui::ApplicationDelegate ---
    bool didFinishLaunching(core::Value const& options) override;

    // --- IntroViewControllerDelegate ---
    void introViewControllerDidFinish(IntroViewController& intro) override;

    // --- ui::InterfaceConnectable: the outlets "window" and "navigationController" ---
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;

private:
    struct StartupJob;
    void dismissIntro();
    void startBackgroundStartup();
    static void backgroundStartup(StartupJob& job, std::stop_token stop);

    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::NavigationController> m_navigationController;
    std::shared_ptr<MenuViewController> m_menuVC;
    bool m_hasInternetConnection = false;

    std::shared_ptr<StartupJob> m_startupJob;
    std::jthread m_startupThread;
};
