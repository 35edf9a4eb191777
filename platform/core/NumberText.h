#pragma once
// Numbers as text, read and written the same under every locale. The C library's scanf and printf
// families follow LC_NUMERIC, which GTK sets from the user's environment at start: under a locale with
// a decimal comma they would write "12,5" and read "12.5" as 12. These never look at the locale.

#include <optional>
#include <string>
#include <string_view>

namespace core {

// What printf's "%g" writes in the "C" locale: six significant digits, an exponent only for very
// large or very small numbers ("12.5", "-3", "1e+07").
std::string shortNumberText(double value);

// Reads the number at the start of `text`, after any blanks, as the C library's strtod does in the
// "C" locale (an optional sign, digits with an optional decimal point, an optional exponent, or
// "inf" and "nan"), and moves `text` past it; nothing, with `text` unchanged, when no number is there
// or it is out of the range of a double.
std::optional<double> readNumber(std::string_view& text);

// Moves `text` past leading blanks (space, tab, line breaks, vertical tab, form feed).
void skipBlanks(std::string_view& text);

// Moves `text` past blanks and the character `mark` when it comes next; answers whether it did.
bool readMark(std::string_view& text, char mark);

} // namespace core
