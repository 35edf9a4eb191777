#pragma once
// ui::ActivityIndicatorView: the spinning wheel of twelve spokes. Large (37 points) or small (20
// points), white or grey. While animating its render node carries the activity with a phase that
// turns once a second from startAnimating(); a frame callback marks the screen changed on every spoke
// step. With hidesWhenStopped (the default) it is hidden while stopped. Takes no touches.

#include "ui/View.h"

#include "core/Clock.h"
#include "core/ScheduledCall.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    static std::shared_ptr<ActivityIndicatorView> make(ActivityIndicatorStyle style = ActivityIndicatorStyle::White)
    {
        return std::make_shared<ActivityIndicatorView>(style);
    }

    ActivityIndicatorStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorStyle style);
    Color color() const { return m_color; }
    void setColor(Color color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    // The phase (0..1) at `now`.
    double phaseAt(core::TimePoint now) const;

    Size sizeThatFits(Size size) const override;
    void fillRenderNode(RenderNode& node, RenderContext const& context) const override;

private:
    ActivityIndicatorStyle m_style;
    Color m_color;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
    core::TimePoint m_start;
    core::ScheduledCall m_tick;
};

} // namespace ui
