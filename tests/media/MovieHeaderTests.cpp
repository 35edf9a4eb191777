// The movie header reader against small MP4 files made byte by byte, well formed and broken.
#include "media/MovieHeader.h"

#include "core/Bundle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace media;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes big-endian, the byte order of MP4 box fields: 0x10 becomes 00 00 00 10.
void put32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// High word first, so the eight bytes are big-endian too.
void put64(Bytes& out, std::uint64_t v)
{
    put32(out, std::uint32_t(v >> 32));
    put32(out, std::uint32_t(v));
}

// Takes a by value so concatenations chain without changing either operand.
Bytes operator+(Bytes a, Bytes const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A box with a 32-bit size.
Bytes box(char const* type, Bytes const& payload)
{
    // The 32-bit size counts the 8-byte header plus the payload. type must point to at least four
    // characters.
    Bytes out;
    put32(out, std::uint32_t(8 + payload.size()));
    out.insert(out.end(), type, type + 4);
    return out + payload;
}

// A box with the 64-bit size form (size field 1).
Bytes largeBox(char const* type, Bytes const& payload)
{
    Bytes out;
    // Size field 1 selects the 64-bit form. The real size follows the type and counts the 16-byte
    // header.
    put32(out, 1);
    out.insert(out.end(), type, type + 4);
    put64(out, 16 + payload.size());
    return out + payload;
}

// A box whose size field is 0: it runs to the end of its container.
Bytes openBox(char const* type, Bytes const& payload)
{
    Bytes out;
    // Size 0 makes the box extend to the end of its container.
    put32(out, 0);
    out.insert(out.end(), type, type + 4);
    return out + payload;
}

// A version-0 mvhd payload holds 4 bytes of version and flags, then 32-bit creation, modification,
// time scale and duration fields, plus 80 unread bytes. That gives a 100-byte payload and a
// 108-byte box, with the version byte at offset 8.
Bytes mvhd0(std::uint32_t timeScale, std::uint32_t duration)
{
    Bytes p { 0, 0, 0, 0 };
    put32(p, 3'600'000'000u); // created
    put32(p, 3'600'000'001u); // modified
    put32(p, timeScale);
    put32(p, duration);
    p.resize(p.size() + 80, 0); // rate, volume, matrix, next track id: not read
    return box("mvhd", p);
}

// The version-1 layout widens creation, modification and duration to 64 bits, so the duration ends
// at payload byte 32.
Bytes mvhd1(std::uint32_t timeScale, std::uint64_t duration)
{
    Bytes p { 1, 0, 0, 0 };
    put64(p, 1);
    put64(p, 2);
    put32(p, timeScale);
    put64(p, duration);
    p.resize(p.size() + 80, 0);
    return box("mvhd", p);
}

// What follows a box's 8-byte header.
Bytes payloadOf(Bytes const& box)
{
    // Only valid for boxes built with the 32-bit size form.
    return Bytes(box.begin() + 8, box.end());
}

// The first `count` bytes.
Bytes prefix(Bytes const& bytes, std::size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(count));
}

// A plausible file-type box. Its contents do not matter to the reader; it only has to be skipped.
Bytes const ftyp = box("ftyp", { 'M', '4', 'V', ' ', 0, 0, 2, 0, 'M', '4', 'V', ' ' });
Bytes const mdat = box("mdat", Bytes(300, 0xAB));
// A track box with a header inside, so mvhd is not always the movie box's first child.
Bytes const trak = box("trak", box("tkhd", Bytes(84, 0)));

// Returns nullopt both when reading fails and when the header has no length, so callers cannot
// tell the two apart.
std::optional<double> secondsOf(Bytes const& file)
{
    auto header = MovieHeader::read(file);
    if (!header)
        return std::nullopt;
    auto length = header->length();
    if (!length)
        return std::nullopt;
    return core::toSeconds(*length);
}

} // namespace

TEST(MovieHeader, ReadsTheLengthWhereverTheHeaderSitsAndWhicheverSizeFormTheBoxesUse)
{
    struct Case {
        char const* what;
        Bytes file;
        double seconds;
    };
    // The lengths are duration / time scale: 2400/600 = 4, 360000/90000 = 4, 4170/1000 = 4.17,
    // 25/10 = 2.5, (48000·3 + 24000)/48000 = 3.5, 7/1 = 7 and 1/3.
    Case const cases[] {
        { "version 0, movie box first", ftyp + box("moov", mvhd0(600, 2400) + trak) + mdat, 4.0 },
        { "version 1", ftyp + box("moov", mvhd1(90000, 360000) + trak) + mdat, 4.0 },
        { "movie box after the media data", ftyp + mdat + box("moov", trak + mvhd0(1000, 4170)), 4.17 },
        { "64-bit sizes", largeBox("ftyp", {}) + largeBox("mdat", Bytes(40, 1)) + largeBox("moov", largeBox("mvhd", payloadOf(mvhd0(10, 25)))), 2.5 },
        { "last box runs to the end", ftyp + mdat + openBox("moov", trak + mvhd1(48000, 48000 * 3 + 24000)), 3.5 },
        { "header box to the end of its movie box", ftyp + box("moov", trak + openBox("mvhd", payloadOf(mvhd0(1, 7)))), 7.0 },
        { "a time that does not divide evenly", box("moov", mvhd0(3, 1)), 1.0 / 3 },
    };
    for (auto const& c : cases) {
        auto seconds = secondsOf(c.file);
        ASSERT_TRUE(seconds) << c.what;
        EXPECT_NEAR(*seconds, c.seconds, 1e-9) << c.what;
    }
}

TEST(MovieHeader, AnswersNothingForBrokenOrMissingHeaders)
{
    // The altered files below depend on offsets in this layout: moov header at bytes 0–7, the mvhd
    // size at 8–11, its type at 12–15 and its version at 16.
    Bytes const good = box("moov", mvhd0(600, 2400));
    Bytes truncatedBox = good;
    // Drops 10 bytes, so the movie box's size says more than the file holds.
    truncatedBox.resize(good.size() - 10); // the movie box says more than the file holds
    Bytes shortHeader = box("moov", box("mvhd", { 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 })); // ends before the duration
    // 28 bytes stop 4 short of the end of the version-1 duration.
    Bytes shortV1 = box("moov", box("mvhd", prefix(payloadOf(mvhd1(600, 1)), 28)));
    Bytes tinySize = ftyp + Bytes { 0, 0, 0, 4, 'f', 'r', 'e', 'e' } + good; // a size below the header's own
    Bytes largeTooBig = largeBox("moov", mvhd0(600, 2400));
    // Byte 15 is the low byte of the 64-bit size (16 + 108 = 124); one more puts the end a byte
    // past the file.
    largeTooBig[15] += 1; // 64-bit size one past the end
    Bytes headerOverflowsMovie = box("moov", mvhd0(600, 2400));
    // Byte 11 is the low byte of mvhd's size: 108 becomes 109, one byte past the movie box.
    headerOverflowsMovie[11] += 1; // the header box claims a byte beyond its movie box
    Bytes version2 = box("moov", mvhd0(600, 2400));
    // Byte 16 is mvhd's version; only versions 0 and 1 are understood.
    version2[16] = 2;

    struct Case {
        char const* what;
        Bytes file;
    };
    Case const cases[] {
        { "empty", {} },
        { "no movie box", ftyp + mdat },
        { "header outside the movie box", ftyp + mvhd0(600, 2400) + box("moov", trak) },
        { "movie box cut short", truncatedBox },
        { "header cut before the duration", shortHeader },
        { "version 1 header cut short", shortV1 },
        { "box smaller than its header", tinySize },
        { "64-bit size past the end", largeTooBig },
        { "header box larger than its movie box", headerOverflowsMovie },
        { "unknown version", version2 },
        { "time scale 0", box("moov", mvhd0(0, 2400)) },
        { "half a box header", Bytes { 0, 0, 0 } },
        { "64-bit size form cut in its header", Bytes { 0, 0, 0, 1, 'm', 'o', 'o', 'v', 0, 0 } },
    };
    // Every broken input must give no header at all, not a header without a length.
    for (auto const& c : cases)
        EXPECT_FALSE(MovieHeader::read(c.file)) << c.what;
}

// All-ones durations mean unknown in both versions, and zero gives no length either. 2^62 seconds
// is beyond what a duration holds, while 9e9 s still fits, and to the second.
TEST(MovieHeader, HasNoLengthWhenTheDurationIsUnknownZeroOrTooLong)
{
    EXPECT_FALSE(secondsOf(box("moov", mvhd0(600, 0xFFFFFFFFu)))) << "version 0 unknown";
    EXPECT_FALSE(secondsOf(box("moov", mvhd1(600, ~std::uint64_t(0))))) << "version 1 unknown";
    EXPECT_FALSE(secondsOf(box("moov", mvhd0(600, 0)))) << "zero";
    EXPECT_FALSE(secondsOf(box("moov", mvhd1(1, std::uint64_t(1) << 62)))) << "beyond what a duration holds";
    auto longest = secondsOf(box("moov", mvhd1(1, 9'000'000'000ull))); // about 285 years still fits
    ASSERT_TRUE(longest);
    EXPECT_DOUBLE_EQ(*longest, 9e9);
}

TEST(MovieHeader, SurvivesRandomBytesAndEveryTruncationOfAGoodFile)
{
    // The fixed seed makes the noise the same on every run; the test only requires that read
    // returns.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        Bytes noise(random() % 200);
        for (auto& b : noise)
            b = std::uint8_t(random());
        // Sizes small enough to be taken seriously now and then.
        if (noise.size() >= 8 && round % 2)
            noise[0] = noise[1] = 0;
        (void)MovieHeader::read(noise);
    }
    Bytes const good = ftyp + box("moov", trak + mvhd0(600, 2400));
    // Every proper prefix of a good file must fail, from zero bytes up to one byte short; the
    // whole file then succeeds.
    for (std::size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(MovieHeader::read(std::span(good.data(), length))) << "cut at " << length;
    EXPECT_TRUE(MovieHeader::read(good));
}

TEST(MovieHeader, ReadsFilesAndAnswersNothingForWhatIsNoMovieFile)
{
    // The process id in the folder name keeps concurrent runs apart.
    auto folder = std::filesystem::temp_directory_path() / ("movie-header-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto write = [&](char const* name, Bytes const& bytes) {
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // is returned.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
        return folder / name;
    };
    // The movie box comes after 100 KB of media data, so readFile has to find it past the data.
    auto movie = write("late.m4v", ftyp + box("mdat", Bytes(100'000, 7)) + box("moov", mvhd1(600, 1500)));
    auto header = MovieHeader::readFile(movie);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->timeScale, 600u);
    EXPECT_EQ(header->duration, 1500u);

    // Ends with a bare 12-byte start of an mvhd box at top level, whose size claims 108 bytes;
    // there is no movie box.
    auto cut = write("cut.m4v", ftyp + box("mdat", Bytes(1000, 7)) + prefix(mvhd0(600, 1), 12));
    EXPECT_FALSE(MovieHeader::readFile(cut));
    EXPECT_FALSE(MovieHeader::readFile(folder / "missing.m4v"));
    // A directory is refused like a missing file.
    EXPECT_FALSE(MovieHeader::readFile(folder)) << "a folder";
    std::filesystem::remove_all(folder);
}

TEST(MovieHeader, TheGeneratedIntroMovieLastsFourSeconds)
{
    auto bundle = core::Bundle::main();
    // Bundle::main finds the resources folder above the test program; the build produces it.
    ASSERT_TRUE(bundle) << "no resources folder above the test program; build the target `resources`";
    for (char const* name : { "intro", "intro-ipadhd" }) {
        auto file = bundle->pathForResource(name, "m4v");
        ASSERT_TRUE(file) << name << ".m4v was not generated; build the target `resources`";
        auto header = MovieHeader::readFile(*file);
        ASSERT_TRUE(header) << *file;
        ASSERT_TRUE(header->length());
        // Allows 0.1 s either way around the 4 s the intro is generated to last.
        EXPECT_NEAR(core::toSeconds(*header->length()), 4.0, 0.1) << name;
    }
}

TEST(MovieHeader, RefusalsSayWhy)
{
    Bytes version2 = box("moov", mvhd0(600, 2400));
    version2[16] = 2;
    Bytes tooLong = box("moov", mvhd0(600, 2400));
    tooLong[11] += 1; // the header box claims a byte beyond its movie box
    struct Case {
        Bytes file;
        char const* reason;
    } const cases[] {
        { ftyp + mdat, "no 'moov' box" },
        { box("moov", trak), "no 'mvhd' box" },
        { version2, "unknown version 2" },
        { box("moov", mvhd0(0, 2400)), "time scale of 0" },
        { tooLong, "runs outside its container" },
        { box("moov", box("mvhd", Bytes(10, 0))), "a movie header cut short" },
    };
    // Each error string must contain its reason phrase, matched as a substring.
    for (auto const& c : cases) {
        auto header = MovieHeader::read(c.file);
        EXPECT_FALSE(header) << c.reason;
        EXPECT_NE(header.error().find(c.reason), std::string::npos) << header.error();
    }
    auto folder = std::filesystem::temp_directory_path();
    // readFile also explains path problems: "a folder" for a directory and "no such file" for a
    // missing path.
    EXPECT_NE(MovieHeader::readFile(folder).error().find("a folder"), std::string::npos);
    EXPECT_NE(MovieHeader::readFile(folder / "zorbel-no-such-movie.m4v").error().find("no such file"), std::string::npos);
}
