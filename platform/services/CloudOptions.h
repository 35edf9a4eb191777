#pragma once
// services::CloudOptions: the cloud platform's options, read from its property list
// ("GoogleService-Info.plist" in the main bundle). Kept whole; the platform reads what it needs
// ("GOOGLE_APP_ID" names the app in analytics batches). Its keys may hold secrets: never log them.

#include "core/Value.h"

#include <filesystem>
#include <optional>
#include <string>

namespace services {

class CloudOptions {
public:
    static constexpr char const* kResourceName = "GoogleService-Info";

    // Nothing when the file is missing or not a property-list dictionary.
    static std::optional<CloudOptions> fromFile(std::filesystem::path const& file);

    CloudOptions() = default;
    explicit CloudOptions(core::Value::Dictionary values) : m_values(std::move(values)) {}

    core::Value::Dictionary const& values() const { return m_values; }
    // "GOOGLE_APP_ID", or "".
    std::string appId() const;

private:
    core::Value::Dictionary m_values;
};

} // namespace services
