/*
 * Checks which addresses UrlLauncher accepts and opens, and that the environment it builds for a
 * launched program drops the GSK_RENDERER that RendererChoice set for the app but keeps one the
 * user set and every other variable.
 */
#include "shell/UrlLauncher.h"

#include "shell/RendererChoice.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>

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
    // The scheme matches in any letter case, while an address with a space or a leading dash is
    // refused even when the rest would pass.
    for (auto const& c : cases)
        EXPECT_EQ(UrlLauncher::isAcceptable(c.address), c.acceptable) << c.address;
}

TEST(UrlLauncher, RefusesToOpenAnythingElse)
{
    EXPECT_FALSE(UrlLauncher::open("file:///etc/passwd"));
    EXPECT_FALSE(UrlLauncher::open("sh -c true"));
}

TEST(UrlLauncher, TheOpenedProgramDoesNotInheritTheRendererTheAppPickedForItself)
{
    using shell::RendererChoice;
    // launchEnvironment is built anew on each call, so it reflects the process environment after
    // each change below.
    auto const has = [](std::string const& entry) {
        auto const environment = UrlLauncher::launchEnvironment();
        return std::find(environment.begin(), environment.end(), entry) != environment.end();
    };
    g_setenv("GSK_RENDERER", "gl", true);
    RendererChoice::use({ RendererChoice::Renderer::User, "the user's" });
    EXPECT_TRUE(has("GSK_RENDERER=gl")) << "a renderer the user named is passed on";
    g_unsetenv("GSK_RENDERER");

    // GSK_RENDERER was unset just before, so the cairo value read below can only come from this
    // choice.
    RendererChoice::use({ RendererChoice::Renderer::Cairo, "software GL" });
    EXPECT_STREQ(g_getenv("GSK_RENDERER"), "cairo") << "the app's own window draws with cairo";
    EXPECT_FALSE(has("GSK_RENDERER=cairo"));
    g_setenv("ZORBEL_LAUNCH_PROBE", "kept", true);
    EXPECT_TRUE(has("ZORBEL_LAUNCH_PROBE=kept")) << "the rest is passed on";
    g_unsetenv("ZORBEL_LAUNCH_PROBE");
    // Cleared so later tests in this process start without it.
    g_unsetenv("GSK_RENDERER");
}
