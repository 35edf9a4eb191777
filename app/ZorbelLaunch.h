#pragma once
// How the app starts, the same way in the real window (shell::Shell), the headless host, the tests
// and the driver: launchApp() is the launch hook they all run. It registers the app's host hooks
// with the kit (promotion/HostHooks.h), makes the kit's analytics entry point (so that it hears the
// application finish launching), registers the app's interface classes and loads the main interface
// file "MainWindow" of the main bundle with the shared application as its owner: the file makes the app delegate (ZorbelAppDelegate) with its window and navigation
// controller. The caller launches the application with the delegate it answers. Main thread.

#include <memory>

namespace ui {
class ApplicationDelegate;
}

namespace zorbel {

inline constexpr char const* kMainInterfaceName = "MainWindow";

// Registers ZorbelAppDelegate with ui::InterfaceLoader (once per process).
void registerAppInterfaceClasses();

// The app delegate made by the main interface file; null, with a system log line, when the file does
// not load or makes no app delegate.
std::shared_ptr<ui::ApplicationDelegate> launchApp();

} // namespace zorbel
