#include "services/ServiceAddress.h"

#include <glib.h>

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

bool isLoopbackHost(std::string const& host)
{
    if (host == "localhost" || host == "::1" || host == "[::1]")
        return true;
    // 127.a.b.c with every part a number of at most three digits.
    if (host.rfind("127.", 0) != 0)
        return false;
    int parts = 1;
    int digits = 0;
    for (std::size_t i = 4; i < host.size(); ++i) {
        char c = host[i];
        if (c == '.') {
            if (digits == 0)
                return false;
            ++parts;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

} // namespace

bool isAllowedServiceAddress(std::string_view address)
{
    std::string text(address);
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    std::string scheme = lowered(g_uri_get_scheme(uri));
    std::string host = lowered(g_uri_get_host(uri));
    g_uri_unref(uri);
    if (host.empty())
        return false;
    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost(host);
}

} // namespace services
