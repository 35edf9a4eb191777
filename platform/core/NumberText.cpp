/*
 * Formats and reads doubles with std::to_chars and std::from_chars, which ignore the locale. The
 * readers take a string_view by reference and move it forward only on success, so a caller can try
 * one reading and fall back to another on the same text.
 */
#include "core/NumberText.h"

#include <charconv>

namespace core {

std::string shortNumberText(double value)
{
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    // On failure the result is an empty string rather than partial text.
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

void skipBlanks(std::string_view& text)
{
    // Codes '\t' to '\r' (9 to 13) are tab, line feed, vertical tab, form feed and carriage
    // return.
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
}

bool readMark(std::string_view& text, char mark)
{
    std::string_view rest = text;
    skipBlanks(rest);
    if (rest.empty() || rest.front() != mark)
        return false;
    text = rest.substr(1);
    return true;
}

std::optional<double> readNumber(std::string_view& text)
{
    std::string_view rest = text;
    skipBlanks(rest);
    // from_chars takes a minus sign but no plus sign.
    if (rest.size() > 1 && rest.front() == '+' && rest[1] != '-')
        rest.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error != std::errc())
        return std::nullopt;
    // Measured from the original start, so the skipped blanks and any plus sign are consumed along
    // with the number.
    text.remove_prefix(std::size_t(end - text.data()));
    return value;
}

} // namespace core
