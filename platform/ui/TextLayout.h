#pragma once
// ui::TextLayout: text laid out with Pango for one font, colour, alignment, width and line limit,
// immutable once made and shared by the render tree. Sizes are in points (the font size is an
// absolute size in points; metrics are not hinted, so layouts do not depend on the screen's scale).
// The logical size counts leading and trailing spaces. Main thread only.

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"

#include <memory>
#include <string>

typedef struct _PangoLayout PangoLayout;

namespace ui {

enum class TextAlignment { Left, Center, Right };

class TextLayout {
public:
    struct Style {
        Font font;
        Color color = Color::black();
        TextAlignment alignment = TextAlignment::Left;
        // 0: as many lines as the text needs; otherwise at most this many (the last one ends in "…").
        int numberOfLines = 1;
        // The width lines wrap and align in; 0 or less: no wrapping, aligned in the text's own width.
        double width = 0;
    };

    static std::shared_ptr<TextLayout const> make(std::string text, Style style);
    ~TextLayout();
    TextLayout(TextLayout const&) = delete;
    TextLayout& operator=(TextLayout const&) = delete;

    std::string const& text() const { return m_text; }
    Style const& style() const { return m_style; }
    // The logical extent of the laid-out text (the box of its lines, spaces included).
    Size size() const { return m_size; }
    // Where the logical box starts relative to the layout's origin (x moves with the alignment).
    Point offset() const { return m_offset; }
    PangoLayout* pangoLayout() const { return m_layout; }

private:
    struct Token {};

public:
    TextLayout(Token, std::string text, Style style);

private:
    std::string m_text;
    Style m_style;
    PangoLayout* m_layout = nullptr;
    Size m_size;
    Point m_offset;
};

} // namespace ui
