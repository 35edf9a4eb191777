/*
 * Reads host[:port] text into a lower-case host and a checked port, writes it back, tells loopback
 * hosts and gives default ports. parse() takes either a bracketed IPv6 form or a plain name, each
 * limited to a small character set, then reads what follows the host as the port.
 */
#include "core/HostAndPort.h"

#include <gio/gio.h>

#include <algorithm>
#include <charconv>

namespace core {

namespace {

bool isNameCharacter(char c)
{
    // Letters, digits, dots and hyphens only, so a '/', '@', '?' or '_' anywhere makes the text
    // refused.
    return g_ascii_isalnum(c) || c == '.' || c == '-';
}

bool isAddress6Character(char c)
{
    return g_ascii_isxdigit(c) || c == ':' || c == '.';
}

std::optional<int> portIn(std::string_view text)
{
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // Digits only, one to five of them, in 1 to 65535: "080" reads as 80, while "0", "+80" and
    // "65536" are refused.
    if (text.empty() || text.size() > 5 || error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return char(g_ascii_tolower(char(c))); });
    return result;
}

} // namespace

std::optional<HostAndPort> HostAndPort::parse(std::string_view text)
{
    std::string_view host;
    std::string_view rest;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), isAddress6Character))
            return std::nullopt;
    } else {
        // The first colon ends the host, so an unbracketed IPv6 address such as "::1" leaves an
        // empty host and is refused.
        auto colon = text.find(':');
        host = text.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), isNameCharacter))
            return std::nullopt;
    }
    HostAndPort result { lowered(host), std::nullopt };
    if (!rest.empty()) {
        // Whatever follows must be ':' and a port: "[::1]x" and a bare "host:" are refused.
        if (rest.front() != ':' || !(result.port = portIn(rest.substr(1))))
            return std::nullopt;
    }
    return result;
}

std::string HostAndPort::text() const
{
    // Only an IPv6 host holds a colon, so it alone is bracketed again and the text parses back to
    // the same value.
    std::string result = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port)
        result += ":" + std::to_string(*port);
    return result;
}

std::optional<int> HostAndPort::portFor(std::string_view scheme) const
{
    return port ? port : defaultPortOf(scheme);
}

bool isLoopbackHost(std::string_view host)
{
    std::string const name = lowered(host);
    if (name == "localhost")
        return true;
    // A literal address only; names other than "localhost" are not trusted to stay on this machine.
    GInetAddress* address = g_inet_address_new_from_string(name.c_str());
    // A name that is not a literal address gives no address and so counts as not loopback.
    if (!address)
        return false;
    bool const loopback = g_inet_address_get_is_loopback(address);
    g_object_unref(address);
    return loopback;
}

std::optional<int> defaultPortOf(std::string_view scheme)
{
    std::string const name = lowered(scheme);
    if (name == "https")
        return 443;
    if (name == "http")
        return 80;
    return std::nullopt;
}

} // namespace core
