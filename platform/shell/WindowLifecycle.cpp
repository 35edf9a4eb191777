/*
 * Keeps the mapped and minimised flags and, after each change, calls the background or foreground
 * callback only when the combined on-screen state flips.
 */
#include "shell/WindowLifecycle.h"

namespace shell {

WindowLifecycle::WindowLifecycle(std::function<void()> background, std::function<void()> foreground)
    : m_background(std::move(background))
    , m_foreground(std::move(foreground))
{
}

void WindowLifecycle::setMapped(bool mapped)
{
    m_mapped = mapped;
    update();
}

void WindowLifecycle::setMinimized(bool minimized)
{
    m_minimized = minimized;
    update();
}

void WindowLifecycle::update()
{
    bool onScreen = isOnScreen();
    // The state starts on screen, so an initial setMapped(true) calls nothing.
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    auto call = onScreen ? m_foreground : m_background;
    if (call)
        call();
}

} // namespace shell
