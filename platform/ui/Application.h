#pragma once
// ui::Application: the process's application object. launch() hands the start-up to the delegate
// (didFinishLaunching) and then reports the app active. The shell maps the window being minimised or
// hidden to enterBackground() and its return to enterForeground(); focus changes map to nothing.
//
// Order of the lifecycle, each step told to the delegate first and then posted (with the application
// as sender) through core::NotificationCenter::defaultCenter():
//   launch():          didFinishLaunching(options), ApplicationDidFinishLaunchingNotification, then
//                      didBecomeActive / ApplicationDidBecomeActiveNotification (once)
//   enterBackground(): willResignActive, then didEnterBackground (nothing when already there)
//   enterForeground(): willEnterForeground, then didBecomeActive (nothing when already active)
//   terminate():       willTerminate (once), then the settings store is written
// The delegate is held weakly. Main thread only.

#include "ui/InterfaceConnectable.h"

#include "core/Object.h"
#include "core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Bundle;
}

namespace ui {

class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Start-up; answers whether launching succeeded. `options` is a dictionary or null.
    virtual bool didFinishLaunching(core::Value const& options) = 0;
    virtual void willResignActive() {}
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}
    virtual void didBecomeActive() {}
    virtual void willTerminate() {}
    // The app's window, for code that needs it through the delegate (null when it has none).
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

enum class ApplicationState { NotRunning, Active, Inactive, Background };

class Application : public core::Object, public InterfaceConnectable {
public:
    // The application of the current core::Context.
    static Application& shared();
    // The same as a shared pointer (the sender of its notifications).
    static std::shared_ptr<Application> sharedPointer();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Sets the delegate, runs its didFinishLaunching and reports the app active. Answers what the
    // delegate answered (false without a delegate).
    bool launch(std::shared_ptr<ApplicationDelegate> const& delegate, core::Value const& options = {});
    // Loads the main interface file `name` of `bundle` with the application as its owner (its
    // "delegate" outlet names the app delegate object of the file), keeps the file's objects for the
    // life of the process and launches with that delegate. False when the file does not load or
    // names no delegate (logged).
    bool launchFromInterface(core::Bundle const& bundle, std::string const& name, core::Value const& options = {});
    // The owner outlet "delegate" of the main interface file.
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;
    void enterBackground();
    void enterForeground();
    void terminate();
    ApplicationState state() const { return m_state; }

    // Flags the shell reads: keep the screen from dimming, hide the status bar (there is none on the
    // desktop; it is kept for the app's sake).
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }

    // Opening an address outside the app: the shell installs the handler (a GIO launcher); without
    // one nothing opens and openURL() answers false. Only http and https addresses are handed on.
    void setOpenURLHandler(std::function<bool(std::string const&)> handler) { m_openURLHandler = std::move(handler); }
    bool openURL(std::string const& address);

private:
    Application() = default;
    void post(char const* name);

    std::weak_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::shared_ptr<core::Object>> m_mainInterfaceObjects; // the main interface file's objects
    std::function<bool(std::string const&)> m_openURLHandler;
    ApplicationState m_state = ApplicationState::NotRunning;
    bool m_idleTimerDisabled = false;
    bool m_statusBarHidden = false;
};

} // namespace ui
