/*
 * Checks addresses and opens the accepted ones with the desktop's default handler through GIO.
 * open and launchEnvironment build their launch context with the same helper, so the environment
 * reported is the one the handler is given.
 */
#include "shell/UrlLauncher.h"

#include "core/Log.h"
#include "shell/RendererChoice.h"

#include <gio/gio.h>

namespace shell {

bool UrlLauncher::isAcceptable(std::string const& address)
{
    // Whitespace anywhere rejects the address before it is parsed.
    if (address.empty() || address.find_first_of(" \t\r\n") != std::string::npos)
        return false;
    GError* error = nullptr;
    // g_uri_parse takes absolute URIs only, so a relative address fails here.
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    char const* scheme = g_uri_get_scheme(uri);
    char const* host = g_uri_get_host(uri);
    bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
    // An address such as "http:path" parses but has no host, so it is refused.
    bool ok = web && host && *host;
    g_uri_unref(uri);
    return ok;
}

namespace {

GAppLaunchContext* newLaunchContext()
{
    GAppLaunchContext* context = g_app_launch_context_new();
    // Drops the variable this process set for itself, so the handler chooses its own renderer.
    if (char const* own = RendererChoice::variableSetForThisProcess())
        g_app_launch_context_unsetenv(context, own);
    return context;
}

} // namespace

std::vector<std::string> UrlLauncher::launchEnvironment()
{
    GAppLaunchContext* context = newLaunchContext();
    char** environment = g_app_launch_context_get_environment(context);
    std::vector<std::string> entries;
    for (char** entry = environment; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    g_strfreev(environment);
    g_object_unref(context);
    return entries;
}

bool UrlLauncher::open(std::string const& address)
{
    if (!isAcceptable(address)) {
        core::Log::system("Not opening an address that is not http or https");
        return false;
    }
    GError* error = nullptr;
    GAppLaunchContext* context = newLaunchContext();
    bool ok = g_app_info_launch_default_for_uri(address.c_str(), context, &error);
    g_object_unref(context);
    if (!ok) {
        // The error may be unset even on failure, hence the fallback text.
        core::Log::system(std::string("Could not open the address: ") + (error ? error->message : "unknown error"));
        g_clear_error(&error);
    }
    return ok;
}

} // namespace shell
