#include "ui/Image.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

using namespace ui;

namespace {

// A PNG of w x h pixels, every pixel the straight (not premultiplied) colour r, g, b, a.
std::string pngBytes(int w, int h, double r, double g, double b, double a)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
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

} // namespace

TEST(Image, DecodesBytesToPremultipliedPixels)
{
    auto image = Image::fromBytes(pngBytes(4, 2, 1, 0, 0, 0.5), 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->size(), (Size { 2, 1 }));
    std::uint32_t p = image->pixelAt(3, 1);
    EXPECT_NEAR(double(p >> 24), 128, 1);
    EXPECT_NEAR(double((p >> 16) & 255), 128, 1); // red premultiplied by one half
    EXPECT_EQ(p & 0xffff, 0u);
    EXPECT_EQ(image->pixelAt(4, 0), 0u);
}

TEST(Image, RefusesDataThatIsNoPicture)
{
    EXPECT_FALSE(Image::fromBytes("not a picture"));
    EXPECT_FALSE(Image::fromBytes(""));
    EXPECT_FALSE(Image::fromFile("/nonexistent/picture.png"));
}

TEST(Image, TakesItsScaleFromTheFileName)
{
    auto dir = std::filesystem::temp_directory_path() / ("zorbel-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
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
