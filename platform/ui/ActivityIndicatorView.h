#pragma once
// ui::ActivityIndicatorView: the spinning wheel of twelve spokes. Large (37 points) or small (20
// points), white or grey. While animating its render node carries the activity with a phase that
// turns once a second from startAnimating(); a frame callback marks the screen changed on every spoke
// step. With hidesWhenStopped (the default) it is hidden while stopped. Takes no touches. Both
// renderers draw the wheel a render node carries through drawSpokes(), so it looks the same in the
// window and in the headless host's pictures.

#include "ui/View.h"

#include "core/Clock.h"
#include "core/ScheduledCall.h"

typedef struct _cairo cairo_t;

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

    // Draws the wheel of `node` (one whose activity is present) centred in its bounds, in the
    // context's current coordinates: twelve spokes, the leading one brightest, turning with the phase.
    // The context's state is left as it was.
    static void drawSpokes(cairo_t* cr, RenderNode const& node);
    // The part of `node`'s bounds coordinates that drawSpokes() may touch, round line caps included.
    static Rect spokesArea(RenderNode const& node);

private:
    ActivityIndicatorStyle m_style;
    Color m_color;
    bool m_hidesWhenStopped = true;
    bool m_animating = false;
    core::TimePoint m_start;
    core::ScheduledCall m_tick;
};

} // namespace ui
