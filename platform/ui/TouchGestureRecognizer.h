#pragma once
// ui::TouchGestureRecognizer: the state machine shared by the concrete recognizers (pan, tap). The
// window's TouchDispatcher feeds it the touches bound to its view or the view's subviews, before the
// view itself gets them.
//
// States: Possible -> Began -> Changed* -> Ended | Cancelled (continuous gestures), Possible -> Ended
// (discrete ones, "recognized"), Possible -> Failed. Leaving Possible for Began or Ended first asks
// the delegate's shouldBegin and the dispatcher (another recognizer that already took the touches
// wins unless one delegate allows both at once); a refusal means Failed. Every state change except
// to Failed runs the actions, in the order added, with the recognizer kept alive; the dispatcher
// then (when cancelsTouchesInView) cancels the touches in the view - so a pan's Began action runs
// before the view's touchesCancelled. Once its touches are gone a recognizer in a final state goes
// back to Possible. The delegate is weak. Main thread only.

#include "ui/GestureRecognizer.h"
#include "ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Event;
class TouchDispatcher;

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class TouchGestureRecognizer : public GestureRecognizer {
public:
    using Action = std::function<void(TouchGestureRecognizer&)>;

    GestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    // Disabling cancels a running gesture.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    bool delaysTouchesBegan() const { return false; }

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Answers an id for removeAction().
    std::uint64_t addAction(Action action);
    void removeAction(std::uint64_t id);

    // The centroid of the touches being tracked (the last one once they are gone), in `view`'s
    // coordinates (null: the window's).
    virtual Point locationInView(View const* view) const;
    std::size_t numberOfTouches() const { return m_touches.size(); }
    TouchSet const& touches() const { return m_touches; }

    // --- Fed by the dispatcher ---
    using BeginGate = std::function<bool(TouchGestureRecognizer&)>;
    void deliver(TouchPhase phase, TouchSet const& touches, Event const& event, BeginGate const& gate);
    // Another recognizer took the touches: Possible becomes Failed.
    void failFromOutside();
    // Back to Possible once the touches are gone and the state is final.
    void resetIfIdle();
    // Forget a touch that ended without reaching this recognizer (its view went away).
    void forgetTouch(Touch const& touch);
    // Whether the state is Began or Changed, or a discrete gesture was just recognized.
    bool hasRecognized() const;

protected:
    TouchGestureRecognizer() = default;

    virtual void touchesBegan(TouchSet const& touches, Event const& event) = 0;
    virtual void touchesMoved(TouchSet const& touches, Event const& event) = 0;
    virtual void touchesEnded(TouchSet const& touches, Event const& event) = 0;
    virtual void touchesCancelled(TouchSet const& touches, Event const& event) = 0;
    // Called when the recognizer returns to Possible.
    virtual void reset() {}

    // Moves to `state`: Began or Ended from Possible pass the begin gate first (false: now Failed).
    // Answers whether the state changed as asked.
    bool setState(GestureRecognizerState state);
    void startTracking(std::shared_ptr<Touch> const& touch);
    void stopTracking(Touch const& touch);
    bool isTracking(Touch const& touch) const;

    void didAttachToView() override;

private:
    void runActions();

    struct Registration {
        std::uint64_t id;
        std::shared_ptr<Action> action;
    };
    std::vector<Registration> m_actions;
    std::uint64_t m_lastActionId = 0;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    TouchSet m_touches;
    Point m_lastCentroid;
    BeginGate const* m_gate = nullptr; // set during deliver()
    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
};

} // namespace ui
