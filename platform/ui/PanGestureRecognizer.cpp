/*
 * Tracks a pan as two centroid points in window coordinates, a start and a current, whose
 * difference is the translation. The touch callbacks update the current centroid and shift the
 * start whenever fingers join or leave, so the difference does not jump. They also record timed
 * samples for velocity and move the state from Possible through Began and Changed to Ended,
 * Cancelled or Failed. The view queries convert window vectors through the linear part of that
 * view's transform.
 */
#include "ui/PanGestureRecognizer.h"

#include "ui/Event.h"
#include "ui/View.h"

#include <cmath>

namespace ui {

namespace {

// The linear part of `view`'s coordinates to the window's.
AffineTransform linearToWindow(View const* view)
{
    if (!view)
        return {};
    auto t = view->transformToView(nullptr);
    // The offset is dropped because a movement vector turns and scales with a view but does not
    // shift with it.
    t.tx = 0;
    t.ty = 0;
    return t;
}

Point applyLinear(AffineTransform const& t, Point v)
{
    return { t.a * v.x + t.c * v.y, t.b * v.x + t.d * v.y };
}

Point fromWindowVector(Point vector, View const* view)
{
    auto inverse = linearToWindow(view).inverted();
    // A transform that cannot be inverted, such as a zero scale, gives a zero vector.
    return inverse ? applyLinear(*inverse, vector) : Point {};
}

} // namespace

Point PanGestureRecognizer::translationInView(View const* view) const
{
    return fromWindowVector(m_current - m_start, view);
}

void PanGestureRecognizer::setTranslation(Point translation, View const* view)
{
    // Inverse of translationInView(): the start is set so that the current centroid minus the
    // start, mapped into the view, equals the given translation.
    m_start = m_current - applyLinear(linearToWindow(view), translation);
}

Point PanGestureRecognizer::velocityInView(View const* view) const
{
    if (m_samples.size() < 2)
        return {};
    auto const& first = m_samples.front();
    auto const& last = m_samples.back();
    double seconds = core::toSeconds(last.time - first.time);
    if (seconds <= 0)
        return {};
    // Velocity spans the oldest and newest samples, so 30 points over 0.05 s gives 600 points per
    // second.
    return fromWindowVector((last.location - first.location) * (1 / seconds), view);
}

void PanGestureRecognizer::touchesBegan(TouchSet const& touches, Event const& event)
{
    auto before = centroid();
    auto countBefore = numberOfTouches();
    for (auto const& touch : touches) {
        // Touches beyond the maximum are never tracked, so they never count toward the centroid.
        if (numberOfTouches() >= m_maximumTouches)
            break;
        startTracking(touch);
    }
    // Movement counts from the moment enough fingers are down.
    bool nowEnough = state() == GestureRecognizerState::Possible && countBefore < m_minimumTouches && numberOfTouches() >= m_minimumTouches;
    // The first touch-down, or reaching the minimum while still Possible, restarts the translation
    // at zero and drops old samples; any other joining finger keeps the translation by shifting
    // the start.
    if (countBefore == 0 || nowEnough) {
        m_start = m_current = centroid();
        m_samples.clear();
    } else {
        rebaseCentroid(before);
    }
    sample(event.timestamp());
}

void PanGestureRecognizer::touchesMoved(TouchSet const& touches, Event const& event)
{
    bool mine = false;
    for (auto const& touch : touches)
        mine = mine || isTracking(*touch);
    if (!mine)
        return;
    m_current = centroid();
    sample(event.timestamp());
    switch (state()) {
    case GestureRecognizerState::Possible: {
        // With fewer fingers than the minimum, a move never begins the gesture.
        if (numberOfTouches() < m_minimumTouches)
            return;
        auto moved = m_current - m_start;
        // Began needs the centroid at least 10 window points from the start.
        if (std::hypot(moved.x, moved.y) >= hysteresis())
            setState(GestureRecognizerState::Began);
        break;
    }
    case GestureRecognizerState::Began:
    case GestureRecognizerState::Changed:
        setState(GestureRecognizerState::Changed);
        break;
    default:
        break;
    }
}

void PanGestureRecognizer::touchesEnded(TouchSet const& touches, Event const& event)
{
    std::size_t leaving = 0;
    for (auto const& touch : touches)
        leaving += isTracking(*touch) ? 1 : 0;
    if (!leaving)
        return;
    std::size_t remaining = numberOfTouches() - leaving;
    sample(event.timestamp());
    if (remaining >= m_minimumTouches && remaining > 0) {
        // Keep going with the fingers that are left: the base forgets the lifted ones after this call,
        // so rebase against the centroid of those that stay.
        Point stay {};
        for (auto const& touch : this->touches()) {
            bool lifts = false;
            for (auto const& t : touches)
                lifts = lifts || t == touch;
            if (!lifts)
                stay = stay + touch->windowLocation();
        }
        stay = stay * (1.0 / double(remaining));
        // The start shifts by the same amount the centroid jumps, so current minus start stays the
        // same.
        m_start = m_start + (stay - m_current);
        m_current = stay;
        return;
    }
    // Too few fingers remain: a gesture that began ends, and one still Possible fails.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Ended);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::touchesCancelled(TouchSet const& touches, Event const&)
{
    bool mine = false;
    for (auto const& touch : touches)
        mine = mine || isTracking(*touch);
    if (!mine)
        return;
    // Only a cancelled touch this recognizer tracks affects it; a gesture that began is cancelled,
    // and one still Possible fails.
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed)
        setState(GestureRecognizerState::Cancelled);
    else if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset()
{
    // Only the samples are cleared here; the start and current points are set again at the next
    // first touch-down.
    m_samples.clear();
}

Point PanGestureRecognizer::centroid() const
{
    return locationInView(nullptr);
}

void PanGestureRecognizer::rebaseCentroid(Point before)
{
    auto after = centroid();
    m_start = m_start + (after - before);
    m_current = after;
}

void PanGestureRecognizer::sample(core::TimePoint time)
{
    m_samples.push_back({ time, m_current });
    // Samples more than 100 ms older than the newest are dropped, but at least two stay so a
    // velocity can still be computed.
    while (m_samples.size() > 2 && time - m_samples.front().time > std::chrono::milliseconds(100))
        m_samples.pop_front();
}

} // namespace ui
