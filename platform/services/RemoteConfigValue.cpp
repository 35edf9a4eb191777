/*
 * Interprets the stored text on demand: number() parses its leading decimal, numberValue() turns a
 * missing number into 0, and boolValue() looks at the first significant character.
 */
#include "services/RemoteConfigValue.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace services {

namespace {

std::size_t skipBlanks(std::string const& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i;
}

} // namespace

double RemoteConfigValue::numberValue() const
{
    return number().value_or(0);
}

std::optional<double> RemoteConfigValue::number() const
{
    std::size_t start = skipBlanks(m_bytes);
    if (start < m_bytes.size() && m_bytes[start] == '+')
        ++start;
    double number = 0;
    // from_chars rejects a leading '+', hence the skip above; trailing text is ignored ("12abc"
    // gives 12), while overflow, "inf" and "nan" give nothing.
    auto result = std::from_chars(m_bytes.data() + start, m_bytes.data() + m_bytes.size(), number, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool RemoteConfigValue::boolValue() const
{
    std::size_t i = skipBlanks(m_bytes);
    if (i < m_bytes.size() && (m_bytes[i] == '+' || m_bytes[i] == '-'))
        ++i;
    // Zeros are skipped, so "007" is true while "0", "-0" and "0.5" are false.
    while (i < m_bytes.size() && m_bytes[i] == '0')
        ++i;
    if (i >= m_bytes.size())
        return false;
    char c = m_bytes[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace services
