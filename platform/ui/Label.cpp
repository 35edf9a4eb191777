/*
 * Shows text through a cached TextLayout. Each setter that really changes the text or style drops
 * the cache and marks a visual change. layout() rebuilds the cache for the current bounds width,
 * and fillRenderNode() hands it to the render node, placed vertically within the bounds.
 */
#include "ui/Label.h"

#include "ui/RenderGeneration.h"
#include "ui/RenderTree.h"

#include <cmath>

namespace ui {

Label::Label(Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::styleChanged()
{
    // Dropping the layout makes the next layout() call build it again with the new text and style.
    m_layout = nullptr;
    noteVisualChange();
}

void Label::setText(std::string text)
{
    if (m_text == text)
        return;
    m_text = std::move(text);
    styleChanged();
}

void Label::setFont(Font font)
{
    if (m_style.font == font)
        return;
    m_style.font = std::move(font);
    styleChanged();
}

void Label::setTextColor(Color color)
{
    if (m_style.color == color)
        return;
    m_style.color = std::move(color);
    styleChanged();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    if (m_style.alignment == alignment)
        return;
    m_style.alignment = alignment;
    styleChanged();
}

void Label::setNumberOfLines(int lines)
{
    if (m_style.numberOfLines == lines)
        return;
    m_style.numberOfLines = lines;
    styleChanged();
}

std::shared_ptr<TextLayout const> Label::layout() const
{
    double width = bounds().size.width;
    // The cache is also rebuilt when the bounds width differs from the width it was laid out for,
    // so resizing rewraps the text.
    if (!m_layout || m_layout->style().width != width) {
        auto style = m_style;
        style.width = width;
        m_layout = TextLayout::make(m_text, style);
    }
    return m_layout;
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.empty())
        return {};
    auto style = m_style;
    // One line measures unwrapped; several lines wrap in the width offered.
    style.width = m_style.numberOfLines == 1 ? 0 : size.width;
    // The measured size rounds up to whole points, so 40.2 by 16.7 becomes 41 by 17.
    auto measured = TextLayout::make(m_text, style)->size();
    return { std::ceil(measured.width), std::ceil(measured.height) };
}

void Label::fillRenderNode(RenderNode& node, RenderContext const&) const
{
    if (m_text.empty())
        return;
    auto text = layout();
    node.text = text;
    Rect b = bounds();
    // With bounds height 30 and text height 20 the text block starts 5 points below the top of the
    // bounds, less the layout's own y offset.
    node.textOrigin = { b.origin.x, b.origin.y + (b.size.height - text->size().height) / 2 - text->offset().y };
}

} // namespace ui
