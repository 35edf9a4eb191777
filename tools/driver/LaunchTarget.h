#pragma once
// driver::launchTarget(): what the driver runs - the one place to change when the app's launch
// function exists. Answers the application delegate to launch.

#include <memory>

namespace ui {
class ApplicationDelegate;
}

namespace driver {

std::shared_ptr<ui::ApplicationDelegate> launchTarget();

} // namespace driver
