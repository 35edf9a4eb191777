#include "net/RemoteImageLoader.h"

#include "core/GLibRunLoopDriver.h"
#include "net/LoopbackServer.h"
#include "support/TestPictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using core::seconds;
using net::RemoteImageLoader;
using testing_net::LoopbackServer;

namespace {

using testsupport::pngBytes;

std::uint32_t crc32(std::string const& bytes)
{
    std::uint32_t crc = 0xffffffff;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string bigEndian(std::uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

std::string pngChunk(std::string const& type, std::string const& data)
{
    std::string const typed = type + data;
    return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(crc32(typed));
}

// A PNG's signature and header, claiming `width` x `height` pixels, and the start of its pixel data: a
// decoder that believed it would make room for all of them before reading any.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5))
        + pngChunk("IDAT", std::string("\x78\x9c\x01\x00\x00\xff\xff", 7));
}

// A PNG of `width` x `height` noisy pixels saved interlaced (its seven passes one after the other),
// its pixel data deflated into stored blocks: each pass of the decoder spreads its rows over the
// whole picture, so a picture cut in a later pass has every row drawn, if only coarsely.
std::string interlacedPngBytes(std::uint32_t width, std::uint32_t height)
{
    struct Pass {
        std::uint32_t x, y, dx, dy;
    };
    Pass const passes[] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
    std::string raw;
    std::uint32_t noise = 12345;
    for (auto const& pass : passes) {
        std::uint32_t const columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
        std::uint32_t const rows = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
        for (std::uint32_t row = 0; columns && row < rows; ++row) {
            raw += '\0'; // no filter
            for (std::uint32_t i = 0; i < columns * 4; ++i) {
                noise = noise * 1103515245 + 12345;
                raw += char(i % 4 == 3 ? 0xff : noise >> 16);
            }
        }
    }
    std::string deflated("\x78\x01", 2);
    for (std::size_t offset = 0; offset < raw.size(); offset += 65535) {
        auto const length = std::uint16_t(std::min<std::size_t>(65535, raw.size() - offset));
        deflated += char(offset + length == raw.size() ? 1 : 0);
        deflated += { char(length & 0xff), char(length >> 8), char(~length & 0xff), char((~length >> 8) & 0xff) };
        deflated += raw.substr(offset, length);
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    deflated += bigEndian((b << 16) | a);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x01", 5))
        + pngChunk("IDAT", deflated) + pngChunk("IEND", "");
}

struct Outcome {
    std::optional<core::Result<RemoteImageLoader::Picture>> result;
    bool done() const { return result.has_value(); }
    std::string error() const { return result && !*result ? result->error() : std::string(); }
};

class RemoteImageLoaderTest : public ::testing::Test {
protected:
    bool runUntil(std::function<bool()> const& done) { return m_driver.runUntil(done, seconds(10)); }
    void runFor(core::Duration duration)
    {
        m_driver.runUntil([] { return false; }, duration);
    }
    RemoteImageLoader::Completion record(Outcome& outcome)
    {
        return [&outcome](core::Result<RemoteImageLoader::Picture> result) { outcome.result = std::move(result); };
    }
    // Loads `address` and waits for the answer.
    Outcome load(std::string const& address)
    {
        Outcome outcome;
        m_loader.load(address, record(outcome));
        EXPECT_FALSE(outcome.done()) << "the completion comes later, never inside the call";
        EXPECT_TRUE(runUntil([&] { return outcome.done(); })) << address;
        return outcome;
    }
    static int closedPort()
    {
        LoopbackServer server;
        return server.port();
    }

    LoopbackServer m_server;
    core::GLibRunLoopDriver m_driver { core::RunLoop::main() };
    RemoteImageLoader m_loader;
};

} // namespace

TEST_F(RemoteImageLoaderTest, DecodesThePictureAndAnswersAgainFromTheCache)
{
    m_server.reply("/tile.png", 200, pngBytes(20, 10, 0x11223344), "image/png");

    auto outcome = load(m_server.address("tile.png"));
    ASSERT_TRUE(*outcome.result) << outcome.error();
    auto const& picture = **outcome.result;
    EXPECT_EQ(picture->width, 20);
    EXPECT_EQ(picture->height, 10);
    ASSERT_TRUE(picture->hasAlpha);
    EXPECT_EQ(picture->bytes[0], 0x11);
    EXPECT_EQ(picture->bytes[3], 0x44);
    EXPECT_EQ(m_loader.cachedCount(), 1u);

    auto again = load(m_server.address("tile.png"));
    ASSERT_TRUE(*again.result);
    EXPECT_EQ(**again.result, picture) << "the same decoded picture";
    EXPECT_EQ(m_server.requests().size(), 1u) << "the second load asks nothing";
}

TEST_F(RemoteImageLoaderTest, LoadsOfOnePictureInFlightShareOneRequest)
{
    m_server.reply("/tile.png", 200, pngBytes(4, 4), "image/png");
    Outcome first, second;
    m_loader.load(m_server.address("tile.png"), record(first));
    m_loader.load(m_server.address("tile.png"), record(second));
    ASSERT_TRUE(runUntil([&] { return first.done() && second.done(); }));
    ASSERT_TRUE(*first.result && *second.result);
    EXPECT_EQ(**first.result, **second.result);
    EXPECT_EQ(m_server.requests().size(), 1u);
}

TEST_F(RemoteImageLoaderTest, EveryFailureIsReportedAndNothingIsCached)
{
    m_server.reply("/corrupt.png", 200, "this is not a picture at all", "image/png");
    m_server.reply("/error.png", 500, pngBytes(4, 4), "image/png");
    struct Case {
        std::string address;
        std::string reason; // a part of the error text
    };
    std::vector<Case> const cases {
        { m_server.address("missing.png"), "404" },
        { m_server.address("error.png"), "500" },
        { m_server.address("corrupt.png"), "not a picture" },
        { "http://127.0.0.1:" + std::to_string(closedPort()) + "/tile.png", "" },
        { "file:///etc/hostname", "only http and https" },
        { "ftp://127.0.0.1/tile.png", "only http and https" },
        { "tile.png", "not an address" },
        { "", "not an address" },
        { "http:///tile.png", "" },
    };
    for (auto const& test : cases) {
        auto outcome = load(test.address);
        ASSERT_TRUE(outcome.done()) << test.address;
        ASSERT_FALSE(*outcome.result) << test.address;
        EXPECT_FALSE(outcome.error().empty()) << test.address;
        EXPECT_NE(outcome.error().find(test.reason), std::string::npos) << test.address << ": " << outcome.error();
    }
    EXPECT_EQ(m_loader.cachedCount(), 0u);
}

TEST_F(RemoteImageLoaderTest, APictureThatDecodesOnlyInPartIsRefused)
{
    std::string const whole = testsupport::noisyPngBytes(64, 64);
    m_server.reply("/whole.png", 200, whole, "image/png");
    ASSERT_TRUE(*load(m_server.address("whole.png")).result);
    // Cut after the header and a few rows, in the middle of the pixel data, and in the last rows.
    for (std::size_t length : { std::size_t(100), whole.size() / 2, whole.size() - 400 }) {
        std::string const path = "/cut-" + std::to_string(length) + ".png";
        m_server.reply(path, 200, whole.substr(0, length), "image/png");
        auto outcome = load(m_server.address(path.substr(1)));
        ASSERT_TRUE(outcome.done());
        EXPECT_FALSE(*outcome.result) << length << " of " << whole.size() << " bytes gave a picture";
        EXPECT_NE(outcome.error().find("not a picture"), std::string::npos) << outcome.error();
    }
    EXPECT_EQ(m_loader.cachedCount(), 1u) << "only the whole picture";

    // An interlaced picture cut in its last passes: every row has been drawn, coarsely.
    std::string const interlaced = interlacedPngBytes(64, 64);
    m_server.reply("/interlaced.png", 200, interlaced, "image/png");
    ASSERT_TRUE(*load(m_server.address("interlaced.png")).result) << "the whole interlaced picture";
    for (std::size_t length : { interlaced.size() * 3 / 4, interlaced.size() - 100 }) {
        std::string const path = "/interlaced-cut-" + std::to_string(length) + ".png";
        m_server.reply(path, 200, interlaced.substr(0, length), "image/png");
        auto outcome = load(m_server.address(path.substr(1)));
        ASSERT_TRUE(outcome.done());
        EXPECT_FALSE(*outcome.result) << length << " of " << interlaced.size() << " bytes of an interlaced picture gave a picture";
    }
}

TEST_F(RemoteImageLoaderTest, TooLargePicturesAreRefusedBeforeTheirPixelsAreDecoded)
{
    m_server.reply("/huge.png", 200, pngHeaderOnly(100000, 100000), "image/png");
    m_server.reply("/wide.png", 200, pngBytes(300, 2), "image/png");
    m_server.reply("/big.png", 200, pngBytes(200, 200), "image/png");
    m_server.reply("/long.png", 200, std::string(5000, 'x'), "image/png");
    m_loader.setMaximumSide(256);
    m_loader.setMaximumDecodedBytes(100 * 100 * 4);
    m_loader.setMaximumBodySize(4000);

    auto huge = load(m_server.address("huge.png"));
    EXPECT_EQ(huge.error(), "the picture is 100000 x 100000 pixels, more than is accepted (256 a side, 40000 bytes decoded)");
    EXPECT_NE(load(m_server.address("wide.png")).error().find("300 x 2 pixels"), std::string::npos);
    EXPECT_NE(load(m_server.address("big.png")).error().find("200 x 200 pixels"), std::string::npos);
    EXPECT_FALSE(*load(m_server.address("long.png")).result) << "a body over the limit is not read";

    m_server.reply("/fits.png", 200, pngBytes(100, 100), "image/png");
    EXPECT_TRUE(*load(m_server.address("fits.png")).result);
}

TEST_F(RemoteImageLoaderTest, TheCacheForgetsTheLeastRecentlyUsedPicture)
{
    for (auto name : { "a", "b", "c" })
        m_server.reply(std::string("/") + name + ".png", 200, pngBytes(10, 10), "image/png");
    m_loader.setCacheLimit(2 * 10 * 10 * 4);
    ASSERT_TRUE(*load(m_server.address("a.png")).result);
    ASSERT_TRUE(*load(m_server.address("b.png")).result);
    ASSERT_TRUE(*load(m_server.address("a.png")).result); // a is now the most recent
    ASSERT_TRUE(*load(m_server.address("c.png")).result); // b goes
    EXPECT_EQ(m_loader.cachedCount(), 2u);
    EXPECT_EQ(m_loader.cachedBytes(), 2u * 10 * 10 * 4);
    EXPECT_EQ(m_server.requests().size(), 3u);

    ASSERT_TRUE(*load(m_server.address("a.png")).result);
    EXPECT_EQ(m_server.requests().size(), 3u) << "a was kept";
    ASSERT_TRUE(*load(m_server.address("b.png")).result);
    EXPECT_EQ(m_server.requests().size(), 4u) << "b was fetched again";

    m_loader.clearCache();
    EXPECT_EQ(m_loader.cachedCount(), 0u);
    EXPECT_EQ(m_loader.cachedBytes(), 0u);
}

TEST_F(RemoteImageLoaderTest, NoCompletionRunsOnceTheLoaderIsGone)
{
    m_server.reply("/tile.png", 200, pngBytes(4, 4), "image/png");
    m_server.route("/held.png", [](LoopbackServer::Request const&) { return LoopbackServer::Reply { 200, "", "image/png", true }; });
    int completions = 0;
    {
        RemoteImageLoader loader;
        loader.load(m_server.address("held.png"), [&](auto) { ++completions; });
        loader.load(m_server.address("tile.png"), [&](auto) { ++completions; });
        runUntil([&] { return m_server.requests().size() == 2; });
    }
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(completions, 0);
}
