/*
 * Implements the spinning activity wheel: the view keeps its style, colour and animation state,
 * and fillRenderNode() copies them, with the current phase, into a render node. The static
 * drawSpokes() and spokesArea() work from that node alone, so a renderer needs only the node and
 * never the view. startAnimating() records the start time and registers a frame callback that
 * marks the view changed. stopAnimating() cancels that callback, which also drops the phase back
 * to 0.
 */
#include "ui/ActivityIndicatorView.h"

#include "ui/RenderGeneration.h"
#include "ui/RenderTree.h"

#include "core/RunLoop.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace ui {

namespace {

constexpr double kLargeSide = 37;
constexpr double kSmallSide = 20;
constexpr int kSpokes = 12;
// The line caps reach this far beyond the wheel's radius.
constexpr double kCapMargin = 2;

// Only WhiteLarge is large; White and Gray share the small side.
double sideFor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::WhiteLarge ? kLargeSide : kSmallSide;
}

// Takes the size from the node's large flag rather than from a style, because drawing has only the
// node.
double radiusOf(RenderNode const& node)
{
    return (node.activity.large ? kLargeSide : kSmallSide) / 2;
}

Color colorFor(ActivityIndicatorStyle style)
{
    return style == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::whiteColor();
}

} // namespace

// Starts hidden because it is not animating yet and hidesWhenStopped defaults to true.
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

// While animating the view stays shown; the new setting takes effect at the next stopAnimating().
void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (!m_animating)
        setHidden(hides);
}

void ActivityIndicatorView::startAnimating()
{
    // A second start keeps the running phase instead of restarting it from a new m_start.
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

// The phase is the fractional part of the seconds since startAnimating(), so it makes one turn per
// second: 2.3 s after the start gives 0.3. While stopped it is always 0.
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

void ActivityIndicatorView::drawSpokes(cairo_t* cr, RenderNode const& node)
{
    auto const& activity = node.activity;
    Point const c = node.bounds.center();
    double const radius = radiusOf(node);
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.22);
    // The leading spoke is the phase counted in twelfths: phase 0.3 gives floor(3.6) = 3. The
    // modulo keeps the index within 0..11.
    int const lead = int(std::floor(activity.phase * kSpokes)) % kSpokes;
    for (int i = 0; i < kSpokes; ++i) {
        // Spoke 0 lies a quarter turn back from angle zero, and each following spoke is 30 degrees
        // further on.
        double const angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        // The spokes behind the leading one fade out.
        int const age = (lead - i + kSpokes) % kSpokes;
        // Alpha falls linearly with age. The leading spoke (age 0) keeps the colour's full alpha;
        // the spoke just after it (age 11) keeps 1 - 11/12 × 0.85 ≈ 0.22 of it.
        Color const color = activity.color.withAlpha(activity.color.alpha * (1.0 - age / double(kSpokes) * 0.85));
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        // Each spoke runs from half the radius out to the full radius.
        cairo_move_to(cr, std::cos(angle) * radius * 0.5, std::sin(angle) * radius * 0.5);
        cairo_line_to(cr, std::cos(angle) * radius, std::sin(angle) * radius);
        cairo_stroke(cr);
    }
    // Undoes the translation, line cap, width and source set above, so the caller's context is as
    // it was.
    cairo_restore(cr);
}

Rect ActivityIndicatorView::spokesArea(RenderNode const& node)
{
    Point const c = node.bounds.center();
    // For the small wheel in bounds {0, 0, 20, 20}: the centre is (10, 10), the reach is 10 + 2 =
    // 12, and the area is {-2, -2, 24, 24}.
    double const reach = radiusOf(node) + kCapMargin;
    return { c.x - reach, c.y - reach, 2 * reach, 2 * reach };
}

} // namespace ui
