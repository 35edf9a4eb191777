/*
 * Collects, in event order, the touches whose view is exactly the given view.
 */
#include "ui/Event.h"

namespace ui {

TouchSet Event::touchesForView(View const* view) const
{
    TouchSet touches;
    for (auto const& touch : m_touches) {
        if (touch->view().get() == view)
            touches.push_back(touch);
    }
    return touches;
}

} // namespace ui
