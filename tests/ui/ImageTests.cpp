/*
 * Exercises ui::Image loading: named lookup in the main bundle with @2x and ~idiom variants and a
 * shared per-name cache, decoding of bytes and files into premultiplied pixels, refusal of
 * undecodable files and named pipes with a single System log line, and on-demand pictures that can
 * drop and rebuild their pixels. Test pictures are generated as PNGs with cairo and written into a
 * per-process temporary folder. The NamedImage fixture makes that folder the main bundle and
 * clears the named cache before and after each test. Tests that count log lines collect System
 * lines in a sink and switch off their copy to standard error while they run.
 */
#include "ui/Image.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/Log.h"
#include "ui/Font.h"

#include "support/NamedPipe.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ui;

namespace {

// A PNG of w x h pixels, every pixel the straight (not premultiplied) colour r, g, b, a.
std::string pngBytes(int w, int h, double r, double g, double b, double a)
{
    // The SOURCE operator writes the given colour into the pixels instead of compositing it over
    // the surface's initial contents.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    // The stream callback appends every chunk to the string passed as the closure, so the whole
    // PNG ends up in bytes.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, unsigned char const* data, unsigned length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<char const*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

void writeFile(std::filesystem::path const& path, std::string const& bytes)
{
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on and
    // fails later.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A main bundle in a temporary folder: "cup" in both resolutions, "plate" only plain.
class NamedImage : public ::testing::Test {
protected:
    // The process id keeps the folders of test processes running side by side apart.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zorbel-named-" + std::to_string(::getpid()));

    void SetUp() override
    {
        std::filesystem::create_directories(dir);
        // Each file gets its own colour and size (cup red 4 x 4, cup@2x green 8 x 8, plate blue 6
        // x 2), so a test can tell from one pixel which file was chosen.
        writeFile(dir / "cup.png", pngBytes(4, 4, 1, 0, 0, 1));
        writeFile(dir / "cup@2x.png", pngBytes(8, 8, 0, 1, 0, 1));
        writeFile(dir / "plate.png", pngBytes(6, 2, 0, 0, 1, 1));
        core::Bundle::setMainBundlePath(dir);
        // Clearing here means no picture cached under another bundle or by an earlier test can
        // answer a lookup.
        ui::Image::clearNamedCache();
    }
    void TearDown() override
    {
        core::Bundle::setMainBundlePath({});
        ui::Image::clearNamedCache();
        std::filesystem::remove_all(dir);
    }
    // The named lookup reads the scale and idiom of the current device, so each case sets them
    // before loading.
    void setScale(double scale) { core::Device::current().setScreen({ 768, 1024 }, scale, core::Idiom::Tablet); }
};

} // namespace

TEST_F(NamedImage, PrefersTheDoubleFileOnADoubleScreen)
{
    struct Case {
        double deviceScale;
        char const* name;
        double scale;
        Size size;
        std::uint32_t pixel;
        char const* file;
    } cases[] = {
        { 2, "cup", 2, { 4, 4 }, 0xff00ff00, "cup@2x.png" },
        { 2, "cup.png", 2, { 4, 4 }, 0xff00ff00, "cup@2x.png" },
        { 1, "cup", 1, { 4, 4 }, 0xffff0000, "cup.png" },
        { 2, "plate", 1, { 6, 2 }, 0xff0000ff, "plate.png" },
        { 2, "cup@2x.png", 2, { 4, 4 }, 0xff00ff00, "cup@2x.png" },
    };
    for (auto const& c : cases) {
        setScale(c.deviceScale);
        auto image = Image::named(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        EXPECT_EQ(image->size(), c.size) << c.name;
        EXPECT_EQ(image->pixelAt(0, 0), c.pixel) << c.name;
        EXPECT_EQ(image->name(), c.file) << c.name;
    }
}

TEST_F(NamedImage, PrefersTheIdiomsOwnDrawing)
{
    // The phone drawings are 4 x 4 pixels at @2x and 2 x 2 at plain scale, so both read as 2 x 2
    // points and differ in size from the tablet cup.
    writeFile(dir / "cup~phone@2x.png", pngBytes(4, 4, 1, 1, 0, 1));
    writeFile(dir / "cup~phone.png", pngBytes(2, 2, 0, 1, 1, 1));
    struct Case {
        core::Idiom idiom;
        double deviceScale;
        char const* name;
        Size size;
        char const* file;
    } cases[] = {
        { core::Idiom::Phone, 2, "cup", { 2, 2 }, "cup~phone@2x.png" },
        { core::Idiom::Phone, 1, "cup.png", { 2, 2 }, "cup~phone.png" },
        { core::Idiom::Phone, 2, "plate", { 6, 2 }, "plate.png" },
        { core::Idiom::Tablet, 2, "cup", { 4, 4 }, "cup@2x.png" },
        { core::Idiom::Tablet, 1, "cup", { 4, 4 }, "cup.png" },
    };
    for (auto const& c : cases) {
        // The cache keeps one picture per name, scale and idiom, so switching back and forth is safe.
        core::Device::current().setScreen({ 375, 667 }, c.deviceScale, c.idiom);
        auto image = Image::named(c.name);
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(image->size(), c.size) << c.file;
        EXPECT_EQ(image->name(), c.file);
    }
}

TEST_F(NamedImage, CachesPerNameAndAnswersNothingForAMissingName)
{
    setScale(2);
    // A repeat lookup answers the same shared object. A missing name, an empty name and a file
    // that does not decode all answer null.
    EXPECT_EQ(Image::named("cup"), Image::named("cup"));
    EXPECT_FALSE(Image::named("saucer"));
    EXPECT_FALSE(Image::named(""));
    writeFile(dir / "broken.png", "not a picture");
    EXPECT_FALSE(Image::named("broken"));
}

TEST_F(NamedImage, ThreadsLoadingTogetherShareOnePicture)
{
    setScale(2);
    // The slots are allocated up front, so each thread writes only its own element. Even indices
    // load "plate" and odd ones "cup", and afterwards every even result must equal seen[0] and
    // every odd one seen[1].
    std::vector<std::shared_ptr<Image const>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = Image::named(i % 2 ? "cup" : "plate"); });
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 2; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i % 2]);
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(Image, DecodesBytesToPremultipliedPixels)
{
    // 4 x 2 pixels at scale 2 read as 2 x 1 points; the colour is pure red at half alpha.
    auto image = Image::fromBytes(pngBytes(4, 2, 1, 0, 0, 0.5), 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->size(), (Size { 2, 1 }));
    std::uint32_t p = image->pixelAt(3, 1);
    // pixelAt packs alpha into the top byte and red below it. Half alpha is about 128, and red
    // premultiplied by it is also about 128; green and blue stay zero.
    EXPECT_NEAR(double(p >> 24), 128, 1);
    EXPECT_NEAR(double((p >> 16) & 255), 128, 1); // red premultiplied by one half
    EXPECT_EQ(p & 0xffff, 0u);
    // x = 4 is one past the last column, and out-of-range reads answer 0.
    EXPECT_EQ(image->pixelAt(4, 0), 0u);
}

TEST(Image, RefusesDataThatIsNoPicture)
{
    EXPECT_FALSE(Image::fromBytes("not a picture"));
    EXPECT_FALSE(Image::fromBytes(""));
    EXPECT_FALSE(Image::fromFile("/nonexistent/picture.png"));
}

TEST(Image, AFileThatIsThereButNoPictureIsOneSystemLine)
{
    // The file starts with the PNG signature byte and is followed by text, so it exists but cannot
    // be decoded.
    auto file = std::filesystem::temp_directory_path() / ("zorbel-broken-" + std::to_string(::getpid()) + ".png");
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("\x89PNG but not really", f);
    std::fclose(f);
    std::vector<std::string> lines;
    // This keeps the expected line off standard error while the sink collects it; it is switched
    // back on once the loads are done.
    core::Log::setSystemToStandardError(false);
    {
        auto handle = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                lines.push_back(line);
        });
        EXPECT_FALSE(Image::fromFile(file));
        EXPECT_FALSE(Image::fromFile("/nonexistent/picture.png")); // a lookup's miss, not worth a line
    }
    core::Log::setSystemToStandardError(true);
    std::filesystem::remove(file);
    // Only the undecodable file logs; the missing path adds no line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Picture " + file.string() + " is not used: "), std::string::npos) << lines[0];
}

// Pictures and fonts of the resources: a named pipe in their place is refused at once, with a line.
TEST(Image, ANamedPipeInPlaceOfAPictureOrAFontIsRefusedWithoutWaiting)
{
    struct Case {
        char const* reader;
        std::function<bool(std::filesystem::path const&)> read; // true: refused
    } cases[] = {
        { "a picture", [](auto const& file) { return !Image::fromFile(file); } },
        { "a picture decoded on demand", [](auto const& file) { return !Image::fromFileOnDemand(file); } },
        { "a font", [](auto const& file) { return !ui::Font::registerFontFile(file); } },
    };
    // One pipe path serves all three readers and is removed after each case so the next one starts
    // without it.
    auto file = std::filesystem::temp_directory_path() / ("zorbel-pipe-" + std::to_string(::getpid()) + ".png");
    core::Log::setSystemToStandardError(false);
    for (auto const& c : cases) {
        std::vector<std::string> lines;
        bool refused = false;
        {
            auto handle = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
                if (level == core::LogLevel::System)
                    lines.push_back(line);
            });
            // A false result from returnsOnNamedPipe is reported as this reader waiting for a
            // writer.
            EXPECT_TRUE(testsupport::returnsOnNamedPipe(file, [&] { refused = c.read(file); })) << c.reader << " waits for a writer";
        }
        std::filesystem::remove(file);
        EXPECT_TRUE(refused) << c.reader;
        ASSERT_EQ(lines.size(), 1u) << c.reader;
        // The line must name the file and give "not a regular file" as the reason.
        EXPECT_NE(lines[0].find(file.string() + " is not used: not a regular file"), std::string::npos) << lines[0];
    }
    core::Log::setSystemToStandardError(true);
}

TEST(Image, TakesItsScaleFromTheFileName)
{
    auto dir = std::filesystem::temp_directory_path() / ("zorbel-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Both names get identical 8 x 6 bytes, so only the @2x suffix can make the second picture
    // scale 2 and 4 x 3 points.
    auto bytes = pngBytes(8, 6, 0, 0, 1, 1);
    for (auto name : { "cup.png", "cup@2x.png" }) {
        FILE* f = std::fopen((dir / name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    auto plain = Image::fromFile(dir / "cup.png");
    auto twice = Image::fromFile(dir / "cup@2x.png");
    ASSERT_TRUE(plain && twice);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(twice->scale(), 2);
    EXPECT_EQ(twice->size(), (Size { 4, 3 }));
    std::filesystem::remove_all(dir);
}

TEST_F(NamedImage, PicturesAreDecodedOnDemandAndCanLetTheirPixelsGo)
{
    setScale(2);
    auto cup = Image::named("cup");
    ASSERT_TRUE(cup);
    // A named picture is on demand: its pixel width is known before any pixel has been decoded.
    EXPECT_TRUE(cup->isOnDemand());
    EXPECT_FALSE(cup->hasPixels()); // the size came from the file's header
    EXPECT_EQ(cup->pixelWidth(), 8);
    // Reading a pixel decodes the picture; (7, 7) is the last pixel of the 8 x 8 @2x file.
    EXPECT_EQ(cup->pixelAt(7, 7), 0xff00ff00u);
    EXPECT_TRUE(cup->hasPixels());
    cup->discardPixels();
    EXPECT_FALSE(cup->hasPixels());
    EXPECT_EQ(cup->pixelAt(0, 0), 0xff00ff00u); // decoded again

    // Decoded straight at another size, without keeping its own pixels.
    cup->discardPixels();
    // The caller owns the returned cairo surface and destroys it; producing it leaves the picture
    // without stored pixels.
    cairo_surface_t* small = cup->surfaceAtPixelSize(2, 2);
    ASSERT_TRUE(small);
    EXPECT_EQ(cairo_image_surface_get_width(small), 2);
    EXPECT_FALSE(cup->hasPixels());
    cairo_surface_destroy(small);

    // Pictures made otherwise keep their pixels.
    auto filled = Image::filled(2, 2, 0xff0000ff);
    filled->discardPixels();
    EXPECT_EQ(filled->pixelAt(1, 1), 0xff0000ffu);
}

TEST_F(NamedImage, TheCacheLetsGoOfPicturesNobodyHolds)
{
    setScale(2);
    // The only strong reference is a temporary, so the weak pointer has expired by the next line;
    // the cache does not keep pictures alive by itself.
    std::weak_ptr<Image const> first = Image::named("cup");
    EXPECT_TRUE(first.expired());
    auto held = Image::named("cup");
    EXPECT_EQ(Image::named("cup"), held);
}

TEST_F(NamedImage, AFileThatBreaksAfterItsSizeWasReadShowsAsNothingOfThatSize)
{
    setScale(1);
    writeFile(dir / "mug.png", pngBytes(4, 4, 1, 0, 0, 1));
    // The size is read from the file while it is still whole, before the file is cut short and
    // before any pixel is decoded.
    auto mug = Image::named("mug");
    ASSERT_TRUE(mug);
    std::string bytes = pngBytes(4, 4, 1, 0, 0, 1);
    writeFile(dir / "mug.png", bytes.substr(0, 40)); // the header, then nothing
    std::vector<std::string> lines;
    core::Log::setSystemToStandardError(false);
    {
        auto handle = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                lines.push_back(line);
        });
        // Decoding now fails: the pixel reads as 0, the width read earlier stays 4, and exactly
        // one System line names the file.
        EXPECT_EQ(mug->pixelAt(1, 1), 0u);
        EXPECT_EQ(mug->pixelWidth(), 4);
    }
    core::Log::setSystemToStandardError(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("mug.png is not used"), std::string::npos) << lines[0];
}
