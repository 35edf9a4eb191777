#pragma once
// Names of the platform's application notifications that the kit observes. The application object
// posts them through the process-wide notification centre; the kit only listens.

#include <string_view>

// Posted once, after the application has finished launching (any sender).
inline constexpr std::string_view kApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
