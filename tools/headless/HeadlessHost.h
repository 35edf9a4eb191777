#pragma once
// headless::HeadlessHost: runs a view tree (the demo or the whole app) without a display. Making a host
// makes a core::Context of its own (a fresh run loop, defaults, application and every other shared
// service), installs a ManualClock and a ManualRunLoopDriver in its core::RunLoop::main(), gives the
// standard user defaults and the services' data (in its "data" folder) a fresh temporary folder, and
// starts a Trace that records every posted
// notification (through the notification centre's tap) and every system and debug log line. Only one
// host exists at a time; destroying it lets the app go first and then its context, with every service
// in it, and removes its sinks and folder.
//
// Order of use: settings first (setScreen, setDefault, random values), then launch() with the launch
// hook (what to run: it answers the application delegate, which makes and shows the window), then
// input and time. Touches are in screen points; fingers that go down together (with no time step or
// other input between them) reach the window as one set, as the shell delivers them. Main thread.

#include "net/HttpClient.h"
#include "services/AnalyticsEvent.h"
#include "headless/Trace.h"

#include "shell/TextureCache.h"

#include "ui/Window.h"

#include "core/Context.h"
#include "core/Device.h"
#include "core/Log.h"
#include "core/ManualRunLoopDriver.h"
#include "core/Value.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ApplicationDelegate;
class Image;
}

namespace headless {

class HeadlessHost {
public:
    using Launch = std::function<std::shared_ptr<ui::ApplicationDelegate>()>;

    HeadlessHost();
    ~HeadlessHost();
    HeadlessHost(HeadlessHost const&) = delete;
    HeadlessHost& operator=(HeadlessHost const&) = delete;

    Trace& trace() { return *m_trace; }
    core::ManualRunLoopDriver& driver() { return *m_driver; }
    // Virtual time since the host started.
    core::Duration elapsed() const;

    // --- Before launch ---
    void setScreen(core::ScreenSize size, double scale, core::Idiom idiom);
    void setDefault(std::string const& key, core::Value value);
    std::filesystem::path const& defaultsDirectory() const { return m_defaultsDirectory; }

    // --- Any time ---
    void scriptRandom(std::vector<std::uint32_t> values);
    void seedRandom(std::uint64_t seed);

    // Runs the hook, launches the application with its delegate and lets what is due at once run.
    // Answers what the delegate's launch answered.
    bool launch(Launch const& launch);
    bool isLaunched() const { return m_delegate != nullptr; }
    // The key window (null before launch or when the app has none).
    std::shared_ptr<ui::Window> window() const;

    // --- Time ---
    void advance(core::Duration duration);
    void stepFrames(int count);

    // --- Input ---
    void touch(std::uint64_t fingerId, ui::TouchPhase phase, ui::Point location);
    // Cancels a finger that is down (at its last place); nothing for one that is not.
    void cancelTouch(std::uint64_t fingerId);
    // Delivers fingers that went down and wait for the next step.
    void flushTouches();
    void tilt(double x, double y);
    void enterBackground();
    void enterForeground();
    void type(std::string const& text);

    // --- Output ---
    // The window's view tree (ViewTreeDump); empty without a window.
    std::string dumpViewTree() const;
    // The screen as the window would show it, at the device's scale, through the window's own drawing
    // code (shell::SnapshotBuilder, rendered by GSK's cairo path). Null without a window.
    std::shared_ptr<ui::Image const> screenshot();
    bool writeScreenshot(std::filesystem::path const& path);

private:
    core::Context m_context; // first: everything below uses its services, and goes before it
    std::shared_ptr<core::ManualClock> m_clock;
    std::unique_ptr<core::ManualRunLoopDriver> m_driver;
    std::unique_ptr<Trace> m_trace;
    core::Log::SinkHandle m_logSink;
    net::HttpClient::ObserverHandle m_httpObserver;
    services::AnalyticsObservers::Handle m_analyticsObserver;
    std::filesystem::path m_defaultsDirectory;
    std::shared_ptr<ui::ApplicationDelegate> m_delegate;
    std::vector<ui::Window::RawTouch> m_pendingDowns;
    std::map<std::uint64_t, ui::Point> m_fingers; // down, with their last place
    shell::TextureCache m_textures;
};

} // namespace headless
