#pragma once
// shell::Shell: runs the app in a GTK application with one ShellWindow. run() installs the GLib
// run-loop driver on core::RunLoop::main() with frames from the window's frame clock, and on
// activation makes the window, installs the address launcher as the application's open-outside
// handler, launches the application with the delegate the launch hook makes, and shows the window.
// When the GTK application ends (the window closed, or SIGTERM, SIGINT or SIGHUP, taken on the main
// loop), the app is told it terminates. Main thread; one shell per process.

#include "core/Device.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GtkApplication GtkApplication;

namespace ui {
class ApplicationDelegate;
}

namespace shell {

class ShellWindow;

// The simulated device's screen: its size in points, its scale and its idiom.
struct ScreenChoice {
    core::ScreenSize size;
    double scale = 2;
    core::Idiom idiom = core::Idiom::Tablet;

    // "tablet" (768 x 1024 at scale 2) or "phone" (375 x 667 at scale 2, the phone idiom); nothing
    // for any other name.
    static std::optional<ScreenChoice> named(std::string_view name);
};

struct ShellOptions {
    std::string applicationId = "org.zorbel.Zorbel";
    std::string title = "Zorbel";
    bool fullscreen = false;
    bool showTiltControl = false;
    // Applied to core::Device before the window is made; nothing keeps the device as it is.
    std::optional<ScreenChoice> screen;
};

class Shell {
public:
    using Launch = std::function<std::shared_ptr<ui::ApplicationDelegate>()>;

    Shell(ShellOptions options, Launch launch);
    ~Shell();
    Shell(Shell const&) = delete;
    Shell& operator=(Shell const&) = delete;

    // Reads --fullscreen, --tilt-control and --screen=NAME (or --screen NAME; see ScreenChoice::named)
    // from the arguments; others are left alone. An unknown screen name is a system log line and
    // leaves the screen of `defaults`.
    static ShellOptions optionsFromArguments(int argc, char** argv, ShellOptions defaults = {});

    // Runs until the window is closed; answers the process's exit status.
    int run();

    ShellWindow* window() const { return m_window.get(); }
    // Called once, after the window has painted its first frame of the launched app.
    void setFirstPaintHandler(std::function<void()> handler) { m_firstPaint = std::move(handler); }
    // Called once, after the window has painted its first frame with a movie picture in it.
    void setFirstMoviePictureHandler(std::function<void()> handler) { m_firstMoviePicture = std::move(handler); }
    // Called once, after the window has painted the frame that shows what the first touch did.
    void setFirstTouchPaintHandler(std::function<void()> handler) { m_firstTouchPaint = std::move(handler); }

private:
    void activate(GtkApplication* application);

    ShellOptions m_options;
    Launch m_launch;
    std::unique_ptr<ShellWindow> m_window;
    std::shared_ptr<ui::ApplicationDelegate> m_delegate;
    std::function<void()> m_firstPaint;
    std::function<void()> m_firstMoviePicture;
    std::function<void()> m_firstTouchPaint;
};

} // namespace shell
