#pragma once
// KDSchemeHandlers: whether some installed application handles an address's scheme ("can this app
// open X"). The scheme must be well formed (a letter, then letters, digits, "+", "-" or "."); only then
// is the desktop's handler registry asked (GIO). Nothing is launched and no text reaches a shell.

#include <optional>
#include <string>
#include <string_view>

class KDSchemeHandlers {
public:
    KDSchemeHandlers() = delete;

    static bool isValidScheme(std::string_view scheme);
    // The text before the address's first ":"; nothing when there is no ":" or the scheme is malformed.
    static std::optional<std::string> schemeOf(std::string_view address);
    // Whether an installed application is registered for the address's scheme.
    static bool canOpenURL(std::string_view address);
};
