#pragma once
// KDDeviceInfo: facts about the app's bundle, the user's locale, the operating system, the screen, the
// network and the hardware, for the cross-promotion requests, the analytics super properties and the
// web page screen. Class operations only; each asks its facts afresh (KDDeviceFacts) and keeps nothing.
// The kd_ operations answer already formatted: booleans as the texts "true" and "false", screen sizes
// as single-precision pixel counts. Main thread.
//
// Facts this machine cannot supply are answered as none (an optional without value); callers write
// them as "". Two fallbacks: language() answers "en" when the environment names no language (C, POSIX,
// unset), and urlScheme() answers "" when there is no bundle identifier.

#include "KeluBrimble/KDDeviceFacts.h"

#include "core/Value.h"

#include <optional>
#include <string>
#include <string_view>

class KDDeviceInfo {
public:
    KDDeviceInfo() = delete;

    // --- Where the facts come from (KDDeviceFacts::system() until set) ---
    static KDDeviceFacts const& facts();
    static void setFacts(KDDeviceFacts facts);

    // --- The kit's operations ---
    // "CFBundleIdentifier" of the app's info list; none when missing or empty.
    static std::optional<std::string> bundleId();
    // "CFBundleShortVersionString" and "CFBundleVersion"; "" when missing or empty.
    static std::string bundleVersion();
    static std::string bundleVersionCode();
    // "CFBundleDisplayName", localized when the app localizes it; none when neither list has it.
    static std::optional<std::string> appName();
    // The most preferred language tag ("en-US"); "en" when the environment names none.
    static std::string language();
    // The language and country codes of the current locale ("sv" and "SE" for sv-SE); none when the
    // locale has no such part.
    static std::optional<std::string> languageCode();
    static std::optional<std::string> countryCode();
    // Every preferred language, joined with ",".
    static std::string preferredLanguages();
    // "Linux" and the distribution's version (VERSION_ID of os-release; "" when it has none).
    static std::string operatingSystem();
    static std::string operatingSystemVersion();
    // Whether a video capture device is present.
    static bool hasCamera();
    // Abbreviation of the local time zone at this moment ("CET", "CEST", "UTC").
    static std::string timeZone();
    // bundleId() followed by "://"; "" without a bundle identifier.
    static std::string urlScheme();
    // This installation's identifier for the app's vendor, an upper-case UUID text.
    static std::optional<std::string> vendorId();
    // The app-list text of an "applist" answer with "installed" written as the text "true"/"false".
    static std::string getInstalledAppsWithUrlSchemesJSON(std::optional<std::string_view> answer);
    // Safe area of the app window's root view, in pixels (origin bottom-left) and in points.
    static KDSafeAreaRect safeAreaRect();
    static KDSafeAreaInsets safeAreaInsets();

    // --- The promotion service's formatted operations ---
    // {"accelerometer", "gyroscope", "location _service", "vibration", "has_camera"}: "true"/"false".
    static core::Value kd_platformFeatures();
    static std::string kd_accelerometerAvailible();
    static std::string kd_gyroAvailible();
    static std::string kd_locationServicesEnabled();
    // "false" when the machine's model text contains "iPod", else "true".
    static std::string kd_deviceCanVibrate();
    static std::string kd_deviceHasCamera();
    // "Portrait", "Landscape" or "Unknown".
    static std::string kd_screenOrientation();
    // The shorter and the longer side of the main screen, in pixels.
    static float kd_screenWidth();
    static float kd_screenHeight();
    // languageCode() "-" countryCode(); a missing code leaves its half empty.
    static std::string kd_locale();
    // "WIFI", "WWAN", "none" or "unknown".
    static std::string kd_internetConnectionType();
    // The kit's version, "2.0.1".
    static std::string kd_KeluBrimbleLibraryVersionString();
    // The app-list text of an "applist" answer with "installed" as a JSON boolean.
    static std::string kd_getInstalledAppsWithUrlSchemesJSON(std::optional<std::string_view> answer);

    // The app-list text of an answer that is not a JSON array.
    static constexpr std::string_view kInvalidAppList = R"([{ "bundle_id": "invalid", "installed": false }])";

private:
    enum class InstalledForm { JsonBoolean, Text };
    static std::string appListJSON(std::optional<std::string_view> answer, InstalledForm form);
};
