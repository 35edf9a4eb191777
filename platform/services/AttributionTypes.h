#pragma once
// The small value types of the attribution client: the environment, the attribution record its
// delegate hears of, the configuration it starts with and the events it tracks.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace services {

class AttributionDelegate;

enum class AttributionEnvironment { Sandbox, Production };

// "sandbox" or "production".
char const* environmentName(AttributionEnvironment environment);
// The environment of "sandbox" or "production"; nothing for any other text.
std::optional<AttributionEnvironment> environmentFromName(std::string_view name);

// Where an install came from; each field only when the network named it.
struct AttributionRecord {
    std::optional<std::string> adGroup;
    std::optional<std::string> campaign;
    std::optional<std::string> creative;
    std::optional<std::string> network;
    bool operator==(AttributionRecord const&) const = default;
};

class AttributionConfig {
public:
    AttributionConfig(std::string appToken, AttributionEnvironment environment)
        : m_appToken(std::move(appToken))
        , m_environment(environment)
    {
    }

    std::string const& appToken() const { return m_appToken; }
    AttributionEnvironment environment() const { return m_environment; }
    // Held weakly: a delegate that is gone hears nothing.
    std::weak_ptr<AttributionDelegate> const& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<AttributionDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    std::string m_appToken;
    AttributionEnvironment m_environment;
    std::weak_ptr<AttributionDelegate> m_delegate;
};

class AttributionEvent {
public:
    explicit AttributionEvent(std::string eventToken) : m_eventToken(std::move(eventToken)) {}

    std::string const& eventToken() const { return m_eventToken; }
    std::optional<double> revenue() const { return m_revenue; }
    std::string const& currency() const { return m_currency; }
    void setRevenue(double revenue, std::string currency)
    {
        m_revenue = revenue;
        m_currency = std::move(currency);
    }

private:
    std::string m_eventToken;
    std::optional<double> m_revenue;
    std::string m_currency;
};

} // namespace services
