// zorbel: the play app in a window. Options: --fullscreen, --tilt-control, --screen=tablet|phone (see
// shell::Shell); without --screen the setting "Screen" picks the screen (tablet when it is absent).
// --settings FILE: a property list of service settings that take the place of the same keys of the
// app's and the user's settings for this run (./run points the app at the local stand-in with it).
// With ZORBEL_STARTUP_TIME set, the time from the process's start until the first frame with the
// intro on screen has been painted goes to standard error, and so does the time until the first frame
// that shows the intro movie's first picture (its poster, or the movie itself when it has none) and
// the time until the first frame that shows a picture the movie player decoded, and the time until
// the frame painted after the first touch (which ends the intro) was handled.

#include "ZorbelLaunch.h"

#include "services/Settings.h"
#include "shell/HeapTrim.h"
#include "shell/MovieBackend.h"
#include "shell/Shell.h"
#include "shell/UnbackedFolders.h"

#include "ui/Application.h"

#include "core/Context.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Seconds since boot at which this process started (from /proc), or nothing.
std::optional<double> processStartSinceBoot()
{
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), {});
    auto close = stat.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // Fields after the name start at number 3 (state); the start time is number 22.
    for (int number = 3; number <= 22 && fields >> field; ++number) {
        if (number == 22)
            return std::stod(field) / double(sysconf(_SC_CLK_TCK));
    }
    return std::nullopt;
}

double nowSinceBoot()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Prints the start-up time once the first frame of the launched app (the intro) has been painted.
void reportStartupTime(std::chrono::steady_clock::time_point mainEntered, std::chrono::steady_clock::time_point launched)
{
    auto const ms = [](auto duration) { return std::chrono::duration<double, std::milli>(duration).count(); };
    auto const afterMain = ms(std::chrono::steady_clock::now() - mainEntered);
    auto const launchAfterMain = ms(launched - mainEntered);
    if (auto start = processStartSinceBoot()) {
        double const total = (nowSinceBoot() - *start) * 1000;
        std::fprintf(stderr, "zorbel: intro's first frame %.0f ms after the process started (main at %.0f ms, launch at %.0f ms)\n",
            total, total - afterMain, total - afterMain + launchAfterMain);
    } else {
        std::fprintf(stderr, "zorbel: intro's first frame %.0f ms after main (launch at %.0f ms)\n", afterMain, launchAfterMain);
    }
}

// Prints the time from the process's start until the first frame with `what` was painted.
void reportPainted(char const* what, std::chrono::steady_clock::time_point mainEntered)
{
    if (auto start = processStartSinceBoot()) {
        std::fprintf(stderr, "zorbel: intro's %s %.0f ms after the process started\n", what, (nowSinceBoot() - *start) * 1000);
    } else {
        std::fprintf(stderr, "zorbel: intro's %s %.0f ms after main\n", what,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainEntered).count());
    }
}

// The screen the setting "Screen" names, else the shell's default; a name the shell does not know is
// a system log line.
shell::ShellOptions optionsFromSettings()
{
    shell::ShellOptions options;
    if (auto name = services::Settings::shared().text("Screen")) {
        if (auto screen = shell::ScreenChoice::named(*name))
            options.screen = screen;
        else
            core::Log::system("The setting Screen names no known screen (use tablet or phone); the tablet stays");
    }
    return options;
}

// The settings of this run with the keys of `file` in place of their own.
void useSettingsFile(std::filesystem::path const& file)
{
    if (!std::filesystem::exists(file)) {
        std::fprintf(stderr, "zorbel: the settings file %s does not exist; it is ignored\n", file.c_str());
        return;
    }
    auto values = services::Settings::shared().values();
    auto const extra = services::Settings::load(std::nullopt, file);
    for (auto const& [key, value] : extra.values())
        values[key] = value;
    services::Settings::setShared(services::Settings(std::move(values)));
}

// Where no session bus can be found (no DBUS_SESSION_BUS_ADDRESS, no $XDG_RUNTIME_DIR/bus: a bare X
// server, a container), libdbus, which the sound library uses when its output opens, would start one
// itself by forking this process, threads and all, and reading the child's answer; a child that
// stops on a lock another thread held at the fork leaves the sound set-up waiting for ever, and the
// app with it when it quits (it waits for that set-up). Marking the session bus as absent makes every
// library fail at once instead; sound plays without it. Called first, before any thread runs.
void noSessionBusToLaunch()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(runtime) / "bus", error))
            return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace

int main(int argc, char** argv)
{
    auto const mainEntered = std::chrono::steady_clock::now();
    noSessionBusToLaunch();
    shell::UnbackedFolders::apply(); // changes the environment too: before any thread
    shell::heap::configure();
    core::Context context; // the shared services of this run; they go after the shell and the app
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--settings")
            useSettingsFile(argv[i + 1]);
    }
    bool const timing = std::getenv("ZORBEL_STARTUP_TIME") != nullptr;
    auto launched = mainEntered;
    shell::Shell shell(shell::Shell::optionsFromArguments(argc, argv, optionsFromSettings()), [&launched] {
        launched = std::chrono::steady_clock::now();
        return zorbel::launchApp();
    });
    if (timing) {
        shell.setFirstPaintHandler([mainEntered, &launched] { reportStartupTime(mainEntered, launched); });
        shell.setFirstMoviePictureHandler([mainEntered] { reportPainted("first movie picture", mainEntered); });
        shell::MovieBackend::afterFirstDecodedPicture([mainEntered] { reportPainted("first decoded movie picture", mainEntered); });
        // A touch on the intro ends it: this frame starts the menu's reveal.
        shell.setFirstTouchPaintHandler([mainEntered] { reportPainted("end by the first touch, painted", mainEntered); });
    }
    return shell.run();
}
