#pragma once
// services::ClientOptions: what every analytics client is made with: its collector (none: events go to
// the JSON-lines log), the folder for its log and its kept state, and its batching.

#include "core/Clock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class Settings;

struct ClientOptions {
    std::optional<std::string> collector;
    std::filesystem::path dataDirectory;
    core::Duration flushInterval = core::seconds(10);
    std::size_t batchSize = 50;

    // The collector from the settings key (a non-empty text), the shared data directory.
    static ClientOptions fromSettings(Settings const& settings, std::string_view collectorKey);
};

} // namespace services
