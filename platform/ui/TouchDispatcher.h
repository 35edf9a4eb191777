#pragma once
// ui::TouchDispatcher: the window's touch routing. It maps the shell's finger ids to ui::Touch
// objects, binds each new touch to the view hitTest() answers (honouring multipleTouch and
// exclusiveTouch) and to the recognizers of that view and its ancestors, and delivers every input
// event as sets: first to the recognizers (deepest view's first), then to the views, grouped by
// view, in the order their touches went down.
//
// A recognizer that begins or recognizes fails the other recognizers on its touches (unless a
// delegate lets both run) and, when it cancels touches in view, sends touchesCancelled for them to
// their views right after its action; those touches reach the views no more. Everything is held
// weakly or snapshotted: views and recognizers may be added, removed or destroyed from inside any
// callback. Owned by the Window. Main thread only.

#include "ui/Touch.h"

#include "core/Clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class Event;
class TouchGestureRecognizer;
class View;

class TouchDispatcher {
public:
    struct Input {
        std::uint64_t fingerId = 0;
        TouchPhase phase = TouchPhase::Began;
        Point location;
    };

    explicit TouchDispatcher(View& window);

    void dispatch(std::vector<Input> const& input, core::TimePoint timestamp);
    void cancelAll(core::TimePoint timestamp);
    std::size_t activeCount() const { return m_records.size(); }

    static constexpr core::Duration multiTapInterval() { return std::chrono::milliseconds(350); }

private:
    struct Record {
        std::uint64_t fingerId = 0;
        std::shared_ptr<Touch> touch;
        std::vector<std::weak_ptr<TouchGestureRecognizer>> recognizers;
        bool toView = true; // false once cancelled by a recognizer, or never delivered to the view
        bool exclusive = false; // bound to an exclusive-touch view
    };

    void begin(std::vector<Input> const& input, core::TimePoint timestamp);
    void finish(std::vector<std::shared_ptr<Record>> const& records, core::TimePoint timestamp);
    void deliver(TouchPhase phase, std::vector<std::shared_ptr<Record>> const& records, core::TimePoint timestamp);
    Event makeEvent(core::TimePoint timestamp) const;
    std::shared_ptr<Record> find(std::uint64_t fingerId) const;
    // The recognizer began or recognized: fail rivals, cancel its touches in views.
    void recognized(TouchGestureRecognizer& recognizer, Event const& event);
    bool mayBegin(TouchGestureRecognizer& recognizer) const;
    static bool simultaneous(TouchGestureRecognizer& a, TouchGestureRecognizer& b);

    View& m_window;
    std::vector<std::shared_ptr<Record>> m_records; // in touch-down order
    struct LastTap {
        core::TimePoint time;
        Point location;
        int count = 0;
    } m_lastTap;
};

} // namespace ui
