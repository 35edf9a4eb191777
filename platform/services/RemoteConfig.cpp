/*
 * Keeps two text maps, defaults and fetched remote values, and value() prefers a remote entry over
 * a default. The constructor reloads the last fetched values and fetch time from the state file,
 * so a restart answers as before. fetchAndActivate() asks the endpoint unless there is none or the
 * last fetch is recent. activate() then replaces the remote values and stores them. Completions
 * arrive later, from the loop or from the request's callbacks.
 */
#include "services/RemoteConfig.h"

#include "core/Bundle.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "net/HttpClient.h"
#include "services/ServiceAddress.h"

namespace services {

namespace {

// The stored bytes of a default or remote value; nothing for a value that has none (a date, null).
std::optional<std::string> bytesOf(core::Value const& value)
{
    // For example, true is stored as "1", the integer 3 as its JSON "3", and a text as it is,
    // without quotes.
    switch (value.type()) {
    case core::Value::Type::Text:
        return *value.text();
    case core::Value::Type::Bool:
        return std::string(*value.asBool() ? "1" : "0");
    case core::Value::Type::Integer:
    case core::Value::Type::Real:
    case core::Value::Type::Array:
    case core::Value::Type::Dictionary:
        return core::Json::serialize(value);
    case core::Value::Type::Data:
        // Data keeps its raw bytes unchanged.
        return std::string(value.data()->begin(), value.data()->end());
    case core::Value::Type::Null:
    case core::Value::Type::Date:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

RemoteConfig::RemoteConfig(std::optional<std::string> endpoint, std::filesystem::path stateFile, core::RunLoop& loop)
    : m_loop(loop)
    , m_state(std::move(stateFile))
{
    // A missing or refused endpoint leaves m_client null, and every fetch then answers
    // UsingPreFetchedData.
    if (endpoint) {
        if (isAllowedServiceAddress(*endpoint))
            m_client = std::make_unique<net::HttpClient>(*endpoint, m_loop);
        else
            core::Log::system("Remote config: an endpoint that is neither https nor loopback http was refused; using the defaults");
    }
    auto state = m_state.read();
    if (auto found = state.find("values"); found != state.end() && found->second.isDictionary()) {
        for (auto const& [key, value] : *found->second.dictionary()) {
            // activate() stores only texts, so any other kind of value in the file is ignored.
            if (value.isText())
                m_remote[key] = *value.text();
        }
    }
    // Reloading the fetch time keeps the minimum fetch interval in force across launches.
    if (auto found = state.find("fetched"); found != state.end() && found->second.isNumber())
        m_lastFetch = found->second.realValue();
}

RemoteConfig::~RemoteConfig() = default;

void RemoteConfig::setDefaults(core::Value::Dictionary const& defaults)
{
    // Defaults are replaced whole, not merged, and values bytesOf() cannot store (null, dates) are
    // dropped.
    m_defaults.clear();
    for (auto const& [key, value] : defaults) {
        if (auto bytes = bytesOf(value))
            m_defaults[key] = std::move(*bytes);
    }
}

bool RemoteConfig::setDefaultsFromPlist(std::string_view name)
{
    auto bundle = core::Bundle::main();
    // A missing bundle or resource returns false without a log line; only a file that exists but
    // cannot be read as a dictionary is logged.
    auto path = bundle ? bundle->pathForResource(name, "plist") : std::nullopt;
    if (!path)
        return false;
    auto list = core::PropertyList::readFile(*path);
    if (!list || !list->isDictionary()) {
        core::Log::system("Remote config: " + path->string() + " is not a property list dictionary");
        return false;
    }
    setDefaults(*list->dictionary());
    return true;
}

void RemoteConfig::fetchAndActivate(Completion completion)
{
    // Even the immediate answers go through completeLater, so the completion never runs inside
    // this call.
    if (!m_client)
        return completeLater(std::move(completion), FetchAndActivateStatus::UsingPreFetchedData, std::nullopt);

    double now = m_loop.wallNow().secondsSinceReference;
    // The now >= *m_lastFetch test means a last fetch time in the future, from a clock set back,
    // does not throttle. For example, with a 3600 s interval, a call 100 s after the last fetch
    // answers UsingPreFetchedData.
    if (m_lastFetch && now >= *m_lastFetch && now - *m_lastFetch < core::toSeconds(m_minimumFetchInterval))
        return completeLater(std::move(completion), FetchAndActivateStatus::UsingPreFetchedData, std::nullopt);

    // The completion sits behind a shared pointer because both the success and the failure
    // callback hold it.
    auto shared = std::make_shared<Completion>(std::move(completion));
    m_client->get("",
        [this, shared](net::HttpResponse const& response) {
            // An answer of another shape is no configuration at all: activating it would wipe what is
            // active and what is stored.
            auto const* entries = response.json.isDictionary() ? response.json.find("entries") : nullptr;
            if (!entries || !entries->isDictionary()) {
                core::Log::system("Remote config: the answer is not a JSON object with an \"entries\" object; keeping the active values");
                if (*shared)
                    (*shared)(FetchAndActivateStatus::Error, std::string("the remote configuration is not a JSON object with an \"entries\" object"));
                return;
            }
            // Activation replaces every remote value, so a key missing from the answer falls back
            // to its default.
            activate(*entries->dictionary());
            if (*shared)
                (*shared)(FetchAndActivateStatus::FetchedFromRemote, std::nullopt);
        },
        [shared](net::HttpResponse const&, net::HttpError const& error) {
            // A failed request leaves the active values, the stored state and the fetch time
            // unchanged.
            if (*shared)
                (*shared)(FetchAndActivateStatus::Error, error.text);
        });
}

RemoteConfigValue RemoteConfig::value(std::string_view key) const
{
    // Remote wins even when a default exists. With neither, a default-constructed value is
    // returned.
    if (auto found = m_remote.find(key); found != m_remote.end())
        return RemoteConfigValue(found->second, RemoteConfigSource::Remote);
    if (auto found = m_defaults.find(key); found != m_defaults.end())
        return RemoteConfigValue(found->second, RemoteConfigSource::Default);
    return RemoteConfigValue();
}

void RemoteConfig::completeLater(Completion completion, FetchAndActivateStatus status, std::optional<std::string> error)
{
    // The weak pointer to m_alive drops the completion if this object is destroyed before the loop
    // runs it.
    m_loop.post([alive = std::weak_ptr<bool>(m_alive), completion = std::move(completion), status, error = std::move(error)] {
        if (!alive.expired() && completion)
            completion(status, error);
    });
}

void RemoteConfig::activate(core::Value::Dictionary const& entries)
{
    // Entries that bytesOf() cannot convert are left out of both the active and the stored values.
    m_remote.clear();
    core::Value::Dictionary stored;
    for (auto const& [key, value] : entries) {
        if (auto bytes = bytesOf(value)) {
            m_remote[key] = *bytes;
            stored[key] = core::Value(*bytes);
        }
    }
    // The fetch time is set only on activation, so failed or malformed answers do not start the
    // throttle.
    m_lastFetch = m_loop.wallNow().secondsSinceReference;
    // Values are stored as texts, which is why the constructor reads back only text entries.
    m_state.write({ { "values", core::Value(std::move(stored)) }, { "fetched", core::Value(*m_lastFetch) } });
}

} // namespace services
