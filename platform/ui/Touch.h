#pragma once
// ui::Touch: one finger on the screen, from touch-down to lift or cancel. The touch dispatcher makes
// and updates touches; views read them. A touch has a stable id (never reused in the process), a
// phase, the window location now and at the previous event, a tap count, a timestamp, and the view it
// was bound to at touch-down (held weakly). Locations in any view are converted from the window's
// coordinates through the views' model transforms. Main thread only.

#include "ui/Geometry.h"

#include "core/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    Touch(std::uint64_t id, Point windowLocation, core::TimePoint timestamp);

    std::uint64_t id() const { return m_id; }
    TouchPhase phase() const { return m_phase; }
    core::TimePoint timestamp() const { return m_timestamp; }
    int tapCount() const { return m_tapCount; }
    std::shared_ptr<View> view() const { return m_view.lock(); }
    // The root view the touch is on (the window); null before it is bound.
    std::shared_ptr<View> window() const { return m_window.lock(); }

    // Location in `view`'s bounds coordinates; with null, in the window's.
    Point locationInView(View const* view) const;
    Point previousLocationInView(View const* view) const;
    Point windowLocation() const { return m_location; }
    Point previousWindowLocation() const { return m_previous; }

    // --- Updated by the dispatcher ---
    void setPhase(TouchPhase phase) { m_phase = phase; }
    void setTimestamp(core::TimePoint timestamp) { m_timestamp = timestamp; }
    void setTapCount(int count) { m_tapCount = count; }
    void bind(std::shared_ptr<View> const& view, std::shared_ptr<View> const& window);
    // Moves the touch; the old location becomes the previous one.
    void moveTo(Point windowLocation);

    // A fresh id for a new touch.
    static std::uint64_t nextId();

private:
    std::uint64_t m_id;
    TouchPhase m_phase = TouchPhase::Began;
    Point m_location;
    Point m_previous;
    core::TimePoint m_timestamp;
    int m_tapCount = 1;
    std::weak_ptr<View> m_view;
    std::weak_ptr<View> m_window;
};

// The touches of one delivery, ordered by id.
using TouchSet = std::vector<std::shared_ptr<Touch>>;

} // namespace ui
