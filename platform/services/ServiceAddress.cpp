/*
 * Parses an address with GLib and accepts it only when it has a host and uses https, or uses http
 * to a loopback host.
 */
#include "services/ServiceAddress.h"

#include "core/HostAndPort.h"

#include <gio/gio.h>

#include <algorithm>
#include <string>

namespace services {

namespace {

std::string lowered(char const* text)
{
    std::string result = text ? text : "";
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(g_ascii_tolower(char(c))); });
    return result;
}

} // namespace

bool isAllowedServiceAddress(std::string_view address)
{
    std::string text(address);
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    // Both parts are copied and lower-cased before g_uri_unref releases the URI the returned
    // strings belong to.
    std::string scheme = lowered(g_uri_get_scheme(uri));
    std::string host = lowered(g_uri_get_host(uri));
    g_uri_unref(uri);
    if (host.empty())
        return false;
    if (scheme == "https")
        return true;
    return scheme == "http" && core::isLoopbackHost(host);
}

} // namespace services
