/*
 * Builds the production KDDeviceFacts. Each member is a lambda or function that queries its source
 * only when called, so KDDeviceInfo sees current values on every probe. Orientations are mapped to
 * the platform's numbers, and a missing localized string becomes an empty optional.
 */
#include "KeluBrimble/KDDeviceFacts.h"

#include "KeluBrimble/KDConnectionMonitor.h"
#include "KeluBrimble/KDSchemeHandlers.h"
#include "KeluBrimble/KDVendorIdentifier.h"

#include "services/SystemProbes.h"

#include "core/Bundle.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"


namespace {

// Answered by localizedString() when a table lacks the key; no real value looks like it.
constexpr char kNoLocalizedValue[] = "\x01kd-no-localized-value\x01";

// Portrait maps to 1, upside down to 2, landscape right to 3 and landscape left to 4. Any other
// value falls out of the switch as 0, which kd_screenOrientation reports as "Unknown".
int platformOrientation(core::Orientation orientation)
{
    switch (orientation) {
    case core::Orientation::Portrait:
        return 1;
    case core::Orientation::PortraitUpsideDown:
        return 2;
    case core::Orientation::LandscapeRight:
        return 3;
    case core::Orientation::LandscapeLeft:
        return 4;
    }
    return 0;
}

} // namespace

KDDeviceFacts KDDeviceFacts::system()
{
    KDDeviceFacts facts;
    facts.infoDictionary = [] {
        auto main = core::Bundle::main();
        // With no main bundle the answer is an empty dictionary, so every info key reads as
        // absent.
        return main ? main->infoDictionary() : core::Value::makeDictionary();
    };
    facts.localizedInfoString = [](std::string const& key) -> std::optional<std::string> {
        auto main = core::Bundle::main();
        if (!main)
            return std::nullopt;
        // The sentinel is the default answer for a missing key. Comparing against it tells a
        // missing key apart from a real value, even a real empty one.
        std::string value = main->localizedString(key, "InfoPlist", kNoLocalizedValue);
        if (value == kNoLocalizedValue)
            return std::nullopt;
        return value;
    };
    facts.preferredLanguages = [] { return core::Device::current().preferredLanguages(); };
    facts.timeZoneName = [] { return core::Device::current().timeZone(); };
    facts.now = [] { return core::RunLoop::main().wallNow(); };
    facts.screenSize = [] { return core::Device::current().screenSize(); };
    facts.screenScale = [] { return core::Device::current().scale(); };
    facts.statusBarOrientation = [] { return platformOrientation(core::Device::current().orientation()); };
    // The simulated screen has no notch or system bars over the app.
    facts.safeAreaInsets = [] { return KDSafeAreaInsets {}; };
    facts.locationServicesEnabled = services::locationServicesEnabled;
    // The shared monitor starts on its first connectionType() call, so the first probe may answer
    // "unknown".
    facts.connectionType = [] { return KDConnectionMonitor::shared().connectionType(); };
    facts.canOpenURL = [](std::string const& address) { return KDSchemeHandlers::canOpenURL(address); };
    facts.vendorId = []() -> std::optional<std::string> { return KDVendorIdentifier::in(core::UserDefaults::standard()); };
    return facts;
}
