/*
 * Wraps a PangoLayout that is built once in the constructor on a shared, lazily made Pango
 * context. The private Token type means only make can construct a layout. The constructor applies
 * the font, text, alignment, and wrapping or line limit, then stores the logical extents in
 * points. The destructor releases the layout.
 */
#include "ui/TextLayout.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace ui {

namespace {

// One Pango context for every layout: unhinted metrics, positions not rounded to whole pixels.
PangoContext* sharedContext()
{
    // The context is created once, on first use, and is never released.
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        return c;
    }();
    return context;
}

} // namespace

std::shared_ptr<TextLayout const> TextLayout::make(std::string text, Style style)
{
    // Token is private, so callers outside the class cannot name it and must come through here.
    return std::make_shared<TextLayout const>(Token {}, std::move(text), std::move(style));
}

TextLayout::TextLayout(Token, std::string text, Style style)
    : m_text(std::move(text))
    , m_style(std::move(style))
{
    // A font map may have learned new fonts since the context was made.
    pango_context_changed(sharedContext());
    m_layout = pango_layout_new(sharedContext());
    PangoFontDescription* description = pango_font_description_from_string(m_style.font.pangoDescription().c_str());
    // The size is converted to Pango units: a 17-point font becomes 17 × 1024 = 17408.
    pango_font_description_set_absolute_size(description, m_style.font.pointSize * PANGO_SCALE);
    pango_layout_set_font_description(m_layout, description);
    pango_font_description_free(description);
    // The byte length is passed explicitly instead of relying on a terminating NUL.
    pango_layout_set_text(m_layout, m_text.c_str(), int(m_text.size()));
    switch (m_style.alignment) {
    case TextAlignment::Left:
        pango_layout_set_alignment(m_layout, PANGO_ALIGN_LEFT);
        break;
    case TextAlignment::Center:
        pango_layout_set_alignment(m_layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Right:
        pango_layout_set_alignment(m_layout, PANGO_ALIGN_RIGHT);
        break;
    }
    // With a width of 0 or less the layout is unbounded: it neither wraps nor ellipsizes, and
    // numberOfLines has no effect.
    if (m_style.width > 0) {
        // A width of 100.3 points becomes lround(102707.2) = 102707 Pango units.
        pango_layout_set_width(m_layout, int(std::lround(m_style.width * PANGO_SCALE)));
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_ellipsize(m_layout, m_style.numberOfLines > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
        if (m_style.numberOfLines > 0)
            pango_layout_set_height(m_layout, -m_style.numberOfLines);
    }
    PangoRectangle ink, logical;
    pango_layout_get_extents(m_layout, &ink, &logical);
    // Logical extents include line spacing and spaces. They are divided by PANGO_SCALE to convert
    // to points.
    m_size = { double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE };
    m_offset = { double(logical.x) / PANGO_SCALE, double(logical.y) / PANGO_SCALE };
}

TextLayout::~TextLayout()
{
    if (m_layout)
        g_object_unref(m_layout);
}

} // namespace ui
