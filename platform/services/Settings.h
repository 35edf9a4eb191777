#pragma once
// services::Settings: the service settings - hosts, endpoints, tokens - read from the property list
// "Settings.plist" of the main bundle, each key overridden by the same file name in the user's config
// folder ("<$XDG_CONFIG_HOME or ~/.config>/zorbel/Settings.plist"). Nothing of it is built into code,
// and its values are never written to a log.
//
// Keys the platform's services read (every one optional):
//   "UsageAnalyticsCollector"   address that takes usage-analytics batches
//   "AttributionCollector"      address that takes attribution batches
//   "CloudAnalyticsCollector"   address that takes cloud-analytics batches
//   "RemoteConfigEndpoint"      address that answers the remote configuration
// The app and the kit read their own keys (hosts, tokens) through the same object.
//
// A file that cannot be read as a dictionary is ignored with a system log line naming the file.
// The shared settings are read once per core::Context, on first use; thread-safe.

#include "core/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class Settings {
public:
    static constexpr char const* kFileName = "Settings.plist";

    // The app's settings (read on first use).
    static Settings shared();
    // Replaces the shared settings (tests and the headless host, before the services are made).
    static void setShared(Settings settings);
    // "<config dir>/zorbel/Settings.plist".
    static std::filesystem::path userFile();
    // The keys of `baseFile`, overridden key by key by those of `overrideFile`; missing files add nothing.
    static Settings load(std::optional<std::filesystem::path> const& baseFile, std::optional<std::filesystem::path> const& overrideFile);

    Settings() = default;
    explicit Settings(core::Value::Dictionary values) : m_values(std::move(values)) {}

    core::Value::Dictionary const& values() const { return m_values; }
    core::Value const* value(std::string_view key) const;
    // The key's text when it is a non-empty text; nothing otherwise.
    std::optional<std::string> text(std::string_view key) const;

private:
    core::Value::Dictionary m_values;
};

} // namespace services
