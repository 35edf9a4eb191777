/*
 * Answers whether an address's scheme has an installed handler. The scheme is the text before the
 * first ':'. It must pass the scheme grammar check before the system probe is asked, so malformed
 * text never reaches services::hasHandlerForScheme.
 */
#include "KeluBrimble/KDSchemeHandlers.h"

#include "services/SystemProbes.h"

namespace {

// Explicit ASCII ranges keep the check independent of the locale.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool KDSchemeHandlers::isValidScheme(std::string_view scheme)
{
    if (scheme.empty() || !isAsciiLetter(scheme.front()))
        return false;
    for (char c : scheme) {
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::optional<std::string> KDSchemeHandlers::schemeOf(std::string_view address)
{
    // Only the first colon counts: "mailto:a@b" gives "mailto", while ":x" (empty scheme) and
    // "1ab:x" (digit first) give nothing.
    auto colon = address.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto scheme = address.substr(0, colon);
    if (!isValidScheme(scheme))
        return std::nullopt;
    return std::string(scheme);
}

bool KDSchemeHandlers::canOpenURL(std::string_view address)
{
    auto scheme = schemeOf(address);
    if (!scheme)
        return false;
    return services::hasHandlerForScheme(*scheme);
}
