#pragma once
// KDDeviceFacts: where KDDeviceInfo gets each fact about the app, the user and the machine. Every
// member is asked afresh on each probe; nothing here caches. system() answers from the real sources
// (the main bundle, core::Device, the settings store, files of this machine, GIO); tests replace single
// members with their own.

#include "core/Device.h"
#include "core/Value.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Safe-area insets of the root view, in points.
struct KDSafeAreaInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(KDSafeAreaInsets const&) const = default;
};

// A rectangle in pixels, origin at the root view's bottom-left corner.
struct KDSafeAreaRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(KDSafeAreaRect const&) const = default;
};

struct KDDeviceFacts {
    // The app's info property list (a dictionary; anything else counts as an empty one).
    std::function<core::Value()> infoDictionary;
    // A value from the localized info strings (table "InfoPlist") in the user's language; nothing when
    // no table has the key.
    std::function<std::optional<std::string>(std::string const& key)> localizedInfoString;

    // The user's preferred languages as language tags, most preferred first ("sv-SE", "en").
    std::function<std::vector<std::string>()> preferredLanguages;
    // The local time zone's IANA name ("Europe/Stockholm") and the current wall-clock date, whose
    // offset picks the zone's abbreviation.
    std::function<std::string()> timeZoneName;
    std::function<core::Date()> now;

    // The main screen in points and its scale factor.
    std::function<core::ScreenSize()> screenSize;
    std::function<double()> screenScale;
    // The status bar's orientation as the platform numbers it: 1 portrait, 2 portrait upside down,
    // 3 landscape right, 4 landscape left; anything else is unknown.
    std::function<int()> statusBarOrientation;
    // Safe-area insets of the app window's root view (the root view has the screen's size).
    std::function<KDSafeAreaInsets()> safeAreaInsets;

    // "os-release" files, the first readable one answers (VERSION_ID).
    std::vector<std::filesystem::path> osReleaseFiles { "/etc/os-release", "/usr/lib/os-release" };
    // The machine's model name (DMI).
    std::filesystem::path productNameFile = "/sys/class/dmi/id/product_name";
    // A camera is a video capture node "video*" in this folder.
    std::filesystem::path deviceFolder = "/dev";
    // Motion sensors: industrial-I/O devices with accelerometer or gyroscope channels.
    std::filesystem::path iioDeviceFolder = "/sys/bus/iio/devices";

    // Whether the desktop's location services are switched on.
    std::function<bool()> locationServicesEnabled;
    // "WIFI", "WWAN", "none" or "unknown"; never blocks.
    std::function<std::string()> connectionType;
    // Whether some installed application can open the address; never launches anything.
    std::function<bool(std::string const& address)> canOpenURL;
    // This installation's vendor identifier (an upper-case UUID text), or nothing.
    std::function<std::optional<std::string>()> vendorId;

    // Every member answered from this machine and this app.
    static KDDeviceFacts system();
};
