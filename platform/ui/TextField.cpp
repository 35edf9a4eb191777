/*
 * A single-line editable field. Each visible setter bumps the render generation so the cached
 * render tree is rebuilt. Focus requires both m_focused and the window naming this field as
 * focused. Typed text and backspace go through replace, which the delegate may veto. A touch that
 * ends inside makes the field first responder, and fillRenderNode lays out the text or placeholder
 * anew for each snapshot.
 */
#include "ui/TextField.h"

#include "ui/Keyboard.h"
#include "ui/RenderGeneration.h"
#include "ui/RenderTree.h"
#include "ui/Window.h"

#include <algorithm>

namespace ui {

TextField::TextField(Rect frame)
    : View(frame)
{
}

void TextField::setText(std::string text)
{
    m_text = std::move(text);
    noteVisualChange();
}

void TextField::setPlaceholder(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    noteVisualChange();
}

void TextField::setFont(Font font)
{
    m_font = std::move(font);
    noteVisualChange();
}

void TextField::setTextColor(Color color)
{
    m_textColor = color;
    noteVisualChange();
}

void TextField::setPlaceholderColor(Color color)
{
    m_placeholderColor = color;
    noteVisualChange();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    noteVisualChange();
}

bool TextField::isFirstResponder() const
{
    // If the window has since recorded another field as focused, this field answers false even
    // though its flag is still set.
    if (!m_focused)
        return false;
    auto window = std::dynamic_pointer_cast<Window>(this->window());
    return window && window->focusedTextField().get() == this;
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    auto window = std::dynamic_pointer_cast<Window>(this->window());
    if (!window)
        return false;
    // This keeps the field alive while other fields and the delegate are called, since those calls
    // may drop the last outside reference.
    auto protector = shared_from_this();
    // The previous field resigns while the window still names it, so it clears the window's record
    // and hides the keyboard before this field claims focus.
    if (auto other = window->focusedTextField(); other && other.get() != this)
        other->resignFirstResponder();
    window->setFocusedTextField(weakAs<TextField>());
    m_focused = true;
    noteVisualChange();
    if (m_keyboardType == KeyboardType::NumberPad)
        Keyboard::shared()->show(*window);
    else
        Keyboard::shared()->hide();
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidBeginEditing(*this);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!m_focused)
        return true;
    auto protector = shared_from_this();
    m_focused = false;
    noteVisualChange();
    auto window = std::dynamic_pointer_cast<Window>(this->window());
    // The window's record is cleared and the keyboard hidden only while the record still points at
    // this field.
    if (window && window->focusedTextField().get() == this) {
        window->setFocusedTextField({});
        Keyboard::shared()->hide();
    }
    if (auto delegate = m_delegate.lock())
        delegate->textFieldDidEndEditing(*this);
    return true;
}

void TextField::insertText(std::string const& text)
{
    std::string accepted = text;
    if (m_keyboardType == KeyboardType::NumberPad)
        std::erase_if(accepted, [](char c) { return c < '0' || c > '9'; });
    if (accepted.empty())
        return;
    // An empty range at the end of the text appends the input.
    replace({ m_text.size(), 0 }, accepted);
}

void TextField::deleteBackward()
{
    if (m_text.empty())
        return;
    // Step back over UTF-8 continuation bytes to the start of the last character.
    std::size_t start = m_text.size() - 1;
    // For "aé" (bytes 61 C3 A9), start moves from 2 back to 1, so the range {1,2} removes the
    // whole "é".
    while (start > 0 && (static_cast<unsigned char>(m_text[start]) & 0xC0) == 0x80)
        --start;
    replace({ start, m_text.size() - start }, {});
}

void TextField::replace(TextRange range, std::string const& replacement)
{
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock()) {
        // The delegate sees the range before the bounds check and can refuse the edit outright.
        if (!delegate->textFieldShouldChangeCharactersInRange(*this, range, replacement))
            return;
    }
    if (range.location > m_text.size())
        return;
    // The length is clamped to the bytes that remain after location.
    m_text.replace(range.location, std::min(range.length, m_text.size() - range.location), replacement);
    noteVisualChange();
}

void TextField::touchesBegan(TouchSet const&, Event const*)
{
    m_tracking = true;
}

void TextField::touchesMoved(TouchSet const&, Event const*)
{
}

void TextField::touchesEnded(TouchSet const& touches, Event const*)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    // Only the first touch's location decides whether the tap landed inside the field.
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    if (inside)
        becomeFirstResponder();
}

void TextField::touchesCancelled(TouchSet const&, Event const*)
{
    m_tracking = false;
}

void TextField::didMoveToWindow()
{
    // A field that leaves its window loses the focus (and takes the pad down).
    if (m_focused && !window()) {
        m_focused = false;
        Keyboard::shared()->hide();
    }
}

void TextField::fillRenderNode(RenderNode& node, RenderContext const&) const
{
    bool showPlaceholder = m_text.empty();
    auto const& shown = showPlaceholder ? m_placeholder : m_text;
    // When both the text and the placeholder are empty, the node gets no text.
    if (shown.empty())
        return;
    Rect area = m_focused ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
    TextLayout::Style style;
    style.font = m_font;
    style.color = showPlaceholder ? m_placeholderColor : m_textColor;
    style.alignment = m_alignment;
    style.width = area.size.width;
    auto layout = TextLayout::make(shown, style);
    node.text = layout;
    // Subtracting offset().y centres the logical box rather than the layout origin: with an area
    // at y=0 of height 44, layout height 20 and offset 0, the text top lands at y=12.
    node.textOrigin = { area.origin.x, area.origin.y + (area.size.height - layout->size().height) / 2 - layout->offset().y };
}

} // namespace ui
