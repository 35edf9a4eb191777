/*
 * Reads the cloud options from a property-list file and picks out the app id used in analytics
 * batches.
 */
#include "services/CloudOptions.h"

#include "core/PropertyList.h"

namespace services {

std::optional<CloudOptions> CloudOptions::fromFile(std::filesystem::path const& file)
{
    auto list = core::PropertyList::readFile(file);
    if (!list || !list->isDictionary())
        return std::nullopt;
    return CloudOptions(*list->dictionary());
}

std::string CloudOptions::appId() const
{
    auto found = m_values.find("GOOGLE_APP_ID");
    // A missing key gives "", which setAppId still puts into the envelope as "app_id".
    return found != m_values.end() ? found->second.textValue() : std::string();
}

} // namespace services
