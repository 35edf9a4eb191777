#include "KeluBrimble/KDTextFieldYearDelegate.h"

#include <glib.h>

#include <algorithm>

namespace {

// The length of UTF-8 text in UTF-16 units; invalid bytes count one unit each.
std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    char const* p = text.data();
    char const* end = p + text.size();
    while (p < end) {
        gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            ++units;
            ++p;
            continue;
        }
        units += c > 0xFFFF ? 2 : 1;
        p = g_utf8_next_char(p);
    }
    return units;
}

} // namespace

std::string KDTextFieldYearDelegate::validCharactersForString(std::string_view text)
{
    std::string digits;
    char const* p = text.data();
    char const* end = p + text.size();
    while (p < end) {
        gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            ++p; // not text at all: dropped like any other non-digit
            continue;
        }
        char const* next = g_utf8_next_char(p);
        if (g_unichar_isdigit(c))
            digits.append(p, next);
        p = next;
    }
    return digits;
}

bool KDTextFieldYearDelegate::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, std::string const& replacement)
{
    std::string const& text = field.text();
    if (range.location > text.size())
        return false;
    std::size_t length = std::min(range.length, text.size() - range.location);
    std::string proposed = text;
    proposed.replace(range.location, length, replacement);
    if (proposed != validCharactersForString(proposed))
        return false;
    std::size_t removed = utf16Length(std::string_view(text).substr(range.location, length));
    return utf16Length(text) + utf16Length(replacement) - removed <= kMaximumLength;
}
