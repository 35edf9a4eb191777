#pragma once
// services::Cloud: the cloud platform - configuration from its options, remote configuration, event
// log, breadcrumbs and the install's identities. The app's instance is shared(), made on first use
// from the settings ("CloudAnalyticsCollector", "RemoteConfigEndpoint") and the data directory.
//
// Until configure() it is unconfigured: remote configuration still answers its defaults and events are
// still recorded, but identity requests fail. configure() takes effect once; a second call only logs.
// Main thread only.

#include "core/RunLoop.h"
#include "services/ClientOptions.h"
#include "services/CloudAnalytics.h"
#include "services/CloudIdentity.h"
#include "services/CloudOptions.h"
#include "services/CrashLog.h"
#include "services/RemoteConfig.h"

#include <optional>
#include <string>

namespace services {

class Cloud {
public:
    static Cloud& shared();

    Cloud(ClientOptions options, std::optional<std::string> remoteConfigEndpoint, core::RunLoop& loop = core::RunLoop::main());

    void configure(CloudOptions options);
    bool isConfigured() const { return m_options.has_value(); }
    std::optional<CloudOptions> const& options() const { return m_options; }

    RemoteConfig& remoteConfig() { return m_remoteConfig; }
    CloudAnalytics& analytics() { return m_analytics; }
    CrashLog& crashLog() { return m_crashLog; }
    CloudIdentity& identity() { return m_identity; }

private:
    std::optional<CloudOptions> m_options;
    CrashLog m_crashLog;
    CloudIdentity m_identity;
    CloudAnalytics m_analytics;
    RemoteConfig m_remoteConfig;
};

} // namespace services
