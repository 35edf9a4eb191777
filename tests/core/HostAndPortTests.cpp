/*
 * Tests core::HostAndPort::parse, which accepts only a host with an optional port and lowercases
 * the host. It also tests its text() and portFor, and core::isLoopbackHost.
 */
#include "core/HostAndPort.h"

#include <gtest/gtest.h>

TEST(HostAndPort, ReadsAHostWithAnOptionalPortAndNothingElse)
{
    // The cases expect IPv6 addresses only inside brackets and brackets only around IPv6, and a
    // port of 1 to 65535 written as plain digits. They also expect a non-empty host and port
    // whenever a colon is present, and refusal of any scheme, path, user part or space.
    struct Case {
        char const* text;
        std::optional<core::HostAndPort> host;
    } const cases[] = {
        { "www.example.com", core::HostAndPort { "www.example.com", std::nullopt } },
        { "WWW.Example.COM", core::HostAndPort { "www.example.com", std::nullopt } },
        { "127.0.0.1:8080", core::HostAndPort { "127.0.0.1", 8080 } },
        { "localhost:1", core::HostAndPort { "localhost", 1 } },
        { "[::1]:65535", core::HostAndPort { "::1", 65535 } },
        { "[::1]", core::HostAndPort { "::1", std::nullopt } },
        { "", std::nullopt },
        { ":8080", std::nullopt },
        { "host:", std::nullopt },
        { "host:0", std::nullopt },
        { "host:65536", std::nullopt },
        { "host:80a", std::nullopt },
        { "host:+80", std::nullopt },
        { "host:8080:1", std::nullopt },
        { "::1", std::nullopt },
        { "[::1", std::nullopt },
        { "[::1]x", std::nullopt },
        { "[www.example.com]", std::nullopt },
        { "evil.example/path?", std::nullopt },
        { "user@host", std::nullopt },
        { "two words", std::nullopt },
        { "https://www.example.com", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(core::HostAndPort::parse(c.text), c.host) << c.text;
}

TEST(HostAndPort, WritesItselfBackAndKnowsTheDefaultPorts)
{
    EXPECT_EQ(core::HostAndPort::parse("[::1]:80")->text(), "[::1]:80");
    EXPECT_EQ(core::HostAndPort::parse("Example.com")->text(), "example.com");
    // portFor gives an explicit port first, otherwise the default for the scheme matched without
    // regard to case, and nothing for a scheme it has no default for.
    EXPECT_EQ(core::HostAndPort::parse("example.com")->portFor("https"), 443);
    EXPECT_EQ(core::HostAndPort::parse("example.com")->portFor("HTTP"), 80);
    EXPECT_EQ(core::HostAndPort::parse("example.com:8443")->portFor("https"), 8443);
    EXPECT_EQ(core::HostAndPort::parse("example.com")->portFor("ftp"), std::nullopt);
}

TEST(HostAndPort, OnlyLocalhostAndLoopbackAddressesStayOnThisMachine)
{
    for (auto host : { "localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1" })
        EXPECT_TRUE(core::isLoopbackHost(host)) << host;
    for (auto host : { "", "example.com", "localhost.example.com", "10.0.0.1", "128.0.0.1", "::2" })
        EXPECT_FALSE(core::isLoopbackHost(host)) << host;
}
