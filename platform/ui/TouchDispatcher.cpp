/*
 * Routes each batch of shell finger events. dispatch() sorts inputs by phase, and begin() creates
 * and binds new touches. deliver() hands each phase first to recognizers and then to views, and
 * finish() drops ended or cancelled records and resets idle recognizers. m_records and the
 * last-tap memory are the shared state; recognized() and mayBegin() read the records to settle
 * conflicts between recognizers and to withhold touches from views. Callers copy record lists
 * before iterating, since callbacks may change m_records.
 */
#include "ui/TouchDispatcher.h"

#include "ui/Event.h"
#include "ui/TouchGestureRecognizer.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The touches of the records that `pick` takes, grouped by their view, in record order.
template<class Record, class Pick>
std::vector<std::pair<std::shared_ptr<View>, TouchSet>> touchesByView(std::vector<std::shared_ptr<Record>> const& records, Pick pick)
{
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (auto const& record : records) {
        if (!pick(*record))
            continue;
        auto view = record->touch->view();
        // Unbound touches, and those whose view was destroyed, are left out.
        if (!view)
            continue;
        // A linear search keeps groups in the order each view first appears: touches 1, 2, 3 on
        // views A, B, A give A:[1, 3], B:[2].
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto const& g) { return g.first == view; });
        if (it == groups.end())
            groups.push_back({ view, { record->touch } });
        else
            it->second.push_back(record->touch);
    }
    return groups;
}

} // namespace

TouchDispatcher::TouchDispatcher(View& window)
    : m_window(window)
{
}

void TouchDispatcher::dispatch(std::vector<Input> const& input, core::TimePoint timestamp)
{
    std::vector<Input> began;
    std::vector<std::shared_ptr<Record>> moved, ended, cancelled;
    for (auto const& item : input) {
        // Began inputs are collected for begin(), whose Began delivery comes before this batch's
        // moves and ends.
        if (item.phase == TouchPhase::Began) {
            began.push_back(item);
            continue;
        }
        auto record = find(item.fingerId);
        // A move, end or cancel for a finger with no record (never began, or already finished) is
        // dropped.
        if (!record)
            continue;
        switch (item.phase) {
        case TouchPhase::Moved:
        // Stationary keeps its own phase on the touch but is delivered together with the moved
        // ones as Moved.
        case TouchPhase::Stationary:
            record->touch->moveTo(item.location);
            record->touch->setPhase(item.phase);
            moved.push_back(record);
            break;
        case TouchPhase::Ended:
            record->touch->moveTo(item.location);
            record->touch->setPhase(TouchPhase::Ended);
            ended.push_back(record);
            break;
        // A cancelled touch keeps its last location.
        case TouchPhase::Cancelled:
            record->touch->setPhase(TouchPhase::Cancelled);
            cancelled.push_back(record);
            break;
        case TouchPhase::Began:
            break;
        }
    }
    // Timestamps are set before any delivery, so every callback sees this batch's time on the
    // moved and ended touches.
    for (auto const& r : moved)
        r->touch->setTimestamp(timestamp);
    for (auto const& r : ended)
        r->touch->setTimestamp(timestamp);
    if (!began.empty())
        begin(began, timestamp);
    if (!moved.empty())
        deliver(TouchPhase::Moved, moved, timestamp);
    if (!ended.empty()) {
        // Ended is delivered before finish() removes the records, so the event built in deliver()
        // still lists these touches.
        deliver(TouchPhase::Ended, ended, timestamp);
        finish(ended, timestamp);
    }
    if (!cancelled.empty()) {
        deliver(TouchPhase::Cancelled, cancelled, timestamp);
        finish(cancelled, timestamp);
    }
}

void TouchDispatcher::cancelAll(core::TimePoint timestamp)
{
    // Copied because finish() erases from m_records.
    auto records = m_records;
    if (records.empty())
        return;
    for (auto const& r : records) {
        r->touch->setPhase(TouchPhase::Cancelled);
        r->touch->setTimestamp(timestamp);
    }
    deliver(TouchPhase::Cancelled, records, timestamp);
    finish(records, timestamp);
}

void TouchDispatcher::begin(std::vector<Input> const& input, core::TimePoint timestamp)
{
    // A finger that goes down again without having lifted: its old touch is over.
    std::vector<std::shared_ptr<Record>> stale;
    for (auto const& item : input) {
        // A Began for a finger that already has a record means no lift was sent. The old touch is
        // cancelled and finished before the new record is made, so find() later answers the new
        // one.
        if (auto old = find(item.fingerId)) {
            old->touch->setPhase(TouchPhase::Cancelled);
            stale.push_back(old);
        }
    }
    if (!stale.empty()) {
        deliver(TouchPhase::Cancelled, stale, timestamp);
        finish(stale, timestamp);
    }

    auto window = m_window.sharedAs<View>();
    std::vector<std::shared_ptr<Record>> fresh;
    for (auto const& item : input) {
        auto record = std::make_shared<Record>();
        record->fingerId = item.fingerId;
        record->touch = std::make_shared<Touch>(Touch::nextId(), item.location, timestamp);
        auto sinceLast = timestamp - m_lastTap.time;
        auto distance = std::hypot(item.location.x - m_lastTap.location.x, item.location.y - m_lastTap.location.y);
        // A touch-down counts one more tap when it comes within multiTapInterval() of the last
        // ended tap and lies less than 20 from its window location. For example, a second tap 200
        // ms after a single tap and 5 away gets tap count 2. A negative interval starts over at 1.
        bool repeat = m_lastTap.count > 0 && sinceLast >= core::Duration::zero() && sinceLast <= multiTapInterval() && distance < 20;
        record->touch->setTapCount(repeat ? m_lastTap.count + 1 : 1);

        // The window location is converted into the window view's own coordinates before hit
        // testing.
        auto hit = m_window.hitTest(m_window.convertPointFromView(item.location, nullptr), nullptr);
        bool othersDown = std::any_of(m_records.begin(), m_records.end(), [](auto const& r) { return r->touch->view() != nullptr; });
        bool exclusiveDown = std::any_of(m_records.begin(), m_records.end(), [](auto const& r) { return r->exclusive; });
        // A new touch gets no view when any current touch is bound to an exclusive-touch view. It
        // also gets none when its hit view is exclusive-touch and another touch is already bound
        // to a view.
        if (hit && (exclusiveDown || (hit->isExclusiveTouch() && othersDown)))
            hit = nullptr; // an exclusive-touch view keeps the screen to itself
        // The record is still kept, so later inputs for this finger find it instead of being
        // dropped. It gets no recognizers, so nothing is delivered for it.
        if (!hit) {
            record->toView = false;
            m_records.push_back(record);
            continue;
        }
        record->touch->bind(hit, window);
        record->exclusive = hit->isExclusiveTouch();
        // A view without multiple touch gets only its first touch. Later ones stay bound, so
        // recognizers still see them, but they never reach the view.
        if (!hit->isMultipleTouchEnabled()) {
            bool viewBusy = std::any_of(m_records.begin(), m_records.end(), [&](auto const& r) { return r->toView && r->touch->view() == hit; });
            if (viewBusy)
                record->toView = false;
        }
        bool taken = false;
        // Recognizers are gathered from the hit view up through its ancestors, so the deepest
        // view's come first. A running recognizer that cancels touches in view takes the new touch
        // from the views at once.
        for (auto view = hit; view; view = view->superview()) {
            for (auto const& base : view->gestureRecognizers()) {
                auto recognizer = std::dynamic_pointer_cast<TouchGestureRecognizer>(base);
                if (!recognizer || !recognizer->isEnabled())
                    continue;
                record->recognizers.push_back(recognizer);
                auto state = recognizer->state();
                if (recognizer->cancelsTouchesInView() && (state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed))
                    taken = true;
            }
        }
        if (taken)
            record->toView = false;
        // Touches withheld from the view also go to fresh, since recognizers get the Began either
        // way.
        m_records.push_back(record);
        fresh.push_back(record);
    }
    if (!fresh.empty())
        deliver(TouchPhase::Began, fresh, timestamp);
}

void TouchDispatcher::finish(std::vector<std::shared_ptr<Record>> const& records, core::TimePoint timestamp)
{
    for (auto const& record : records) {
        std::erase(m_records, record);
        // Only an ended touch bound to a live view becomes the last tap; cancelled touches leave
        // the tap sequence as it was.
        if (record->touch->phase() == TouchPhase::Ended && record->touch->view())
            m_lastTap = { timestamp, record->touch->windowLocation(), record->touch->tapCount() };
        // Recognizers that never got this touch's final phase (detached, disabled or already
        // final) still drop it here. Any recognizer in a final state with no touches left goes
        // back to Possible.
        for (auto const& weak : record->recognizers) {
            if (auto recognizer = weak.lock()) {
                recognizer->forgetTouch(*record->touch);
                recognizer->resetIfIdle();
            }
        }
    }
}

void TouchDispatcher::deliver(TouchPhase phase, std::vector<std::shared_ptr<Record>> const& records, core::TimePoint timestamp)
{
    // One event serves the whole delivery and lists every current touch sorted by id, not only the
    // touches in this phase.
    auto event = makeEvent(timestamp);

    // Recognizers first, in the order of the first touch that reaches each.
    std::vector<std::shared_ptr<TouchGestureRecognizer>> recognizers;
    for (auto const& record : records) {
        for (auto const& weak : record->recognizers) {
            auto recognizer = weak.lock();
            // A recognizer shared by several touches appears once, at the position of its first
            // touch.
            if (recognizer && std::find(recognizers.begin(), recognizers.end(), recognizer) == recognizers.end())
                recognizers.push_back(recognizer);
        }
    }
    // The gate lets a recognizer's setState() consult mayBegin(), but only during this call.
    TouchGestureRecognizer::BeginGate gate = [this](TouchGestureRecognizer& r) { return mayBegin(r); };
    for (auto const& recognizer : recognizers) {
        if (!recognizer->view())
            continue; // taken off its view meanwhile
        auto state = recognizer->state();
        // Recognizers in a final state get no more touches until finish() resets them.
        if (state == GestureRecognizerState::Failed || state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled)
            continue;
        // Each recognizer gets just those touches of this delivery that list it.
        TouchSet touches;
        for (auto const& record : records) {
            for (auto const& weak : record->recognizers) {
                if (weak.lock() == recognizer) {
                    touches.push_back(record->touch);
                    break;
                }
            }
        }
        recognizer->deliver(phase, touches, event, gate);
        auto after = recognizer->state();
        // Only a move out of Possible into Began or Ended during this call counts, so Changed
        // never calls recognized() again.
        bool nowRecognized = state == GestureRecognizerState::Possible && (after == GestureRecognizerState::Began || after == GestureRecognizerState::Ended);
        if (nowRecognized)
            recognized(*recognizer, event);
    }

    // Then the views, grouped by view in touch-down order.
    auto const groups = touchesByView(records, [](Record const& record) { return record.toView; });
    for (auto const& [view, touches] : groups) {
        // A recognizer may have taken some of these touches while an earlier group was handled.
        TouchSet live;
        for (auto const& touch : touches) {
            for (auto const& record : records) {
                if (record->touch == touch && record->toView)
                    live.push_back(touch);
            }
        }
        if (live.empty())
            continue;
        switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(live, &event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            view->touchesMoved(live, &event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(live, &event);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled(live, &event);
            break;
        }
    }
}

Event TouchDispatcher::makeEvent(core::TimePoint timestamp) const
{
    TouchSet all;
    for (auto const& record : m_records)
        all.push_back(record->touch);
    // Ids only grow, so sorting by id gives touch-down order.
    std::sort(all.begin(), all.end(), [](auto const& a, auto const& b) { return a->id() < b->id(); });
    return Event(std::move(all), timestamp);
}

std::shared_ptr<TouchDispatcher::Record> TouchDispatcher::find(std::uint64_t fingerId) const
{
    // At most one record exists per finger id, because begin() finishes any old one first.
    for (auto const& record : m_records) {
        if (record->fingerId == fingerId)
            return record;
    }
    return nullptr;
}

void TouchDispatcher::recognized(TouchGestureRecognizer& recognizer, Event const& event)
{
    // Keeps the recognizer alive while delegates and views run, since any of them may remove it.
    auto protector = recognizer.shared_from_this();
    // Copied so that callbacks changing m_records cannot disturb the loops below.
    auto records = m_records;
    auto shares = [&](Record const& record) {
        return std::any_of(record.recognizers.begin(), record.recognizers.end(), [&](auto const& w) { return w.lock().get() == &recognizer; });
    };
    // Rivals on the same touches fail.
    for (auto const& record : records) {
        if (!shares(*record))
            continue;
        for (auto const& weak : record->recognizers) {
            auto other = weak.lock();
            // Only rivals still in Possible fail. A rival that is already running keeps running,
            // and a rival is spared when either delegate allows simultaneity.
            if (other && other.get() != &recognizer && other->state() == GestureRecognizerState::Possible && !simultaneous(recognizer, *other))
                other->failFromOutside();
        }
    }
    if (!recognizer.cancelsTouchesInView())
        return;
    // The recognizer takes its touches from the views, which are told they are cancelled.
    auto const groups = touchesByView(records, [&](Record& record) {
        if (!record.toView || !shares(record))
            return false;
        record.toView = false;
        return true;
    });
    for (auto const& [view, touches] : groups) {
        // Each touch shows Cancelled only during the view's callback. Its real phase is then
        // restored, so recognizers and later code still see Moved, Ended and so on.
        std::vector<TouchPhase> phases;
        for (auto const& touch : touches) {
            phases.push_back(touch->phase());
            touch->setPhase(TouchPhase::Cancelled);
        }
        view->touchesCancelled(touches, &event);
        for (std::size_t i = 0; i < touches.size(); ++i)
            touches[i]->setPhase(phases[i]);
    }
}

bool TouchDispatcher::mayBegin(TouchGestureRecognizer& recognizer) const
{
    // Scans all current records, not only the delivered ones. The answer is false when another
    // recognizer on a shared touch is in Began or Changed and neither delegate allows both.
    // Recognizers in Possible or in a final state never block.
    for (auto const& record : m_records) {
        bool mine = std::any_of(record->recognizers.begin(), record->recognizers.end(), [&](auto const& w) { return w.lock().get() == &recognizer; });
        if (!mine)
            continue;
        for (auto const& weak : record->recognizers) {
            auto other = weak.lock();
            if (!other || other.get() == &recognizer)
                continue;
            auto state = other->state();
            bool running = state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed;
            if (running && !simultaneous(recognizer, *other))
                return false;
        }
    }
    return true;
}

bool TouchDispatcher::simultaneous(TouchGestureRecognizer& a, TouchGestureRecognizer& b)
{
    // Asked in both directions; a yes from either delegate is enough.
    if (auto delegate = a.delegate(); delegate && delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        return true;
    if (auto delegate = b.delegate(); delegate && delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
        return true;
    return false;
}

} // namespace ui
