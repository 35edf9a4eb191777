#pragma once
// ui::TapGestureRecognizer: a discrete gesture, recognized (state Ended, actions run) when
// numberOfTouchesRequired fingers went down and lifted numberOfTapsRequired times without moving more
// than 10 points, each tap following the last within 0.35 s. Too many fingers, a move, a cancel or a
// late tap make it fail.

#include "ui/TouchGestureRecognizer.h"

#include "core/ScheduledCall.h"

namespace ui {

class TapGestureRecognizer : public TouchGestureRecognizer {
public:
    TapGestureRecognizer() = default;
    // The action gets the recognizer as what it is.
    using TapAction = std::function<void(TapGestureRecognizer&)>;
    static std::shared_ptr<TapGestureRecognizer> make(TapAction action = nullptr)
    {
        auto tap = std::make_shared<TapGestureRecognizer>();
        if (action)
            tap->addTapAction(std::move(action));
        return tap;
    }
    std::uint64_t addTapAction(TapAction action)
    {
        return addAction([action = std::move(action)](TouchGestureRecognizer& r) { action(static_cast<TapGestureRecognizer&>(r)); });
    }

    std::size_t numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(std::size_t count) { m_tapsRequired = count ? count : 1; }
    std::size_t numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(std::size_t count) { m_touchesRequired = count ? count : 1; }

    static constexpr double allowableMovement() { return 10; }
    static constexpr core::Duration maximumTapInterval() { return std::chrono::milliseconds(350); }

protected:
    void touchesBegan(TouchSet const& touches, Event const& event) override;
    void touchesMoved(TouchSet const& touches, Event const& event) override;
    void touchesEnded(TouchSet const& touches, Event const& event) override;
    void touchesCancelled(TouchSet const& touches, Event const& event) override;
    void reset() override;

private:
    void fail();

    std::size_t m_tapsRequired = 1;
    std::size_t m_touchesRequired = 1;
    std::size_t m_tapsDone = 0;
    std::size_t m_fingersThisTap = 0;
    std::vector<std::pair<std::uint64_t, Point>> m_downAt; // touch id -> window location at touch-down
    core::ScheduledCall m_tapTimeout;
};

} // namespace ui
