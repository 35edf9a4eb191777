#include "media/MovieHeader.h"

#include "core/FileReading.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unistd.h>

namespace media {

namespace {

// Random access to the bytes of a file or of a buffer.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they are not all there.
    virtual bool read(std::uint64_t offset, std::size_t count, std::uint8_t* out) = 0;
};

class SpanSource final : public ByteSource {
public:
    explicit SpanSource(std::span<std::uint8_t const> bytes) : m_bytes(bytes) { }
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::size_t count, std::uint8_t* out) override
    {
        if (offset > m_bytes.size() || count > m_bytes.size() - offset)
            return false;
        std::memcpy(out, m_bytes.data() + offset, count);
        return true;
    }

private:
    std::span<std::uint8_t const> m_bytes;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(core::RegularFile& file) : m_file(file) { }
    std::uint64_t size() const override { return m_file.size(); }
    bool read(std::uint64_t offset, std::size_t count, std::uint8_t* out) override
    {
        if (offset > size() || count > size() - offset)
            return false;
        while (count > 0) {
            ssize_t got = ::pread(m_file.descriptor(), out, count, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            out += got;
            offset += std::uint64_t(got);
            count -= std::size_t(got);
        }
        return true;
    }

private:
    core::RegularFile& m_file;
};

std::uint32_t bigEndian32(std::uint8_t const* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

std::uint64_t bigEndian64(std::uint8_t const* p)
{
    return std::uint64_t(bigEndian32(p)) << 32 | bigEndian32(p + 4);
}

struct Box {
    std::uint64_t payloadOffset = 0;
    std::uint64_t payloadSize = 0;
};

// The first box of `type` among the boxes that fill [begin, end). A failure when there is none, or
// when a box before it is malformed (its size runs outside the container): what follows cannot be
// trusted.
core::Result<Box> findBox(ByteSource& source, std::uint64_t begin, std::uint64_t end, char const (&type)[5])
{
    std::uint64_t offset = begin;
    while (offset < end && end - offset >= 8) {
        std::array<std::uint8_t, 16> header {};
        if (!source.read(offset, 8, header.data()))
            return core::Error { "cannot read the box at byte " + std::to_string(offset) };
        std::uint64_t size = bigEndian32(header.data());
        std::uint64_t headerSize = 8;
        if (size == 1) { // a 64-bit size follows the type
            if (end - offset < 16 || !source.read(offset + 8, 8, header.data() + 8))
                return core::Error { "a box cut short at byte " + std::to_string(offset) };
            size = bigEndian64(header.data() + 8);
            headerSize = 16;
        } else if (size == 0) { // the box runs to the end of its container
            size = end - offset;
        }
        if (size < headerSize || size > end - offset)
            return core::Error { "a box at byte " + std::to_string(offset) + " runs outside its container" };
        if (std::memcmp(header.data() + 4, type, 4) == 0)
            return Box { offset + headerSize, size - headerSize };
        offset += size; // size >= 8, so the walk always moves on
    }
    return core::Error { std::string("no '") + type + "' box" };
}

core::Result<MovieHeader> readHeader(ByteSource& source)
{
    auto moov = findBox(source, 0, source.size(), "moov");
    if (!moov)
        return core::Error { moov.error() };
    auto mvhd = findBox(source, moov->payloadOffset, moov->payloadOffset + moov->payloadSize, "mvhd");
    if (!mvhd)
        return core::Error { mvhd.error() };
    // version (1), flags (3); then creation and modification times, time scale, duration.
    std::array<std::uint8_t, 32> body {};
    if (mvhd->payloadSize < 4 || !source.read(mvhd->payloadOffset, 4, body.data()))
        return core::Error { "a movie header cut short" };
    if (body[0] > 1)
        return core::Error { "a movie header of unknown version " + std::to_string(body[0]) };
    std::size_t const needed = body[0] == 0 ? 20 : 32;
    if (mvhd->payloadSize < needed || !source.read(mvhd->payloadOffset, needed, body.data()))
        return core::Error { "a movie header cut short" };
    MovieHeader header;
    if (body[0] == 0) {
        header.timeScale = bigEndian32(body.data() + 12);
        std::uint32_t duration = bigEndian32(body.data() + 16);
        header.duration = duration == std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint64_t>::max() : duration;
    } else {
        header.timeScale = bigEndian32(body.data() + 20);
        header.duration = bigEndian64(body.data() + 24);
    }
    if (header.timeScale == 0)
        return core::Error { "a movie header with a time scale of 0" };
    return header;
}

} // namespace

core::Result<MovieHeader> MovieHeader::read(std::span<std::uint8_t const> bytes)
{
    SpanSource source(bytes);
    return readHeader(source);
}

core::Result<MovieHeader> MovieHeader::readFile(std::filesystem::path const& file)
{
    auto opened = core::RegularFile::open(file);
    if (!opened)
        return core::Error { opened.error() };
    FileSource source(*opened);
    return readHeader(source);
}

std::optional<core::Duration> MovieHeader::length() const
{
    // Version 0's "unknown" (all 32 bits set) is widened to all 64 bits set when read.
    if (timeScale == 0 || duration == 0 || duration == std::numeric_limits<std::uint64_t>::max())
        return std::nullopt;
    constexpr std::uint64_t nanosPerSecond = 1'000'000'000;
    std::uint64_t const whole = duration / timeScale;
    std::uint64_t const rest = duration % timeScale; // below 2^32, so rest * 1e9 fits in 64 bits
    constexpr auto limit = std::uint64_t(std::numeric_limits<core::Duration::rep>::max());
    if (whole > (limit - nanosPerSecond) / nanosPerSecond)
        return std::nullopt;
    return core::Duration(core::Duration::rep(whole * nanosPerSecond + rest * nanosPerSecond / timeScale));
}

} // namespace media
