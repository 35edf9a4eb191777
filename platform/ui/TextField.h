#pragma once
// ui::TextField: a one-line editable text. It draws its text (or, while empty, the placeholder in the
// placeholder colour) itself, inside textRectForBounds() (editingRectForBounds() while it has focus),
// centred vertically. A tap on it makes it the first responder of its window: number-pad fields then
// bring up the on-screen number pad (Keyboard), and every field gets the window's typed text and
// keys. Edits (typing, the pad's keys, backspace) are offered to the delegate's
// shouldChangeCharacters first; a refused edit changes nothing. The number pad types digits only.
//
// Focus moves only through becomeFirstResponder / resignFirstResponder (and the Enter and Escape
// keys, which resign): tapping buttons or the pad never takes it away. The delegate is weak; the
// field is kept alive while it calls out. Main thread only.

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/TextLayout.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace ui {

class TextField;

enum class KeyboardType { Default, NumberPad };

// A range of bytes of the field's UTF-8 text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange, std::string const&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
};

class TextField : public View {
public:
    explicit TextField(Rect frame = {});
    static std::shared_ptr<TextField> make(Rect frame = {}) { return std::make_shared<TextField>(frame); }

    std::string const& text() const { return m_text; }
    void setText(std::string text);
    std::string const& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::string placeholder);
    Font const& font() const { return m_font; }
    void setFont(Font font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color color);
    Color placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(Color color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    // --- Focus ---
    bool isFirstResponder() const;
    // Needs the field to be in a window; answers whether it has focus afterwards.
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // --- Editing (the window's typed text, the pad) ---
    // Replaces the selection (the end of the text) with `text`; on a number pad only digits are kept.
    void insertText(std::string const& text);
    // Removes the last character (a whole UTF-8 sequence).
    void deleteBackward();

    // --- Overridable geometry ---
    virtual Rect textRectForBounds(Rect bounds) const { return bounds; }
    virtual Rect editingRectForBounds(Rect bounds) const { return textRectForBounds(bounds); }

    void touchesBegan(TouchSet const& touches, Event const* event) override;
    void touchesMoved(TouchSet const& touches, Event const* event) override;
    void touchesEnded(TouchSet const& touches, Event const* event) override;
    void touchesCancelled(TouchSet const& touches, Event const* event) override;
    void fillRenderNode(RenderNode& node, RenderContext const& context) const override;

protected:
    void didMoveToWindow() override;

private:
    // Offers the edit to the delegate and applies it when allowed.
    void replace(TextRange range, std::string const& replacement);

    std::string m_text;
    std::string m_placeholder;
    Font m_font = Font::systemFont(17);
    Color m_textColor = Color::black();
    Color m_placeholderColor = Color::white(0.7);
    TextAlignment m_alignment = TextAlignment::Left;
    KeyboardType m_keyboardType = KeyboardType::Default;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    bool m_focused = false;
    bool m_tracking = false;
};

} // namespace ui
