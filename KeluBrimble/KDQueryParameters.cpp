/*
 * Builds query strings one byte at a time. kd_escapeQueryParameter percent-encodes every byte
 * outside the unreserved set. kd_URLByAddingQueryParams checks the address, splits off the
 * fragment and then the existing query, appends each escaped pair and reassembles address, query
 * and fragment.
 */
#include "KeluBrimble/KDQueryParameters.h"

#include "core/Text.h"

std::string kd_escapeQueryParameter(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    // The input size is only a lower bound, since each escaped byte takes three characters.
    escaped.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = core::text::isAsciiAlphanumeric(char(byte)) || c == '-' || c == '.' || c == '_' || c == '~';
        // The `byte < 0x80` test sends every non-ASCII byte to the %XX path: "é" (bytes C3 A9)
        // becomes "%C3%A9", and "a b" becomes "a%20b".
        if (unreserved && byte < 0x80) {
            escaped += c;
        } else {
            escaped += '%';
            // High nibble first, then low: a space (0x20) becomes '2' then '0'.
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0xF];
        }
    }
    return escaped;
}

namespace {

// An absolute address written only with the characters RFC 3986 allows (no blanks, quotes or
// characters outside ASCII), as the platform's address parser wants it.
bool isValidAddress(std::string const& text)
{
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
    for (char c : text) {
        if (!(core::text::isAsciiAlphanumeric(c) || allowed.find(c) != std::string_view::npos))
            return false;
    }
    return core::text::isAbsoluteAddress(text);
}

} // namespace

std::optional<std::string> kd_URLByAddingQueryParams(std::string_view address, std::vector<std::pair<std::string, std::string>> const& params)
{
    std::string text(address);
    if (!isValidAddress(text))
        return std::nullopt;
    std::string fragment;
    if (auto hash = text.find('#'); hash != std::string::npos) {
        fragment = text.substr(hash);
        text.erase(hash);
    }
    std::string query;
    // The first '?' left before the fragment starts the existing query, which is kept verbatim.
    if (auto mark = text.find('?'); mark != std::string::npos) {
        query = text.substr(mark + 1);
        text.erase(mark);
    }
    for (auto const& [key, value] : params) {
        if (!query.empty())
            query += '&';
        query += kd_escapeQueryParameter(key) + '=' + kd_escapeQueryParameter(value);
    }
    return text + '?' + query + fragment;
}
