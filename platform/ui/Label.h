#pragma once
// ui::Label: a view that shows read-only text in one font and colour, aligned left, centred or right
// within its width and centred vertically in its bounds. One line by default (cut with "…" when too
// long); numberOfLines 0 wraps as many lines as the text needs. sizeThatFits() measures the text as
// it would be laid out, leading and trailing spaces included. The layout is made again only when the
// text, the style or the width changes. Labels take no touches by default.

#include "ui/TextLayout.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace ui {

class Label : public View {
public:
    explicit Label(Rect frame = {});
    static std::shared_ptr<Label> make(Rect frame = {}) { return std::make_shared<Label>(frame); }

    std::string const& text() const { return m_text; }
    void setText(std::string text);
    Font const& font() const { return m_style.font; }
    void setFont(Font font);
    Color const& textColor() const { return m_style.color; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return m_style.alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_style.numberOfLines; }
    void setNumberOfLines(int lines);

    Size sizeThatFits(Size size) const override;
    void fillRenderNode(RenderNode& node, RenderContext const& context) const override;

    // The layout for the present bounds (made on demand).
    std::shared_ptr<TextLayout const> layout() const;

private:
    void styleChanged();

    std::string m_text;
    TextLayout::Style m_style;
    mutable std::shared_ptr<TextLayout const> m_layout;
};

} // namespace ui
