/*
 * Implements the common gesture state machine. The dispatcher calls deliver(), which installs the
 * begin gate and forwards to the subclass's touch handlers, and those handlers call setState(),
 * startTracking() and stopTracking(). setState() consults the delegate and the gate before leaving
 * Possible, then runs the registered actions. The dispatcher's finish() calls forgetTouch() and
 * resetIfIdle() to bring a finished recognizer back to Possible. Tracked touches feed the centroid
 * that locationInView() answers.
 */
#include "ui/TouchGestureRecognizer.h"

#include "ui/Event.h"
#include "ui/View.h"

#include <algorithm>

namespace ui {

void TouchGestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // Disabling a running gesture runs the actions once more with Cancelled. A pending gesture
        // that has touches fails without running actions. Enabling changes nothing else.
        if (m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed)
            setState(GestureRecognizerState::Cancelled);
        else if (m_state == GestureRecognizerState::Possible && !m_touches.empty())
            setState(GestureRecognizerState::Failed);
    }
}

std::uint64_t TouchGestureRecognizer::addAction(Action action)
{
    // Ids start at 1 and are never reused within this recognizer.
    auto id = ++m_lastActionId;
    // Each action lives in its own shared_ptr, so runActions() can hold it while the list changes.
    m_actions.push_back({ id, std::make_shared<Action>(std::move(action)) });
    return id;
}

void TouchGestureRecognizer::removeAction(std::uint64_t id)
{
    std::erase_if(m_actions, [id](auto const& r) { return r.id == id; });
}

Point TouchGestureRecognizer::locationInView(View const* view) const
{
    // Example: touches at (0, 0) and (10, 20) give a centroid of (5, 10). With no touches, the
    // centroid saved by the last stopTracking() is answered.
    Point centroid = m_lastCentroid;
    if (!m_touches.empty()) {
        centroid = {};
        for (auto const& touch : m_touches)
            centroid = centroid + touch->windowLocation();
        centroid = centroid * (1.0 / double(m_touches.size()));
    }
    if (!view)
        return centroid;
    return view->convertPointFromView(centroid, nullptr);
}

void TouchGestureRecognizer::deliver(TouchPhase phase, TouchSet const& touches, Event const& event, BeginGate const& gate)
{
    if (!m_enabled || !view())
        return;
    auto protector = shared_from_this();
    // The gate pointer is valid only during this call, so setState() from elsewhere, such as
    // setEnabled(), skips the gate.
    m_gate = &gate;
    switch (phase) {
    case TouchPhase::Began:
        touchesBegan(touches, event);
        break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        touchesMoved(touches, event);
        break;
    case TouchPhase::Ended:
        touchesEnded(touches, event);
        break;
    case TouchPhase::Cancelled:
        touchesCancelled(touches, event);
        break;
    }
    m_gate = nullptr;
    // Once the subclass has handled an end or cancel, those touches are dropped even if it did not
    // stop tracking them.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (auto const& touch : touches)
            stopTracking(*touch);
    }
}

void TouchGestureRecognizer::failFromOutside()
{
    if (m_state == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void TouchGestureRecognizer::resetIfIdle()
{
    bool final = m_state == GestureRecognizerState::Ended || m_state == GestureRecognizerState::Cancelled || m_state == GestureRecognizerState::Failed;
    if (!final || !m_touches.empty())
        return;
    // Possible is set directly, so no actions run for the return.
    m_state = GestureRecognizerState::Possible;
    reset();
}

void TouchGestureRecognizer::forgetTouch(Touch const& touch)
{
    stopTracking(touch);
}

bool TouchGestureRecognizer::hasRecognized() const
{
    return m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed || m_state == GestureRecognizerState::Ended;
}

bool TouchGestureRecognizer::setState(GestureRecognizerState state)
{
    auto protector = shared_from_this();
    // Only leaving Possible for Began or Ended is gated. The delegate is asked first, and the
    // dispatcher only if the delegate agreed; a refusal sets Failed without running actions.
    if (m_state == GestureRecognizerState::Possible && (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended)) {
        bool allowed = true;
        if (auto delegate = m_delegate.lock())
            allowed = delegate->gestureRecognizerShouldBegin(*this);
        if (allowed && m_gate && *m_gate)
            allowed = (*m_gate)(*this);
        if (!allowed) {
            m_state = GestureRecognizerState::Failed;
            return false;
        }
    }
    m_state = state;
    // There is no check for an unchanged state, so each call with Changed runs the actions again.
    if (state != GestureRecognizerState::Failed && state != GestureRecognizerState::Possible)
        runActions();
    return true;
}

void TouchGestureRecognizer::startTracking(std::shared_ptr<Touch> const& touch)
{
    if (!isTracking(*touch))
        m_touches.push_back(touch);
}

void TouchGestureRecognizer::stopTracking(Touch const& touch)
{
    auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](auto const& t) { return t.get() == &touch; });
    if (it == m_touches.end())
        return;
    // The centroid is saved before the erase, so it still includes the departing touch; lifting
    // the last finger leaves that finger's own location.
    m_lastCentroid = locationInView(nullptr);
    m_touches.erase(it);
}

bool TouchGestureRecognizer::isTracking(Touch const& touch) const
{
    return std::any_of(m_touches.begin(), m_touches.end(), [&](auto const& t) { return t.get() == &touch; });
}

void TouchGestureRecognizer::didAttachToView()
{
    // Taken off its view (or moved to another): whatever ran is over, without telling anyone.
    m_touches.clear();
    // The state is set directly, so no action reports the abandoned gesture.
    m_state = GestureRecognizerState::Possible;
    reset();
}

void TouchGestureRecognizer::runActions()
{
    auto actions = m_actions;
    for (auto const& registration : actions) {
        // Actions removed by an earlier action in this run are skipped. Actions added during the
        // run wait for the next state change.
        bool stillThere = std::any_of(m_actions.begin(), m_actions.end(), [&](auto const& r) { return r.id == registration.id; });
        if (stillThere && *registration.action)
            (*registration.action)(*this);
    }
}

} // namespace ui
