#pragma once
// KDFirebase: the kit's only user of the cloud platform (services::Cloud). Made with create(), which
// sets the platform up at once:
//   - it looks for "GoogleService-Info.plist" in the bundle; without it, one debug line and nothing
//     else: no remote configuration, no identifiers, no fetch (events still reach the cloud's log);
//   - otherwise it configures the platform from that file, keeps the remote configuration, sets its
//     minimum fetch interval (3600 s; 0 while the kit's debug switch is on) and its defaults (the
//     "remoteConfig" property list), fetches and activates, and asks for the instance token and the
//     installation id.
// The identifier answers are written on the main queue, in whichever order they come; a failed request
// clears its field.
//
// Events reach the cloud's log under a sanitised name (runs of characters other than A-Z, a-z, 0-9 and
// "_" become one "_", no empty pieces, lower case: "[In App] - Theme Selected" is in_app_theme_selected)
// with their keys sanitised the same way and their texts cut to 100 UTF-16 units, never inside a
// surrogate pair. Two keys that sanitise to one name keep the value of the later key in the
// dictionary's order.
//
// One shared instance, made on first use (the kit facade's start) over the app's cloud platform and
// the main bundle; it lives as long as the process. Debug lines go through KDDebug::log(). Main thread.

#include "core/Object.h"
#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {
class Bundle;
class RunLoop;
}
namespace services {
class Cloud;
class RemoteConfig;
}

// How a default of "remoteConfig" types the remote value of its key.
enum KDRemoteConfigValueType {
    KDRemoteConfigValueTypeString = 0,  // a text other than "true"/"false"
    KDRemoteConfigValueTypeBool = 1,    // "true" or "false", in any case
    KDRemoteConfigValueTypeNumber = 2,  // a number or a property-list boolean
    KDRemoteConfigValueTypeUnknown = 3, // anything else: the key is skipped
};

class KDFirebase final : public core::Object {
    struct Private { };

public:
    static constexpr std::string_view kOptionsResourceName = "GoogleService-Info";
    static constexpr std::string_view kRemoteConfigResourceName = "remoteConfig";
    static constexpr std::size_t kMaximumTextLength = 100; // UTF-16 units

    // The shared instance of the current core::Context, made on first use.
    static std::shared_ptr<KDFirebase> sharedInstance();
    // Replaces the shared instance (tests and the headless host); null: made again on next use.
    static void setSharedInstance(std::shared_ptr<KDFirebase> instance);

    // Sets the platform up as described above. `bundle` holds the two property lists (null: the main
    // bundle); `loop` is the main queue the identifier answers are written on.
    static std::shared_ptr<KDFirebase> create(services::Cloud& cloud, std::shared_ptr<core::Bundle> bundle, core::RunLoop& loop);
    KDFirebase(Private, services::Cloud& cloud, std::shared_ptr<core::Bundle> bundle, core::RunLoop& loop);

    // The platform's remote configuration once it is set up; null otherwise. Owned by the platform.
    services::RemoteConfig* remoteConfig() const { return m_remoteConfig; }
    std::optional<std::string> const& instanceIdToken() const { return m_instanceIdToken; }
    std::optional<std::string> const& installationId() const { return m_installationId; }

    // A crash-report breadcrumb line.
    void log(std::string_view text);
    // Fetches and activates remote configuration; logs the outcome (and, while the debug switch is on,
    // every typed value). Nothing without remote configuration.
    void syncRemoteConfig();
    // Asks for the instance token and the installation id.
    void initializeInstanceIdToken();

    // getValuesAndKeys() as pretty-printed JSON; "" (after a debug line) when it cannot be written.
    std::string getRemoteConfigJSON() const;
    // For each key of "remoteConfig", its remote value typed by its default (typeForObject()): booleans,
    // texts and numbers; keys of an unknown type are left out with a debug line each, and so are number
    // keys whose value holds no number.
    core::Value::Dictionary getValuesAndKeys() const;
    static KDRemoteConfigValueType typeForObject(core::Value const& object);

    void trackEvent(std::string_view event, core::Value::Dictionary const& properties);
    void trackEvent(std::string_view event);

    // Keys sanitised, texts cut (see above); other values unchanged.
    static core::Value::Dictionary formatDictionaryForFirebaseAnalytics(core::Value::Dictionary const& properties);
    static std::string formatStringForFirebaseAnalytics(std::string_view text);

    std::optional<std::string> const& getFirebaseInstanceIdToken() const { return m_instanceIdToken; }

private:
    void setUp();
    core::Value::Dictionary remoteConfigDefaults() const;

    services::Cloud& m_cloud;
    std::shared_ptr<core::Bundle> m_bundle;
    core::RunLoop& m_loop;
    services::RemoteConfig* m_remoteConfig = nullptr; // not owned; null until set up
    std::optional<std::string> m_instanceIdToken;
    std::optional<std::string> m_installationId;
};
