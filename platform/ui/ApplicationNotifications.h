#pragma once
// The application's lifecycle notification names, posted through core::NotificationCenter's default
// centre with the shared Application as sender and no user info.

namespace ui {

inline constexpr char const* ApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
inline constexpr char const* ApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr char const* ApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr char const* ApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
inline constexpr char const* ApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr char const* ApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

} // namespace ui
