/*
 * Filters edits to the year field. The proposed text is built by applying the replacement and is
 * rejected if stripping non-digits would change it. Otherwise the resulting length in UTF-16 units
 * is checked against kMaximumLength.
 */
#include "KeluBrimble/KDTextFieldYearDelegate.h"

#include "core/Text.h"

#include <algorithm>

namespace {

// The length of UTF-8 text in UTF-16 units; invalid bytes count one unit each.
std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    while (!text.empty()) {
        auto c = core::text::firstUtf8Character(text);
        if (!c) {
            ++units;
            text.remove_prefix(1);
            continue;
        }
        // Code points above U+FFFF take a surrogate pair, so they count as two units.
        units += c->codePoint > 0xFFFF ? 2 : 1;
        text.remove_prefix(c->length);
    }
    return units;
}

} // namespace

std::string KDTextFieldYearDelegate::validCharactersForString(std::string_view text)
{
    std::string digits;
    while (!text.empty()) {
        auto c = core::text::firstUtf8Character(text);
        if (!c) {
            text.remove_prefix(1); // not text at all: dropped like any other non-digit
            continue;
        }
        if (core::text::unicodeDigitValue(c->codePoint) >= 0)
            digits.append(text.substr(0, c->length));
        text.remove_prefix(c->length);
    }
    return digits;
}

bool KDTextFieldYearDelegate::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, std::string const& replacement)
{
    std::string const& text = field.text();
    // The range is used as byte offsets into the UTF-8 text; a start past the end rejects the
    // edit.
    if (range.location > text.size())
        return false;
    // The length is clamped so the replaced span never runs past the end of the text.
    std::size_t length = std::min(range.length, text.size() - range.location);
    std::string proposed = text;
    proposed.replace(range.location, length, replacement);
    // Any non-digit in the result makes the filtered copy differ, which rejects the edit.
    if (proposed != validCharactersForString(proposed))
        return false;
    std::size_t removed = utf16Length(std::string_view(text).substr(range.location, length));
    // For "198" with range {3, 0} and "5", the length is 3 + 1 - 0 = 4, which passes; one more
    // digit would give 5 and be rejected. Deleting from "1985" with {3, 1} gives 3. `removed`
    // never exceeds the text's length, so the unsigned subtraction cannot wrap.
    return utf16Length(text) + utf16Length(replacement) - removed <= kMaximumLength;
}
