#pragma once
// shell::WindowLifecycle: maps what the desktop does to the window onto the app's lifecycle. The
// window counts as on screen while it is mapped and not minimised; going off screen calls `background`,
// coming back calls `foreground` (each only on a change). Focus is not an input: a window behind
// another one keeps running. Starts on screen (the app has just launched). Main thread.

#include <functional>

namespace shell {

class WindowLifecycle {
public:
    WindowLifecycle(std::function<void()> background, std::function<void()> foreground);

    void setMapped(bool mapped);
    void setMinimized(bool minimized);
    bool isOnScreen() const { return m_mapped && !m_minimized; }

private:
    void update();

    std::function<void()> m_background;
    std::function<void()> m_foreground;
    bool m_mapped = true;
    bool m_minimized = false;
    bool m_onScreen = true;
};

} // namespace shell
