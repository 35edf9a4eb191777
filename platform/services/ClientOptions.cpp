/*
 * Builds a client's options from the settings: the collector is the text under the given key, and
 * the folder is the shared data directory. Flush interval and batch size keep their defaults.
 */
#include "services/ClientOptions.h"

#include "services/DataDirectory.h"
#include "services/Settings.h"

namespace services {

ClientOptions ClientOptions::fromSettings(Settings const& settings, std::string_view collectorKey)
{
    ClientOptions options;
    options.collector = settings.text(collectorKey);
    options.dataDirectory = DataDirectory::path();
    return options;
}

} // namespace services
