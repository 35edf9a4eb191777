/*
 * Recognizes taps across a series of touch callbacks. A touch-down records each finger's window
 * location and counts it toward the current tap. A move beyond allowableMovement from the recorded
 * point fails the gesture. A tap counts once every tracked finger has lifted; the gesture then
 * either ends or arms a timer that fails it unless another touch begins first. fail cancels that
 * timer before marking the gesture failed, and reset clears the counters.
 */
#include "ui/TapGestureRecognizer.h"

#include "ui/Event.h"

#include "core/RunLoop.h"

#include <cmath>

namespace ui {

void TapGestureRecognizer::touchesBegan(TouchSet const& touches, Event const&)
{
    if (state() != GestureRecognizerState::Possible)
        return;
    // A new touch in time disarms the timeout armed by the previous tap.
    m_tapTimeout.cancel();
    for (auto const& touch : touches) {
        startTracking(touch);
        m_downAt.emplace_back(touch->id(), touch->windowLocation());
        ++m_fingersThisTap;
    }
    // The gesture fails as soon as numberOfTouches() exceeds the required count.
    if (numberOfTouches() > m_touchesRequired)
        fail();
}

void TapGestureRecognizer::touchesMoved(TouchSet const& touches, Event const&)
{
    if (state() != GestureRecognizerState::Possible)
        return;
    for (auto const& touch : touches) {
        for (auto const& [id, down] : m_downAt) {
            if (id != touch->id())
                continue;
            auto moved = touch->windowLocation() - down;
            if (std::hypot(moved.x, moved.y) > allowableMovement()) {
                fail();
                return;
            }
        }
    }
}

void TapGestureRecognizer::touchesEnded(TouchSet const& touches, Event const& event)
{
    if (state() != GestureRecognizerState::Possible)
        return;
    std::size_t lifting = 0;
    for (auto const& touch : touches)
        lifting += isTracking(*touch) ? 1 : 0;
    // The tap waits until the tracked touches lifting in this call are at least numberOfTouches():
    // with two fingers down and one lifting, 1 < 2 returns early.
    if (!lifting || lifting < numberOfTouches())
        return; // fingers still down
    // m_fingersThisTap counts every finger that went down during this tap, including ones that
    // lifted earlier.
    if (m_fingersThisTap != m_touchesRequired) {
        fail();
        return;
    }
    ++m_tapsDone;
    m_fingersThisTap = 0;
    m_downAt.clear();
    if (m_tapsDone >= m_tapsRequired) {
        setState(GestureRecognizerState::Ended);
        return;
    }
    (void)event;
    // The timer holds only a weak reference, so a recognizer that has been destroyed is never
    // called.
    auto weak = weakAs<TapGestureRecognizer>();
    m_tapTimeout = core::RunLoop::main().after(maximumTapInterval(), [weak] {
        if (auto tap = weak.lock())
            tap->fail();
    });
}

void TapGestureRecognizer::touchesCancelled(TouchSet const& touches, Event const&)
{
    for (auto const& touch : touches) {
        if (isTracking(*touch)) {
            fail();
            return;
        }
    }
}

void TapGestureRecognizer::reset()
{
    m_tapsDone = 0;
    m_fingersThisTap = 0;
    m_downAt.clear();
    m_tapTimeout.cancel();
}

void TapGestureRecognizer::fail()
{
    m_tapTimeout.cancel();
    if (state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
    resetIfIdle();
}

} // namespace ui
