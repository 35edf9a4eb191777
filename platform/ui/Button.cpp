/*
 * Draws a per-state picture and turns touch sequences into ControlEvent actions. The touch
 * handlers move m_tracking and m_highlighted through a press. The press then ends in sendActions,
 * which fires matching registrations from a snapshot. fillRenderNode shows currentImage(), or a
 * cached darkened copy while highlighted without its own picture.
 */
#include "ui/Button.h"

#include "ui/Image.h"
#include "ui/RenderGeneration.h"
#include "ui/RenderTree.h"

#include <cairo.h>

#include <algorithm>

namespace ui {

Button::Button(Rect frame)
    : View(frame)
{
}

void Button::setImage(std::shared_ptr<Image const> image, ControlState state)
{
    // The array is indexed by the enum's value, so its four slots match the four ControlState
    // members.
    m_images[int(state)] = std::move(image);
    noteVisualChange();
}

std::shared_ptr<Image const> Button::image(ControlState state) const
{
    return m_images[int(state)];
}

std::shared_ptr<Image const> Button::currentImage() const
{
    auto pick = [this](ControlState state) { return m_images[int(state)]; };
    // The precedence is disabled, then highlighted, then selected; a state without its own picture
    // falls through to the next.
    if (!m_enabled && pick(ControlState::Disabled))
        return pick(ControlState::Disabled);
    if (m_highlighted && pick(ControlState::Highlighted))
        return pick(ControlState::Highlighted);
    if (m_selected && pick(ControlState::Selected))
        return pick(ControlState::Selected);
    return pick(ControlState::Normal);
}

void Button::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // A press in progress is dropped, so the later touch events return early and fire nothing.
        m_tracking = false;
        m_highlighted = false;
    }
    noteVisualChange();
}

void Button::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    noteVisualChange();
}

void Button::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    noteVisualChange();
}

std::uint64_t Button::addAction(ControlEvent event, Action action)
{
    // The ids start at 1 and never repeat within the button.
    m_actions.push_back({ ++m_lastActionId, event, std::make_shared<Action>(std::move(action)) });
    return m_lastActionId;
}

void Button::removeAction(std::uint64_t id)
{
    std::erase_if(m_actions, [id](Registration const& r) { return r.id == id; });
}

void Button::removeAllActions()
{
    m_actions.clear();
}

void Button::sendActions(ControlEvent event)
{
    // This keeps the button alive even if an action removes it from its last owner.
    auto protector = shared_from_this();
    auto registrations = m_actions; // actions may change the list
    for (auto const& registration : registrations) {
        if (registration.event != event)
            continue;
        // An action removed by an earlier action in this same send is skipped. Actions added
        // during the send are not in the snapshot and do not run.
        bool stillThere = std::any_of(m_actions.begin(), m_actions.end(), [&](Registration const& r) { return r.id == registration.id; });
        if (stillThere && *registration.action)
            (*registration.action)(*this);
    }
}

bool Button::isInside(TouchSet const& touches) const
{
    // Only the first touch is tested; an empty set counts as outside.
    return !touches.empty() && bounds().contains(touches.front()->locationInView(this));
}

void Button::touchesBegan(TouchSet const&, Event const*)
{
    if (!m_enabled)
        return;
    m_tracking = true;
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
}

void Button::touchesMoved(TouchSet const& touches, Event const*)
{
    if (!m_enabled || !m_tracking)
        return;
    setHighlighted(isInside(touches));
}

void Button::touchesEnded(TouchSet const& touches, Event const*)
{
    if (!m_enabled || !m_tracking)
        return;
    m_tracking = false;
    // Whether the touch is inside is taken before the highlight is cleared, and it decides between
    // TouchUpInside and TouchUpOutside.
    bool inside = isInside(touches);
    setHighlighted(false);
    sendActions(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Button::touchesCancelled(TouchSet const&, Event const*)
{
    if (!m_enabled || !m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActions(ControlEvent::TouchCancel);
}

Size Button::sizeThatFits(Size size) const
{
    auto image = currentImage();
    return image ? image->size() : size;
}

void Button::fillRenderNode(RenderNode& node, RenderContext const&) const
{
    node.image = currentImage();
    // Darkening applies only when the button has no highlighted picture of its own.
    if (m_highlighted && m_enabled && !m_images[int(ControlState::Highlighted)] && node.image)
        node.image = darkened(node.image);
    node.contentMode = ContentMode::Center;
}

std::shared_ptr<Image const> Button::darkened(std::shared_ptr<Image const> const& image) const
{
    // There is one cache entry. A different picture, or a source that has gone, rebuilds it and
    // replaces the entry.
    if (m_darkened && m_darkenedSource.lock() == image)
        return m_darkened;
    int const width = image->pixelWidth();
    int const height = image->pixelHeight();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, image->cairoSurface(), 0, 0);
    cairo_paint(cr);
    // Black over the picture's own pixels only: transparent parts stay transparent.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    m_darkened = Image::adoptSurface(surface, image->scale());
    m_darkenedSource = image;
    // If the surface could not be adopted, the undarkened picture is shown.
    return m_darkened ? m_darkened : image;
}

} // namespace ui
