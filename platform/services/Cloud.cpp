/*
 * Wires the cloud platform together. shared() builds the instance from the settings. The
 * constructor gives identity, analytics and remote configuration each their own file under the
 * data directory. configure() applies the options at most once.
 */
#include "services/Cloud.h"

#include "core/Context.h"

#include "core/Log.h"
#include "services/Settings.h"

namespace services {

namespace {

// Copies the client's collector and batching into delivery options. The JSON-lines file in the
// data directory is where events go when no collector is accepted.
DeliveryOptions analyticsDelivery(ClientOptions const& options)
{
    DeliveryOptions delivery;
    delivery.collector = options.collector;
    delivery.logFile = options.dataDirectory / "cloud-analytics.jsonl";
    delivery.flushInterval = options.flushInterval;
    delivery.batchSize = options.batchSize;
    return delivery;
}

} // namespace

Cloud& Cloud::shared()
{
    return core::Context::current().service<Cloud>([] {
        auto settings = Settings::shared();
        return std::make_shared<Cloud>(ClientOptions::fromSettings(settings, "CloudAnalyticsCollector"), settings.text("RemoteConfigEndpoint"));
    });
}

// Each service keeps a separate state or log file in the data directory, so none of them reads
// another's.
Cloud::Cloud(ClientOptions options, std::optional<std::string> remoteConfigEndpoint, core::RunLoop& loop)
    : m_identity(options.dataDirectory / "cloud.state.json", loop)
    , m_analytics(analyticsDelivery(options), loop)
    , m_remoteConfig(std::move(remoteConfigEndpoint), options.dataDirectory / "remote-config.state.json", loop)
{
}

void Cloud::configure(CloudOptions options)
{
    // isConfigured() tests m_options, which is assigned last below, so the app id and the identity
    // switch are applied only on the first call.
    if (isConfigured()) {
        core::Log::debug("Cloud: already configured");
        return;
    }
    // Batches sent after this carry the app id, including events queued before the call, because
    // the envelope is read at send time. Lines in the log file never hold it.
    m_analytics.setAppId(options.appId());
    m_identity.setConfigured(true);
    m_options = std::move(options);
}

} // namespace services
