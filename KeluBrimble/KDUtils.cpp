/*
 * Thin wrappers over core::Json for page message text, plus a process-wide lookup of the kit
 * resource bundle that frameworkBundle caches after its first pass through frameworkBundleIn.
 */
#include "KeluBrimble/KDUtils.h"

#include "core/Json.h"

#include <mutex>

std::optional<core::Value> KDUtils::kd_deserializeMessageJSON(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    auto parsed = core::Json::parse(*text);
    if (!parsed)
        return std::nullopt;
    return std::move(*parsed);
}

std::optional<std::string> KDUtils::kd_serializeMessageJSON(core::Value const& value)
{
    return core::Json::serialize(value);
}

std::shared_ptr<core::Bundle> KDUtils::frameworkBundle()
{
    static std::once_flag once;
    static std::shared_ptr<core::Bundle> bundle;
    // call_once runs the lookup once even when first calls arrive together; a missing main bundle
    // leaves the cached pointer null for good.
    std::call_once(once, [] {
        if (auto main = core::Bundle::main())
            bundle = frameworkBundleIn(main->resourcePath());
    });
    return bundle;
}

std::shared_ptr<core::Bundle> KDUtils::frameworkBundleIn(std::filesystem::path const& resourcePath)
{
    return core::Bundle::open(resourcePath / kFrameworkBundleName);
}
