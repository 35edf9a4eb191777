#pragma once
// services::RemoteConfig: remote configuration with defaults.
//
// Values by key: the activated remote value, else the default, else a static empty value
// (RemoteConfigValue). Defaults come from a dictionary or a property list of the main bundle; texts
// stay texts, booleans become "1"/"0", numbers their decimal text, data their bytes, arrays and
// dictionaries their JSON text; dates are left out.
//
// fetchAndActivate never blocks and always completes later, on the main loop:
// - without an endpoint there is nothing to fetch: the defaults stay active and the completion reports
//   success using the data it has (no change);
// - with an endpoint, when the last successful fetch is younger than the minimum fetch interval, the
//   values fetched then stay active (success using the data it has);
// - otherwise it asks the endpoint (GET, a JSON object whose "entries" member maps keys to values);
//   success activates exactly those values and reports "fetched from remote"; failure (no answer, a
//   status that is not 2xx, a body that is not such an object) reports the error and keeps what was
//   active, in memory and in the state file.
// Activated values and the time of the fetch are kept in the state file, so a quick relaunch needs no
// fetch. An endpoint that is neither https nor loopback http is refused (a log line; treated as none).
// Main thread only; destroying it drops a pending completion.

#include "core/RunLoop.h"
#include "core/Value.h"
#include "services/RemoteConfigValue.h"
#include "services/StateFile.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {
class HttpClient;
}

namespace services {

enum class FetchAndActivateStatus { FetchedFromRemote = 0, UsingPreFetchedData = 1, Error = 2 };

class RemoteConfig {
public:
    using Completion = std::function<void(FetchAndActivateStatus status, std::optional<std::string> const& error)>;

    RemoteConfig(std::optional<std::string> endpoint, std::filesystem::path stateFile, core::RunLoop& loop = core::RunLoop::main());
    ~RemoteConfig();
    RemoteConfig(RemoteConfig const&) = delete;
    RemoteConfig& operator=(RemoteConfig const&) = delete;

    core::Duration minimumFetchInterval() const { return m_minimumFetchInterval; }
    void setMinimumFetchInterval(core::Duration interval) { m_minimumFetchInterval = interval; }

    void setDefaults(core::Value::Dictionary const& defaults);
    // The property list "<name>.plist" of the main bundle; false (defaults unchanged) when it is missing
    // or not a dictionary.
    bool setDefaultsFromPlist(std::string_view name);

    void fetchAndActivate(Completion completion);

    RemoteConfigValue value(std::string_view key) const;

private:
    void completeLater(Completion completion, FetchAndActivateStatus status, std::optional<std::string> error);
    void activate(core::Value::Dictionary const& entries);

    core::RunLoop& m_loop;
    StateFile m_state;
    core::Duration m_minimumFetchInterval = core::seconds(12 * 3600);
    std::map<std::string, std::string, std::less<>> m_defaults;
    std::map<std::string, std::string, std::less<>> m_remote;
    std::optional<double> m_lastFetch; // wall-clock seconds since the reference date
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // Last, so it goes first: its callbacks never run into a config being destroyed.
    std::unique_ptr<net::HttpClient> m_client;
};

} // namespace services
