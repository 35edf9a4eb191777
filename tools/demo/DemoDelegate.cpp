/*
 * Launching makes a window, fills it with the demo scene, shows it, disables the idle timer and
 * always returns true.
 */
#include "demo/DemoDelegate.h"

#include "demo/DemoScene.h"

#include "ui/Window.h"

#include "core/Log.h"

namespace demo {

bool DemoDelegate::didFinishLaunching(core::Value const&)
{
    m_window = ui::Window::make();
    DemoScene::build(*m_window);
    m_window->makeKeyAndVisible();
    ui::Application::shared().setIdleTimerDisabled(true);
    core::Log::debug("Demo launched");
    return true;
}

} // namespace demo
