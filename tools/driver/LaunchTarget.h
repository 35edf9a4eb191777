#pragma once
// driver::launchTarget(): what the driver runs - the app (its own launch hook, as the window and the
// tests launch it) or the platform demo scene - and how a run ends cleanly.

#include "headless/HeadlessHost.h"

#include <optional>
#include <string_view>

namespace driver {

enum class Target { App, Demo };

// "app" or "demo"; nothing for another name.
std::optional<Target> targetNamed(std::string_view name);

// The launch hook of `target`.
headless::HeadlessHost::Launch launchTarget(Target target);

} // namespace driver
