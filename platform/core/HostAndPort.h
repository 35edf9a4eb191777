#pragma once
// core::HostAndPort: a host as settings write it - a DNS name or a literal address, with an optional
// port: "www.example.com", "127.0.0.1:8080", "[::1]:8080" - and nothing that could change the path,
// user or scheme of an address it is put into. One reading for every setting that names a host.

#include <optional>
#include <string>
#include <string_view>

namespace core {

struct HostAndPort {
    std::string host; // lower case; an IPv6 address without its brackets
    std::optional<int> port; // 1 to 65535; none when the text names none

    // Nothing for text that is not a host with an optional port.
    static std::optional<HostAndPort> parse(std::string_view text);

    // As it stands in an address: host[:port], an IPv6 address in brackets.
    std::string text() const;
    // The port, or the given scheme's default ("https" 443, "http" 80) when none is written.
    std::optional<int> portFor(std::string_view scheme) const;

    bool operator==(HostAndPort const&) const = default;
};

// Whether the host stays on this machine: "localhost" or a literal loopback address (127.0.0.0/8,
// ::1). Other names are not trusted to.
bool isLoopbackHost(std::string_view host);

// The default port of "http" (80) and "https" (443), compared without case; nothing for others.
std::optional<int> defaultPortOf(std::string_view scheme);

} // namespace core
