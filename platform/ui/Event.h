#pragma once
// ui::Event: one delivery of touches: every touch that is down (or just lifted) at that moment and
// the time of the delivery. Made by the touch dispatcher; handlers read it.

#include "ui/Touch.h"

#include "core/Clock.h"

namespace ui {

class Event {
public:
    Event() = default;
    Event(TouchSet allTouches, core::TimePoint timestamp) : m_touches(std::move(allTouches)), m_timestamp(timestamp) {}

    TouchSet const& allTouches() const { return m_touches; }
    core::TimePoint timestamp() const { return m_timestamp; }
    // The touches bound to `view`.
    TouchSet touchesForView(View const* view) const;

private:
    TouchSet m_touches;
    core::TimePoint m_timestamp;
};

} // namespace ui
