#pragma once
// ui::PanGestureRecognizer: a continuous drag of one or more fingers. It begins once the centroid of
// its touches has moved 10 points from where they went down, with at least minimumNumberOfTouches
// fingers (fingers beyond maximumNumberOfTouches are not tracked), changes with every move, and ends
// when fewer than the minimum remain (Failed instead when that happens before it began); a cancelled
// touch cancels it.
//
// Translation is the movement of the centroid since the touches went down (fingers joining or
// leaving do not make it jump), reported in any view's coordinates (the vector turned and scaled
// into that view; null means the window's); setTranslation() restates it in a view. Velocity is in
// points per second from the moves of the last 100 ms. Until the minimum number of fingers is down
// nothing counts as movement.

#include "ui/TouchGestureRecognizer.h"

#include "core/Clock.h"

#include <deque>

namespace ui {

class PanGestureRecognizer : public TouchGestureRecognizer {
public:
    PanGestureRecognizer() = default;
    // The action gets the recognizer as what it is.
    using PanAction = std::function<void(PanGestureRecognizer&)>;
    static std::shared_ptr<PanGestureRecognizer> make(PanAction action = nullptr)
    {
        auto pan = std::make_shared<PanGestureRecognizer>();
        if (action)
            pan->addPanAction(std::move(action));
        return pan;
    }
    std::uint64_t addPanAction(PanAction action)
    {
        return addAction([action = std::move(action)](TouchGestureRecognizer& r) { action(static_cast<PanGestureRecognizer&>(r)); });
    }

    std::size_t minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(std::size_t count) { m_minimumTouches = count ? count : 1; }
    std::size_t maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(std::size_t count) { m_maximumTouches = count ? count : 1; }

    Point translationInView(View const* view) const;
    void setTranslation(Point translation, View const* view);
    Point velocityInView(View const* view) const;

    static constexpr double hysteresis() { return 10; }

protected:
    void touchesBegan(TouchSet const& touches, Event const& event) override;
    void touchesMoved(TouchSet const& touches, Event const& event) override;
    void touchesEnded(TouchSet const& touches, Event const& event) override;
    void touchesCancelled(TouchSet const& touches, Event const& event) override;
    void reset() override;

private:
    Point centroid() const;
    // Keeps the translation steady when the set of fingers changes.
    void rebaseCentroid(Point before);
    void sample(core::TimePoint time);

    std::size_t m_minimumTouches = 1;
    std::size_t m_maximumTouches = 1000;
    Point m_start;  // centroid at touch-down, window coordinates, shifted by setTranslation / rebasing
    Point m_current;
    struct Sample {
        core::TimePoint time;
        Point location;
    };
    std::deque<Sample> m_samples;
};

} // namespace ui
