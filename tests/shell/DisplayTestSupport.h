#pragma once
// What the display tests of the real window share: whether there is a display, turning the main
// context until something happens, and presenting the shell window letterboxed.

#include "shell/Canvas.h"
#include "shell/ShellWindow.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace displaytest {

// Whether a display is there. Asked once per program: a failed gtk_init_check() answers true when
// asked again, and without a display to name it is not asked at all.
inline bool haveDisplay()
{
    static bool const answer = (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) && gtk_init_check();
    return answer;
}

// Turns the main context until `done` or `limit` has passed. The ceiling is generous: the wait ends
// as soon as `done` holds, and on a loaded machine (the sanitizer build's tests side by side) a window
// may take seconds to map and tick its first frames.
inline bool spinUntil(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

// Turns the main context for `time` (to see that something does not happen meanwhile).
inline void spinFor(std::chrono::milliseconds time)
{
    spinUntil([] { return false; }, time);
}

// Presents `shell` in a 384 x 600 window, which shows the 768 x 1024 screen with bars above and
// below, and waits for the canvas's first frames with a tree (it rests once nothing moves, so they
// are asked for).
inline bool presentLetterboxed(shell::ShellWindow& shell)
{
    gtk_window_set_default_size(GTK_WINDOW(shell.window()), 384, 600);
    shell.present();
    shell.canvas().requestFrames(4);
    return spinUntil([&] { return shell.canvas().framesTicked() > 3 && shell.canvas().tree(); });
}

} // namespace displaytest
