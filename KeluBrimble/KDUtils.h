#pragma once
// KDUtils: the kit's small shared helpers: JSON text to value and back, and the kit resource bundle
// "KeluBrimble.bundle". The JSON operations report no error: nothing comes back instead. The bundle is
// looked up once per process, under a once-only guard, and then kept (or its absence is kept).

#include "core/Bundle.h"
#include "core/Value.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KDUtils {
public:
    KDUtils() = delete;

    // The UTF-8 text parsed as JSON, a bare string, number, true, false or null accepted at the top.
    // Nothing for an absent text or one that is not valid JSON.
    static std::optional<core::Value> kd_deserializeMessageJSON(std::optional<std::string_view> text);
    // The value as compact JSON text (no blanks between tokens); nothing when it cannot be written as
    // JSON (data, dates, non-finite numbers).
    static std::optional<std::string> kd_serializeMessageJSON(core::Value const& value);

    // The kit resource bundle inside the app's main resources, opened on the first call and kept for
    // the life of the process; null when the app has none.
    static std::shared_ptr<core::Bundle> frameworkBundle();
    // The kit resource bundle inside `resourcePath`, or null; frameworkBundle() keeps the first answer
    // of this for the main bundle's resource path.
    static std::shared_ptr<core::Bundle> frameworkBundleIn(std::filesystem::path const& resourcePath);

    static constexpr std::string_view kFrameworkBundleName = "KeluBrimble.bundle";
};
