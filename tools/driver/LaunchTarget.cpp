#include "driver/LaunchTarget.h"

#include "demo/DemoDelegate.h"

namespace driver {

std::shared_ptr<ui::ApplicationDelegate> launchTarget()
{
    // The demo scene until the app has a launch function of its own.
    return std::make_shared<demo::DemoDelegate>();
}

} // namespace driver
