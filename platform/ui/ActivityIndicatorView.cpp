#include "ui/ActivityIndicatorView.h"

#include "ui/RenderGeneration.h"
#include "ui/RenderTree.h"

#include "core/RunLoop.h"

#include <cmath>

namespace ui {

namespace {

double sideFor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}

Color colorFor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::whiteColor();
}

} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View({ 0, 0, sideFor(style), sideFor(style) })
    , m_style(style)
    , m_color(colorFor(style))
{
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style)
{
    m_style = style;
    m_color = colorFor(style);
    noteVisualChange();
}

void ActivityIndicatorView::setColor(Color color)
{
    m_color = color;
    noteVisualChange();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    m_start = core::RunLoop::main().now();
    setHidden(false);
    // One spoke step is a twelfth of a second: five frames at 60 Hz.
    m_tick = core::RunLoop::main().onFrame([] { noteVisualChange(); }, 5);
    noteVisualChange();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    m_tick.cancel();
    if (m_hidesWhenStopped)
        setHidden(true);
    noteVisualChange();
}

double ActivityIndicatorView::phaseAt(core::TimePoint now) const
{
    if (!m_animating)
        return 0;
    double turns = core::toSeconds(now - m_start);
    return turns - std::floor(turns);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    return { sideFor(m_style), sideFor(m_style) };
}

void ActivityIndicatorView::fillRenderNode(RenderNode& node, RenderContext const& context) const
{
    node.activity.present = true;
    node.activity.large = m_style == ActivityIndicatorStyle::WhiteLarge;
    node.activity.color = m_color;
    node.activity.phase = phaseAt(context.now);
}

} // namespace ui
