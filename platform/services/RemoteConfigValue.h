#pragma once
// services::RemoteConfigValue: one remote-configuration value as the app reads it, and where it came
// from. Values are kept as bytes (text); the typed reads interpret them:
// - stringValue: the text;
// - number: the leading decimal number of the text (blanks first are skipped), nothing without one;
//   numberValue: the same, 0 without one;
// - boolValue: true when the text, after blanks, a sign and leading zeros, starts with Y, y, T, t or a
//   digit 1-9 ("true", "YES", "1"), false otherwise;
// - dataValue: the bytes.
// A key with neither a remote nor a default value is static: "", 0, false, no bytes.

#include "core/Value.h"

#include <optional>
#include <string>

namespace services {

enum class RemoteConfigSource { Static, Default, Remote };

class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    RemoteConfigValue(std::string bytes, RemoteConfigSource source) : m_bytes(std::move(bytes)), m_source(source) {}

    RemoteConfigSource source() const { return m_source; }
    std::string const& stringValue() const { return m_bytes; }
    std::optional<double> number() const;
    double numberValue() const;
    bool boolValue() const;
    core::Value::Bytes dataValue() const { return core::Value::Bytes(m_bytes.begin(), m_bytes.end()); }

private:
    std::string m_bytes;
    RemoteConfigSource m_source = RemoteConfigSource::Static;
};

} // namespace services
