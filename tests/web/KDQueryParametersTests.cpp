// The kit's query helpers: escaping and adding query keys to an address.

#include "KeluBrimble/KDQueryParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(KDQueryParameters, EscapesEverythingButTheUnreservedCharacters)
{
    // The 21 characters the kit names, each as its %XX form.
    struct Case {
        char const* text;
        char const* escaped;
    } cases[] = {
        { "!", "%21" }, { "*", "%2A" }, { "'", "%27" }, { "(", "%28" }, { ")", "%29" }, { ";", "%3B" }, { ":", "%3A" },
        { "@", "%40" }, { "&", "%26" }, { "=", "%3D" }, { "+", "%2B" }, { "$", "%24" }, { ",", "%2C" }, { "/", "%2F" },
        { "?", "%3F" }, { "%", "%25" }, { "#", "%23" }, { "[", "%5B" }, { "]", "%5D" }, { "\"", "%22" }, { " ", "%20" },
        // Unreserved characters stay; a language tag comes back unchanged.
        { "AZaz09-._~", "AZaz09-._~" },
        { "en-US", "en-US" },
        // Outside ASCII: each UTF-8 byte.
        { "é", "%C3%A9" },
        { "ü😀", "%C3%BC%F0%9F%98%80" },
        { "a b&c", "a%20b%26c" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(kd_escapeQueryParameter(c.text), c.escaped) << c.text;
}

TEST(KDQueryParameters, AddsPairsToTheQueryBeforeTheFragment)
{
    std::vector<std::pair<std::string, std::string>> keys { { "showHomeButton", "true" }, { "lang", "en-US" } };
    struct Case {
        char const* address;
        std::vector<std::pair<std::string, std::string>> pairs;
        char const* expected;
    } cases[] = {
        { "https://www.example.com/page", keys, "https://www.example.com/page?showHomeButton=true&lang=en-US" },
        { "https://www.example.com/page?a=1", keys, "https://www.example.com/page?a=1&showHomeButton=true&lang=en-US" },
        { "https://www.example.com/page#top", keys, "https://www.example.com/page?showHomeButton=true&lang=en-US#top" },
        { "https://www.example.com/page?a=%20b#top", keys, "https://www.example.com/page?a=%20b&showHomeButton=true&lang=en-US#top" },
        { "https://www.example.com/page", {}, "https://www.example.com/page?" },
        { "https://www.example.com/page?", { { "k y", "v&w" } }, "https://www.example.com/page?k%20y=v%26w" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(kd_URLByAddingQueryParams(c.address, c.pairs), std::optional<std::string>(c.expected)) << c.address;
}

TEST(KDQueryParameters, AnAddressThatIsNoAddressGivesNothing)
{
    for (char const* text : { "", "not an address", "https://www.exa mple.com/", "/relative/path" })
        EXPECT_EQ(kd_URLByAddingQueryParams(text, { { "a", "b" } }), std::nullopt) << text;
}

} // namespace
