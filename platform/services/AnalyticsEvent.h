#pragma once
// services::AnalyticsEvent: one event as an analytics client records it, and the process-wide observers
// that see every such event of every client when it is recorded (the headless host's trace, tests).
// Observers are called on the main thread, in registration order; a handle removes its observer.

#include "core/Value.h"

#include <cstdint>
#include <functional>
#include <string>

namespace services {

struct AnalyticsEvent {
    std::string client; // "usage", "attribution" or "cloud"
    std::string name;
    core::Value::Dictionary properties; // as recorded, automatic members included
};

class AnalyticsObservers {
public:
    using Observer = std::function<void(AnalyticsEvent const& event)>;

    class Handle {
    public:
        Handle() = default;
        explicit Handle(std::uint64_t id) : m_id(id) {}
        Handle(Handle&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
        Handle& operator=(Handle&& other) noexcept;
        Handle(Handle const&) = delete;
        Handle& operator=(Handle const&) = delete;
        ~Handle() { reset(); }
        void reset();

    private:
        std::uint64_t m_id = 0;
    };

    [[nodiscard]] static Handle add(Observer observer);
    static void notify(AnalyticsEvent const& event);
};

} // namespace services
