/*
 * Holds one touch's identity and movement history, and converts its stored window coordinates into
 * any view's coordinates on request.
 */
#include "ui/Touch.h"

#include "ui/View.h"

#include <atomic>

namespace ui {

// The previous location starts equal to the current one, so the first move's delta is measured
// from touch-down.
Touch::Touch(std::uint64_t id, Point windowLocation, core::TimePoint timestamp)
    : m_id(id)
    , m_location(windowLocation)
    , m_previous(windowLocation)
    , m_timestamp(timestamp)
{
}

std::uint64_t Touch::nextId()
{
    static std::atomic<std::uint64_t> last { 0 };
    // Pre-increment makes the first id 1, so 0 never names a touch.
    return ++last;
}

void Touch::bind(std::shared_ptr<View> const& view, std::shared_ptr<View> const& window)
{
    m_view = view;
    m_window = window;
}

void Touch::moveTo(Point windowLocation)
{
    m_previous = m_location;
    m_location = windowLocation;
}

Point Touch::locationInView(View const* view) const
{
    if (!view)
        return m_location;
    // A null source view means m_location is read as window coordinates.
    return view->convertPointFromView(m_location, nullptr);
}

Point Touch::previousLocationInView(View const* view) const
{
    if (!view)
        return m_previous;
    return view->convertPointFromView(m_previous, nullptr);
}

} // namespace ui
