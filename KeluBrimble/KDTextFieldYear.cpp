/*
 * A number-pad text field that owns its digit-filtering delegate. It parses its text as a year and
 * shifts its drawing and editing rects by a padding whose horizontal sign follows the device's
 * first preferred language.
 */
#include "KeluBrimble/KDTextFieldYear.h"

#include "KeluBrimble/KDTextFieldYearDelegate.h"

#include "ui/RenderGeneration.h"

#include "core/Device.h"

#include "core/Text.h"

#include <string>

KDTextFieldYear::KDTextFieldYear(ui::Rect frame)
    : ui::TextField(frame)
    , m_textFieldDelegate(std::make_shared<KDTextFieldYearDelegate>())
{
    // The placeholder starts in the field's own text colour.
    setPlaceholderTextColor(textColor());
    setDelegate(m_textFieldDelegate);
    setKeyboardType(ui::KeyboardType::NumberPad);
}

std::shared_ptr<KDTextFieldYear> KDTextFieldYear::make(ui::Rect frame)
{
    return std::make_shared<KDTextFieldYear>(frame);
}

std::optional<int> KDTextFieldYear::yearDate() const
{
    return dateWithYearFromString(text());
}

std::optional<int> KDTextFieldYear::dateWithYearFromString(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // Ten digits could exceed the largest int, 2147483647, so input is capped at nine.
    constexpr int kMaximumDigits = 9; // 999 999 999 still fits an int
    int year = 0;
    int digits = 0;
    while (!text.empty()) {
        auto c = core::text::firstUtf8Character(text);
        // Digits from any script count by their decimal value; anything that is not a decoded
        // character or a digit gets -1.
        int digit = c ? core::text::unicodeDigitValue(c->codePoint) : -1;
        // A bad character or a tenth digit yields 0 rather than nothing: "19a5" gives 0, and
        // "1985" gives 1985.
        if (digit < 0 || ++digits > kMaximumDigits)
            return 0;
        year = year * 10 + digit;
        text.remove_prefix(c->length);
    }
    return year;
}

KDTextFieldYear::LanguageDirection KDTextFieldYear::preferredLanguageDirection()
{
    auto languages = core::Device::current().preferredLanguages();
    if (languages.empty())
        return LanguageDirection::LeftToRight;
    // The region part is dropped at the first '-' or '_': "ar-EG" becomes "ar", and "he_IL"
    // becomes "he".
    std::string language = languages.front().substr(0, languages.front().find_first_of("-_"));
    for (char const* rtl : { "ar", "arc", "ckb", "dv", "fa", "ha", "he", "iw", "khw", "ks", "ku", "ps", "sd", "ur", "yi" }) {
        if (language == rtl)
            return LanguageDirection::RightToLeft;
    }
    return LanguageDirection::LeftToRight;
}

void KDTextFieldYear::setContentPadding(ui::Size padding)
{
    m_contentPadding = padding;
    // Signals a visual change so that the next layout uses the new padding.
    ui::noteVisualChange();
}

ui::Rect KDTextFieldYear::textRectForBounds(ui::Rect bounds) const
{
    // A padding of {8, 4} moves the text by (+8, +4) for left-to-right languages and by (-8, +4)
    // for right-to-left ones.
    double dx = preferredLanguageDirection() == LanguageDirection::RightToLeft ? -m_contentPadding.width : m_contentPadding.width;
    bounds.origin.x += dx;
    bounds.origin.y += m_contentPadding.height;
    return bounds;
}

ui::Rect KDTextFieldYear::editingRectForBounds(ui::Rect bounds) const
{
    // Editing uses the same rect, so the text does not jump when editing begins.
    return textRectForBounds(bounds);
}
