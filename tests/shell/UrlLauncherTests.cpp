#include "shell/UrlLauncher.h"

#include <gtest/gtest.h>

using shell::UrlLauncher;

TEST(UrlLauncher, AcceptsOnlyHttpAndHttpsAddressesWithAHost)
{
    struct Case {
        char const* address;
        bool acceptable;
    } const cases[] = {
        { "https://example.org/page?q=1", true },
        { "http://example.org", true },
        { "HTTPS://Example.org/", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "mailto:someone@example.org", false },
        { "ftp://example.org/", false },
        { "https://", false },
        { "https:///path", false },
        { "example.org", false },
        { "", false },
        { "https://example.org/ --help", false },
        { "https://exa mple.org/", false },
        { "-https://example.org", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(UrlLauncher::isAcceptable(c.address), c.acceptable) << c.address;
}

TEST(UrlLauncher, RefusesToOpenAnythingElse)
{
    EXPECT_FALSE(UrlLauncher::open("file:///etc/passwd"));
    EXPECT_FALSE(UrlLauncher::open("sh -c true"));
}
