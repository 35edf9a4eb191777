/*
 * Maps a name to a Target, and a Target to a launch hook that makes the demo's delegate or calls
 * the app's launch.
 */
#include "driver/LaunchTarget.h"

#include "demo/DemoDelegate.h"

#include "ZorbelLaunch.h"

namespace driver {

std::optional<Target> targetNamed(std::string_view name)
{
    if (name == "app")
        return Target::App;
    if (name == "demo")
        return Target::Demo;
    return std::nullopt;
}

headless::HeadlessHost::Launch launchTarget(Target target)
{
    if (target == Target::Demo)
        return [] { return std::make_shared<demo::DemoDelegate>(); };
    return [] { return zorbel::launchApp(); };
}

} // namespace driver
