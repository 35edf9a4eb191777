#include "shell/Letterbox.h"
#include "shell/SnapshotBuilder.h"
#include "shell/SoftwareRenderer.h"
#include "shell/TextureCache.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/CairoRenderer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/RenderTree.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

using namespace shell;

namespace {

int channel(std::uint32_t argb, int shift)
{
    return int((argb >> shift) & 0xff);
}

// Whether two premultiplied pixels differ by at most `tolerance` in every channel.
bool near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift : { 0, 8, 16, 24 })
        if (std::abs(channel(a, shift) - channel(b, shift)) > tolerance)
            return false;
    return true;
}

// A screen of 120 x 160 points: coloured squares, a half-transparent one, a turned one, a clipping
// view with a child that pokes out, a picture fitted into a wider box, a pattern fill and a label.
std::shared_ptr<ui::View> sampleScene()
{
    auto root = ui::View::make({ 0, 0, 120, 160 });
    root->setBackgroundColor(ui::Color::whiteColor());

    auto red = ui::View::make({ 10, 10, 30, 30 });
    red->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    root->addSubview(red);

    auto blue = ui::View::make({ 50, 10, 30, 30 });
    blue->setBackgroundColor(ui::Color::rgba(0, 0, 1));
    blue->setAlpha(0.5);
    root->addSubview(blue);

    auto turned = ui::View::make({ 90, 10, 20, 20 });
    turned->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    turned->setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 4));
    root->addSubview(turned);

    auto clip = ui::View::make({ 10, 50, 30, 30 });
    clip->setClipsToBounds(true);
    auto poking = ui::View::make({ 10, 10, 60, 60 });
    poking->setBackgroundColor(ui::Color::rgba(1, 1, 0));
    clip->addSubview(poking);
    root->addSubview(clip);

    auto picture = ui::ImageView::make(ui::Image::filled(10, 10, 0xff00ffff)); // cyan
    picture->setFrame({ 50, 50, 60, 30 });
    picture->setContentMode(ui::ContentMode::ScaleAspectFit); // 30 x 30 in the middle
    root->addSubview(picture);

    auto patterned = ui::View::make({ 10, 90, 40, 20 });
    // An 8 x 2 tile: four columns magenta, then four black.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 2);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
        for (int x = 0; x < 8; ++x)
            row[x] = x < 4 ? 0xffff00ff : 0xff000000;
    }
    cairo_surface_mark_dirty(surface);
    patterned->setBackgroundColor(ui::Color::patternImage(ui::Image::adoptSurface(surface, 1)));
    root->addSubview(patterned);

    auto label = ui::Label::make({ 10, 120, 100, 30 });
    label->setText("Hello");
    label->setTextColor(ui::Color::black());
    root->addSubview(label);
    return root;
}

} // namespace

TEST(SnapshotBuilder, DrawsWhatTheCairoRendererDraws)
{
    auto root = sampleScene();
    auto tree = ui::RenderTree::build(*root, {});
    TextureCache textures;
    auto ours = SoftwareRenderer::render(*tree, textures, 2);
    auto reference = ui::CairoRenderer::render(*tree, 2);
    ASSERT_EQ(ours->pixelWidth(), 240);
    ASSERT_EQ(ours->pixelHeight(), 320);

    // Pixel colours at sample points (in points), premultiplied ARGB.
    struct Probe {
        double x, y;
        std::uint32_t argb;
    } const probes[] = {
        { 5, 5, 0xffffffff },     // background
        { 25, 25, 0xffff0000 },   // red square
        { 65, 25, 0xff7f7fff },   // half blue over white
        { 100, 20, 0xff00ff00 },  // centre of the turned square
        { 90.5, 10.5, 0xffffffff }, // its old corner is empty once turned
        { 35, 75, 0xffffff00 },   // the clipped child inside the clip
        { 45, 75, 0xffffffff },   // ... and cut off outside
        { 80, 65, 0xff00ffff },   // the fitted picture
        { 52, 65, 0xffffffff },   // beside it, the box is empty
        { 11.5, 95, 0xffff00ff }, // pattern: the tile's left half magenta
        { 15.5, 95, 0xff000000 }, // ... its right half black
        { 19.5, 95, 0xffff00ff }, // ... and it repeats
    };
    for (auto const& p : probes) {
        int px = int(p.x * 2), py = int(p.y * 2);
        EXPECT_TRUE(near(ours->pixelAt(px, py), p.argb, 2)) << p.x << "," << p.y << " is " << std::hex << ours->pixelAt(px, py);
        EXPECT_TRUE(near(ours->pixelAt(px, py), reference->pixelAt(px, py), 2)) << p.x << "," << p.y;
    }

    // The label's text puts dark pixels into its box.
    int dark = 0;
    for (int y = 240; y < 300; ++y)
        for (int x = 20; x < 220; ++x)
            dark += channel(ours->pixelAt(x, y), 16) < 100;
    EXPECT_GT(dark, 20);
}

TEST(SnapshotBuilder, DrawsTheActivityIndicatorAsTheCairoRendererDoes)
{
    // A dark screen with a large white wheel, stopped at its first spoke: the spoke at twelve
    // o'clock leads (brightest), the one just after it in turning order has faded most.
    auto root = ui::View::make({ 0, 0, 60, 60 });
    root->setBackgroundColor(ui::Color::black());
    auto indicator = ui::ActivityIndicatorView::make(ui::ActivityIndicatorStyle::WhiteLarge);
    indicator->setCenter({ 30, 30 });
    indicator->setHidesWhenStopped(false);
    root->addSubview(indicator);
    auto tree = ui::RenderTree::build(*root, {});
    TextureCache textures;
    auto ours = SoftwareRenderer::render(*tree, textures, 2);
    auto reference = ui::CairoRenderer::render(*tree, 2);

    // GSK's cairo path smooths a few edge pixels a little differently; nothing more may differ.
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x)
            differing += !near(ours->pixelAt(x, y), reference->pixelAt(x, y), 10);
    EXPECT_EQ(differing, 0);

    // Points on the wheel 14 points from its centre: straight up (the lead), and one spoke on.
    auto const brightness = [&](double angle) {
        double const x = 30 + 14 * std::cos(angle), y = 30 + 14 * std::sin(angle);
        return channel(ours->pixelAt(int(x * 2), int(y * 2)), 16);
    };
    int const lead = brightness(-std::numbers::pi / 2);
    int const faded = brightness(-std::numbers::pi / 2 + 2 * std::numbers::pi / 12);
    EXPECT_GT(lead, 200);
    EXPECT_LT(faded, lead / 2);
    EXPECT_GT(faded, 0);
}

TEST(SnapshotBuilder, AnEmptyTreeBuildsNoNode)
{
    auto root = ui::View::make({ 0, 0, 10, 10 });
    root->setHidden(true);
    auto tree = ui::RenderTree::build(*root, {});
    TextureCache textures;
    EXPECT_EQ(SnapshotBuilder::build(*tree, textures), nullptr);
    auto picture = SoftwareRenderer::render(*tree, textures, 1);
    EXPECT_EQ(picture->pixelAt(5, 5), 0xff000000u);
}

TEST(TextureCache, KeepsOneTexturePerPictureAndDropsThoseOfPicturesThatAreGone)
{
    TextureCache cache;
    auto a = ui::Image::filled(4, 4, 0xffff0000);
    auto b = ui::Image::filled(4, 4, 0xff00ff00);
    auto* ta = cache.texture(a);
    EXPECT_EQ(cache.texture(a), ta);
    EXPECT_NE(cache.texture(b), ta);
    EXPECT_EQ(cache.size(), 2u);
    b.reset();
    cache.prune();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.texture(nullptr), nullptr);
}

TEST(TextureCache, MakesTexturesAtTheResolutionShownAndLetsUnusedOnesGo)
{
    auto dir = std::filesystem::temp_directory_path() / ("zorbel-textures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "cup@2x.png";
    auto source = ui::Image::filled(40, 20, 0xffff0000);
    ASSERT_EQ(cairo_surface_write_to_png(source->cairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    auto cup = ui::Image::fromFileOnDemand(file); // 20 x 10 points at scale 2

    TextureCache cache;
    auto* full = cache.texture(cup);
    EXPECT_EQ(gdk_texture_get_width(full), 40);
    EXPECT_FALSE(cup->hasPixels()); // the texture holds them
    // Decoded through buffers let go at once: counted, so that the heap gives them back.
    EXPECT_EQ(cache.prune(), std::size_t(40 * 20) * 4);
    EXPECT_EQ(cache.prune(), 0u);

    cache.clear();
    cache.setPixelsPerPoint(0.88); // a sixteenth above: 0.9375
    auto* small = cache.texture(cup);
    EXPECT_EQ(gdk_texture_get_width(small), 19);
    EXPECT_EQ(gdk_texture_get_height(small), 10);
    EXPECT_EQ(cache.texture(cup), small);
    cache.setPixelsPerPoint(1.5); // a larger window: made again, finer
    EXPECT_EQ(gdk_texture_get_width(cache.texture(cup)), 30);
    cache.setPixelsPerPoint(0.88, true); // drawn one to one: made again at exactly that, coarser too
    EXPECT_EQ(gdk_texture_get_width(cache.texture(cup)), 18);
    cache.setPixelsPerPoint(1.5);

    // Drawn at 0 s, then not: kept for keepUnused(), then let go.
    core::TimePoint start {};
    cache.prune(start);
    cache.prune(start + TextureCache::keepUnused());
    EXPECT_EQ(cache.size(), 1u);
    cache.prune(start + TextureCache::keepUnused() + std::chrono::seconds(1));
    EXPECT_EQ(cache.size(), 0u);
    std::filesystem::remove_all(dir);
}

TEST(TextureCache, PreparedPicturesAreMadeAheadAndTakenAtTheirFirstDraw)
{
    auto dir = std::filesystem::temp_directory_path() / ("zorbel-prepared-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](char const* name, std::uint32_t argb) {
        auto file = dir / name;
        EXPECT_EQ(cairo_surface_write_to_png(ui::Image::filled(40, 20, argb)->cairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
        return ui::Image::fromFileOnDemand(file); // 20 x 10 points at scale 2
    };
    auto cup = write("cup@2x.png", 0xffff0000);
    auto plate = write("plate@2x.png", 0xff00ff00);
    auto saucer = write("saucer.png", 0xff0000ff); // at its own size (scale 1)
    auto firstPixel = [](GdkTexture* texture) {
        std::uint32_t pixels[40 * 20] = {};
        gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels), 4 * 40);
        return pixels[0];
    };

    TextureCache cache;
    cache.setPixelsPerPoint(1, true); // the cup and the plate scaled, the saucer at its own size
    cache.prepare({ cup, plate, saucer });
    for (int i = 0; i < 30000 && cache.isPreparing(); ++i)
        ::usleep(1000);
    ASSERT_FALSE(cache.isPreparing());
    EXPECT_FALSE(cup->hasPixels()) << "made apart from the picture";
    cache.prepare({ cup, saucer }); // the plate is not wanted any more

    // The files go: only what was made ahead can show them now.
    std::filesystem::remove_all(dir);
    auto* made = cache.texture(cup);
    EXPECT_EQ(gdk_texture_get_width(made), 20);
    EXPECT_EQ(gdk_texture_get_height(made), 10);
    EXPECT_EQ(firstPixel(made), 0xffff0000u);
    EXPECT_EQ(firstPixel(cache.texture(saucer)), 0xff0000ffu);
    EXPECT_EQ(gdk_texture_get_width(cache.texture(saucer)), 40);
    EXPECT_EQ(firstPixel(cache.texture(plate)), 0u) << "let go: decoded anew, and the file is gone";
}

TEST(TextureCache, ARepeatedPictureIsFilledOnceItKeepsItsSizeAndKeepsOnlyTheLatestFills)
{
    // A cloth growing into place is asked for at another size in every frame; a fill of it is nearly
    // a screen of pixels where its tile does not span whole device pixels (3 points at 1.5 pixels a
    // point here), and a single tile of them where it does (4 points at 2).
    TextureCache cache;
    auto tile = ui::Image::filled(3, 3, 0xff0000ff);
    auto exact = [&](float size) { return cache.pixelExactCairoNode(tile, size, size, 3, 3, 1.5, 1.5); };
    GskRenderNode* large = gsk_render_node_ref(exact(40)); // filled: 60 x 60 pixels
    GskRenderNode* small = gsk_render_node_ref(exact(20)); // 30 x 30: two sizes in one frame are both kept
    EXPECT_EQ(exact(40), large);
    EXPECT_EQ(cache.prune(), 0u);
    // Growing: drawn resampled, frame after frame, with no fill made; settled, filled in the second
    // frame at that size, and the former fills are gone (their pixels counted once).
    std::size_t released = 0;
    for (float size : { 44.f, 48.f, 52.f, 60.f }) {
        EXPECT_NE(exact(size), nullptr);
        released += cache.prune();
    }
    GskRenderNode* settling = exact(60);
    EXPECT_EQ(exact(60), settling);
    released += cache.prune();
    EXPECT_EQ(released, std::size_t(60 * 60 + 30 * 30) * 4);
    EXPECT_EQ(exact(60), settling) << "the fill stays while it is drawn";
    EXPECT_NE(exact(40), large);
    EXPECT_NE(exact(20), small);
    gsk_render_node_unref(large);
    gsk_render_node_unref(small);

    // A tile of whole device pixels: red on its left half, blue on its right.
    cairo_surface_t* halves = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* paint = cairo_create(halves);
    cairo_set_source_rgb(paint, 0, 0, 1);
    cairo_paint(paint);
    cairo_set_source_rgb(paint, 1, 0, 0);
    cairo_rectangle(paint, 0, 0, 2, 4);
    cairo_fill(paint);
    cairo_destroy(paint);
    auto whole = ui::Image::adoptSurface(halves);
    cache.pixelExactCairoNode(whole, 16, 16, 4, 4, 2, 2);
    cache.prune();
    GskRenderNode* repeated = cache.pixelExactCairoNode(whole, 16, 16, 4, 4, 2, 2);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* draw = cairo_create(out);
    cairo_scale(draw, 2, 2);
    gsk_render_node_draw(repeated, draw);
    cairo_destroy(draw);
    auto drawn = ui::Image::adoptSurface(out);
    for (int x : { 1, 2, 9, 10, 25, 26 })
        EXPECT_EQ(drawn->pixelAt(x, 20), 0xffff0000u) << x;
    for (int x : { 5, 6, 13, 14, 29, 30 })
        EXPECT_EQ(drawn->pixelAt(x, 20), 0xff0000ffu) << x;
    // Settled at another size: the fill let go was one tile of 8 x 8 pixels, not 32 x 32.
    cache.prune();
    cache.pixelExactCairoNode(whole, 20, 20, 4, 4, 2, 2);
    cache.prune();
    cache.pixelExactCairoNode(whole, 20, 20, 4, 4, 2, 2);
    EXPECT_EQ(cache.prune(), std::size_t(8 * 8) * 4);
}

TEST(TextureCache, APictureWithClearMarginsKeepsOnlyItsDrawingAndDrawsAsBefore)
{
    // 100 x 80 pixels at scale 2, clear but for a red block with a half-clear edge, in the middle or at
    // the bottom-right corner: frames of an animation, mostly clear around the drawing. Made at 1 pixel
    // a point: 50 x 40 pixels.
    auto frameWithBlockAt = [](double x, double y) {
        cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 80);
        cairo_t* paint = cairo_create(pixels);
        cairo_set_source_rgba(paint, 1, 0, 0, 1);
        cairo_rectangle(paint, x, y, 16, 12);
        cairo_fill(paint);
        cairo_set_source_rgba(paint, 0, 0, 1, 0.5);
        cairo_rectangle(paint, x + 16, y, 4, 12);
        cairo_fill(paint);
        cairo_destroy(paint);
        return ui::Image::adoptSurface(pixels, 2);
    };
    // In the middle the block is 10 x 6 pixels at 20, 15 (with its edge): with a clear pixel around
    // it, 12 x 8; in the corner 11 x 7, with no clear pixel beyond the picture's edges.
    struct Frame {
        std::shared_ptr<ui::Image const> picture;
        std::size_t keptBytes;
    };
    for (Frame const& frame : { Frame { frameWithBlockAt(40, 30), 12 * 8 * 4 }, Frame { frameWithBlockAt(80, 68), 11 * 7 * 4 } }) {
        TextureCache whole, cropped;
        for (TextureCache* cache : { &whole, &cropped })
            cache->setPixelsPerPoint(1, true);
        cropped.setCropsClearMargins(true);

        // Drawn pixel for pixel, stretched, faded and shrunk: the same pixels either way (resampled,
        // within cairo's rounding).
        auto draw = [&](TextureCache& cache, float width, float height, float alpha, bool exact) {
            GskRenderNode* node = exact ? cache.pixelExactCairoNode(frame.picture, width, height, alpha)
                                        : cache.cairoNode(frame.picture, width, height, 0, 0, alpha);
            cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
            cairo_t* cr = cairo_create(out);
            gsk_render_node_draw(node, cr);
            cairo_destroy(cr);
            return ui::Image::adoptSurface(out);
        };
        struct Case {
            float width, height, alpha;
            bool exact;
        };
        for (Case const c : { Case { 50, 40, 1, true }, Case { 63, 31, 1, false }, Case { 50, 40, 0.5, false }, Case { 13, 11, 1, false } }) {
            auto expected = draw(whole, c.width, c.height, c.alpha, c.exact);
            auto ours = draw(cropped, c.width, c.height, c.alpha, c.exact);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_TRUE(near(ours->pixelAt(x, y), expected->pixelAt(x, y), c.exact ? 0 : 1)) << c.width << " x " << c.height << " at " << x << "," << y;
        }
        EXPECT_EQ(cropped.textureSize(frame.picture), std::pair(50, 40));
        EXPECT_EQ(whole.pixelBytes(), std::size_t(50 * 40) * 4);
        EXPECT_EQ(cropped.pixelBytes(), frame.keptBytes);
        // Its texture is the whole picture all the same.
        GdkTexture* texture = cropped.texture(frame.picture);
        EXPECT_EQ(gdk_texture_get_width(texture), 50);
        EXPECT_EQ(gdk_texture_get_height(texture), 40);
    }
}

TEST(TextureCache, ARecordedPatternHoldsThePixelsUntilTheLastDrawingOfThemGoes)
{
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* paint = cairo_create(pixels);
    cairo_set_source_rgb(paint, 1, 0, 0);
    cairo_paint(paint);
    cairo_destroy(paint);
    static cairo_user_data_key_t key;
    bool freed = false;
    cairo_surface_set_user_data(pixels, &key, &freed, [](void* flag) { *static_cast<bool*>(flag) = true; });

    graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, 8, 8);
    GskRenderNode* node = gsk_cairo_node_new(&bounds);
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    cairo_pattern_t* pattern = recordablePattern(pixels);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The surface itself, not a copy of it, stays with the drawing.
    cairo_surface_destroy(pixels);
    EXPECT_FALSE(freed);

    for (int round = 0; round < 2; ++round) {
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_t* draw = cairo_create(out);
        gsk_render_node_draw(node, draw);
        cairo_destroy(draw);
        cairo_surface_flush(out);
        std::uint32_t word;
        std::memcpy(&word, cairo_image_surface_get_data(out) + 3 * cairo_image_surface_get_stride(out) + 3 * 4, 4);
        EXPECT_EQ(word, 0xffff0000u);
        cairo_surface_destroy(out);
    }
    gsk_render_node_unref(node);
    EXPECT_TRUE(freed);
}

TEST(SnapshotBuilder, PaintsNothingUnderAnOpaqueFullScreenView)
{
    auto root = ui::View::make({ 0, 0, 10, 10 });
    auto below = ui::ImageView::make(ui::Image::filled(10, 10, 0xffff0000));
    below->setFrame({ 0, 0, 10, 10 });
    root->addSubview(below);
    auto cover = ui::View::make({ 0, 0, 10, 10 });
    cover->setBackgroundColor(ui::Color::rgba(0, 0, 1, 1));
    root->addSubview(cover);
    auto tree = ui::RenderTree::build(*root, {});
    TextureCache textures;
    auto picture = SoftwareRenderer::render(*tree, textures, 1);
    EXPECT_EQ(picture->pixelAt(5, 5), 0xff0000ffu);
    EXPECT_EQ(textures.size(), 0u); // the covered picture was never made a texture
}

namespace {

// What `snapshot` holds, drawn by GSK's cairo path into a picture of `width` x `height` (times
// `scale` device pixels).
std::shared_ptr<ui::Image const> drawNodes(GtkSnapshot* snapshot, int width, int height, int scale = 1)
{
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    gsk_render_node_draw(node, cr);
    cairo_destroy(cr);
    gsk_render_node_unref(node);
    cairo_surface_flush(surface);
    return ui::Image::adoptSurface(surface, 1);
}

// The widget's content that `frames` makes for `tree`, drawn by GSK's cairo path into a picture of the
// widget's size.
std::shared_ptr<ui::Image const> drawWidget(FrameNodes& frames, ui::RenderTree const& tree, int width, int height, int scale = 1)
{
    GtkSnapshot* snapshot = gtk_snapshot_new();
    frames.append(snapshot, tree, width, height, scale);
    return drawNodes(snapshot, width, height, scale);
}

} // namespace

TEST(FrameNodes, CairoPicturesDrawWhatTexturesDrawAndStayTheSameNodes)
{
    // A picture at 2x within a placed view, besides the sample's stretched picture and pattern.
    auto root = sampleScene();
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 24);
    cairo_t* cr = cairo_create(pixels);
    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xcc / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto photo = ui::ImageView::make(ui::Image::adoptSurface(pixels, 2));
    photo->setFrame({ 10.5, 128.7, 20, 12 });
    auto holder = ui::View::make({ 5.5, 3.3, 60, 150 });
    holder->addSubview(photo);
    auto faded = ui::ImageView::make(photo->image()); // a lone picture that fades by itself
    faded->setFrame({ 34.5, 128.7, 20, 12 });
    faded->setAlpha(0.5);
    holder->addSubview(faded);
    root->addSubview(holder);
    auto tree = ui::RenderTree::build(*root, {});

    // At 0.75 pixels per point with bars of 5 pixels the photo lies on whole pixels.
    FrameNodes textured(FrameNodes::Pictures::Textures);
    FrameNodes drawn(FrameNodes::Pictures::CairoSurfaces);
    int width = 100, height = 120;
    auto expected = drawWidget(textured, *tree, width, height);
    auto ours = drawWidget(drawn, *tree, width, height);
    Letterbox box = Letterbox::fit(tree->size(), width, height);
    ui::Rect const patterned = { box.toWidget({ 10, 90 }), { 40 * box.scale, 20 * box.scale } };
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (patterned.insetBy(-2, -2).contains({ x + 0.5, y + 0.5 }))
                continue;
            // Alike but for the antialiasing of edges that fall between pixels.
            EXPECT_TRUE(near(ours->pixelAt(x, y), expected->pixelAt(x, y), 64)) << x << "," << y;
            differing += !near(ours->pixelAt(x, y), expected->pixelAt(x, y), 3);
        }
    }
    EXPECT_LT(differing, width * height / 100);
    for (int y = 99; y < 108; ++y)
        for (int x = 17; x < 32; ++x)
            EXPECT_EQ(ours->pixelAt(x, y), 0xff3366ccu) << x << "," << y;
    // The pattern's tile repeats whole, without the seams GSK's own repeat leaves where a tile's edge
    // falls between pixels: its left half magenta, its right half black, then again.
    for (double px : { 12.0, 20.0, 28.0, 44.0 }) {
        ui::Point magenta = box.toWidget({ px, 100 }), black = box.toWidget({ px + 4, 100 });
        EXPECT_TRUE(near(ours->pixelAt(int(magenta.x), int(magenta.y)), 0xffff00ff, 8)) << px;
        EXPECT_TRUE(near(ours->pixelAt(int(black.x), int(black.y)), 0xff000000, 8)) << px + 4;
    }

    // At an uneven 0.88: drawn pixel for pixel, within half a pixel of where it belongs.
    width = 131, height = 141;
    ours = drawWidget(drawn, *tree, width, height);
    box = Letterbox::fit(tree->size(), width, height);
    ui::Point const corner = box.toWidget({ 16, 132 });
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = int(corner.y) - 3; y < int(corner.y) + 16; ++y) {
        for (int x = int(corner.x) - 3; x < int(corner.x) + 22; ++x) {
            std::uint32_t pixel = ours->pixelAt(x, y);
            if (channel(pixel, 0) > channel(pixel, 16) + 60) { // blue, if only partly
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
            }
        }
    }
    EXPECT_LE(std::abs(left - corner.x), 0.5);
    EXPECT_LE(std::abs(top - corner.y), 0.5);
    EXPECT_EQ(right - left, int(std::ceil(20 * box.scale)));
    EXPECT_EQ(bottom - top, int(std::ceil(12 * box.scale)));

    // The next frame gives GSK the very same picture nodes, so that it sees nothing changed there.
    auto const& nodes = tree->nodes();
    auto const& pictureNode = *std::find_if(nodes.begin(), nodes.end(), [](ui::RenderNode const& n) { return n.image != nullptr; });
    ui::Rect r = ui::RenderTree::imageRect(pictureNode.contentMode, pictureNode.bounds, pictureNode.image->size());
    GskRenderNode* first = drawn.textures().cairoNode(pictureNode.image, float(r.size.width), float(r.size.height));
    drawWidget(drawn, *tree, width, height);
    EXPECT_EQ(drawn.textures().cairoNode(pictureNode.image, float(r.size.width), float(r.size.height)), first);
    // ... also while the same picture shows at another size elsewhere.
    EXPECT_NE(drawn.textures().cairoNode(pictureNode.image, 7, 7), first);
    EXPECT_EQ(drawn.textures().cairoNode(pictureNode.image, float(r.size.width), float(r.size.height)), first);
}

TEST(FrameNodes, StillViewsDrawnAsLayersDrawWhatTheyDrewAndAreDrawnAgainWhenOneChanges)
{
    // The sample scene with a picture fading over its middle, as a glow fades over a laid table.
    auto root = sampleScene();
    auto glow = ui::ImageView::make(ui::Image::filled(10, 10, 0xffffcc00));
    glow->setFrame({ 20, 20, 70, 70 });
    root->insertSubview(glow, 4); // over the squares and the clipping view, under the picture
    auto red = root->subviews()[0];

    int const width = 100, height = 131; // 0.82 pixels per point
    int scale = 1; // device pixels per widget unit
    FrameNodes layered(FrameNodes::Pictures::CairoSurfaces);
    FrameNodes everyView(FrameNodes::Pictures::CairoSurfaces);
    everyView.setStillLayers(false);
    int frame = 0;
    // One frame at `seconds`, drawn both ways: alike within the rounding of drawing in two steps.
    auto drawFrame = [&](double seconds) {
        glow->setAlpha(0.2 + 0.1 * (frame++ % 5));
        auto tree = ui::RenderTree::build(*root, core::TimePoint {} + std::chrono::duration_cast<core::Duration>(std::chrono::duration<double>(seconds)));
        auto ours = drawWidget(layered, *tree, width, height, scale);
        auto expected = drawWidget(everyView, *tree, width, height, scale);
        int differing = 0;
        for (int y = 0; y < height * scale; ++y)
            for (int x = 0; x < width * scale; ++x)
                differing += !near(ours->pixelAt(x, y), expected->pixelAt(x, y), 1);
        EXPECT_EQ(differing, 0) << seconds << " s at " << scale;
        return ours;
    };

    // Everything is new: no layers yet.
    drawFrame(0);
    EXPECT_EQ(layered.stillLayers(), 0u);
    // Once settled, the views under the glow and those over it are a layer each.
    drawFrame(1);
    drawFrame(1.02);
    EXPECT_EQ(layered.stillLayers(), 2u);

    // The glow gone for a frame and back: the same two layers.
    glow->setHidden(true);
    drawFrame(1.04);
    glow->setHidden(false);
    drawFrame(1.06);
    EXPECT_EQ(layered.stillLayers(), 2u);

    // A still view changes: drawn as it is now, then into a new layer once it has settled again.
    red->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    Letterbox const box = Letterbox::fit({ 120, 160 }, width, height);
    ui::Point const inRed = box.toWidget({ 14, 14 });
    for (double seconds : { 1.08, 1.1, 2.5 }) {
        auto ours = drawFrame(seconds);
        EXPECT_EQ(ours->pixelAt(int(inRed.x), int(inRed.y)), 0xff00ff00u) << seconds << " s";
    }
    EXPECT_GE(layered.stillLayers(), 2u);

    // On a screen with two device pixels per unit the layers lie on the device's pixels too.
    std::size_t const layersAtOne = layered.stillLayers();
    scale = 2;
    drawFrame(2.6);
    drawFrame(2.62);
    EXPECT_EQ(layered.stillLayers(), layersAtOne + 2); // two new ones, those at one kept a while
}

TEST(FrameNodes, StillLayersHoldAtMostAFewScreensAndTheRestDrawsViewByView)
{
    // Five runs of still views, each a screen-wide picture and a square, with a glow fading between
    // them: a screen each, a screen more than the layers may hold.
    auto root = ui::View::make({ 0, 0, 120, 160 });
    root->setBackgroundColor(ui::Color::whiteColor());
    std::vector<std::shared_ptr<ui::View>> glows;
    std::uint32_t const colours[] = { 0xffcc2200, 0xff22cc00, 0xff0022cc, 0xffcccc00, 0xff00cccc };
    for (int run = 0; run < 5; ++run) {
        if (run > 0) {
            auto glow = ui::ImageView::make(ui::Image::filled(10, 10, 0xffffffff));
            glow->setFrame({ 5.0 + 20 * run, 60, 15, 15 });
            root->addSubview(glow);
            glows.push_back(glow);
        }
        auto picture = ui::ImageView::make(ui::Image::filled(12, 16, colours[run]));
        picture->setFrame({ 0, 0, 120, 160 });
        picture->setAlpha(0.6);
        root->addSubview(picture);
        auto square = ui::View::make({ 5.0 + 20 * run, 100, 15, 15 });
        square->setBackgroundColor(ui::Color::rgba(0, 0, 0));
        root->addSubview(square);
    }

    int const width = 100, height = 131;
    FrameNodes layered(FrameNodes::Pictures::CairoSurfaces);
    FrameNodes everyView(FrameNodes::Pictures::CairoSurfaces);
    everyView.setStillLayers(false);
    Letterbox const box = Letterbox::fit({ 120, 160 }, width, height);
    double const screenPixels = double(FrameNodes::stillLayerScreenPixels(120 * box.scale, 160 * box.scale));
    int frame = 0;
    auto drawFrame = [&](double seconds) {
        for (auto const& glow : glows)
            glow->setAlpha(0.2 + 0.1 * (frame % 5));
        ++frame;
        auto tree = ui::RenderTree::build(*root, core::TimePoint {} + std::chrono::duration_cast<core::Duration>(std::chrono::duration<double>(seconds)));
        auto ours = drawWidget(layered, *tree, width, height);
        auto expected = drawWidget(everyView, *tree, width, height);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += !near(ours->pixelAt(x, y), expected->pixelAt(x, y), 1);
        EXPECT_EQ(differing, 0) << seconds << " s";
        EXPECT_LE(double(layered.stillLayerPixels()), FrameNodes::stillLayerScreens() * screenPixels) << seconds << " s";
    };

    drawFrame(0);
    drawFrame(1);
    drawFrame(1.02);
    EXPECT_EQ(layered.stillLayers(), 4u); // the fifth run is drawn view by view

    // Another run of glows: each still run is a new layer, and those no longer drawn make room.
    for (auto const& glow : glows)
        glow->setFrame(glow->frame().offsetBy(0, 10));
    for (double seconds : { 1.04, 2.0, 2.02, 2.04 })
        drawFrame(seconds);
    EXPECT_EQ(layered.stillLayers(), 4u);
}

namespace {

// The bounds of every cairo node in `node`'s tree, in the coordinates of `node`.
void cairoNodeBounds(GskRenderNode* node, std::vector<graphene_rect_t>& found)
{
    switch (gsk_render_node_get_node_type(node)) {
    case GSK_CAIRO_NODE: {
        graphene_rect_t bounds;
        gsk_render_node_get_bounds(node, &bounds);
        found.push_back(bounds);
        return;
    }
    case GSK_CONTAINER_NODE:
        for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i)
            cairoNodeBounds(gsk_container_node_get_child(node, i), found);
        return;
    case GSK_TRANSFORM_NODE: {
        std::vector<graphene_rect_t> inner;
        cairoNodeBounds(gsk_transform_node_get_child(node), inner);
        for (auto const& rect : inner) {
            graphene_rect_t placed;
            gsk_transform_transform_bounds(gsk_transform_node_get_transform(node), &rect, &placed);
            found.push_back(placed);
        }
        return;
    }
    case GSK_CLIP_NODE:
        cairoNodeBounds(gsk_clip_node_get_child(node), found);
        return;
    case GSK_OPACITY_NODE:
        cairoNodeBounds(gsk_opacity_node_get_child(node), found);
        return;
    default:
        return;
    }
}

} // namespace

TEST(FrameNodes, AStillLayerDrawsOnlyTheRowsItsViewsDrewInto)
{
    // Still views at the top and the bottom of the screen, nothing between them: a turned square,
    // and a clipping view whose child pokes out of it far up and down.
    auto root = ui::View::make({ 0, 0, 120, 160 });
    auto top = ui::View::make({ 10, 5, 100, 15 });
    top->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    root->addSubview(top);
    auto clip = ui::View::make({ 20, 120, 60, 30 });
    clip->setClipsToBounds(true);
    auto poking = ui::View::make({ 10, -100, 20, 200 });
    poking->setBackgroundColor(ui::Color::rgba(0, 0, 1));
    clip->addSubview(poking);
    root->addSubview(clip);
    auto turned = ui::View::make({ 90, 125, 14, 14 });
    turned->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    turned->setTransform(ui::AffineTransform::makeRotation(std::numbers::pi / 4));
    root->addSubview(turned);

    int const width = 120, height = 160; // a point a pixel
    FrameNodes layered(FrameNodes::Pictures::CairoSurfaces);
    FrameNodes everyView(FrameNodes::Pictures::CairoSurfaces);
    everyView.setStillLayers(false);
    for (double seconds : { 0.0, 1.0, 1.02 }) {
        auto tree = ui::RenderTree::build(*root, core::TimePoint {} + std::chrono::duration_cast<core::Duration>(std::chrono::duration<double>(seconds)));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        layered.append(snapshot, *tree, width, height);
        GskRenderNode* frame = gtk_snapshot_free_to_node(snapshot);
        std::vector<graphene_rect_t> drawn;
        cairoNodeBounds(frame, drawn);
        gsk_render_node_unref(frame);
        if (seconds < 1) {
            EXPECT_TRUE(drawn.empty()); // nothing still yet
            continue;
        }
        EXPECT_EQ(layered.stillLayers(), 1u);
        ASSERT_FALSE(drawn.empty()) << seconds << " s";
        // The layer's pixels are read where its views drew, never in the empty rows between them
        // (the turned square reaches up to about 122, the clipped child down to 150).
        for (auto const& rect : drawn) {
            bool const above = rect.origin.y + rect.size.height <= 21, below = rect.origin.y >= 118 && rect.origin.y + rect.size.height <= 151;
            EXPECT_TRUE(above || below) << rect.origin.y << " + " << rect.size.height << " at " << seconds << " s";
        }
        auto ours = drawWidget(layered, *tree, width, height);
        auto expected = drawWidget(everyView, *tree, width, height);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += ours->pixelAt(x, y) != expected->pixelAt(x, y);
        EXPECT_EQ(differing, 0) << seconds << " s";
    }
}

TEST(FrameNodes, DrawsTheViewsFromANodeOnOverWhatIsBelow)
{
    auto root = sampleScene();
    auto tree = ui::RenderTree::build(*root, {});
    auto const& nodes = tree->nodes();
    // From the fitted picture on: the picture, the pattern and the label; nothing of the squares.
    std::size_t const picture = std::size_t(std::find_if(nodes.begin(), nodes.end(), [](ui::RenderNode const& n) { return n.image != nullptr; }) - nodes.begin());
    int const width = 120, height = 160;
    for (auto pictures : { FrameNodes::Pictures::Textures, FrameNodes::Pictures::CairoSurfaces }) {
        FrameNodes frames(pictures);
        GtkSnapshot* snapshot = gtk_snapshot_new();
        frames.appendFrom(snapshot, *tree, picture, width, height);
        auto upper = drawNodes(snapshot, width, height);
        EXPECT_EQ(upper->pixelAt(25, 25), 0u); // the red square, under
        EXPECT_EQ(upper->pixelAt(5, 5), 0u); // the white root, under
        EXPECT_EQ(upper->pixelAt(80, 65), 0xff00ffffu); // the cyan picture
    }
}

TEST(FrameNodes, TheScreenIsOneNodeBesideTheBars)
{
    // Still views under and over a fading glow: runs of layers and views beside each other. Were they
    // children of the widget's own node, a frame that changes many of them would have GSK redraw the
    // whole widget, its bars too (a window of 2560 x 1600 pixels for a screen of 1200 x 1600).
    auto root = sampleScene();
    auto glow = ui::ImageView::make(ui::Image::filled(10, 10, 0xffffffff));
    glow->setFrame({ 60, 100, 20, 20 });
    root->addSubview(glow);
    auto over = ui::View::make({ 90, 120, 20, 20 });
    over->setBackgroundColor(ui::Color::rgba(0, 1, 0));
    root->addSubview(over);
    int const width = 250, height = 120; // bars left and right, the screen's edges between pixels
    FrameNodes frames(FrameNodes::Pictures::CairoSurfaces);
    GskRenderNode* frame = nullptr;
    for (double seconds : { 0.0, 1.0, 1.02 }) {
        glow->setAlpha(seconds == 1.02 ? 0.4 : 0.6);
        auto tree = ui::RenderTree::build(*root, core::TimePoint {} + std::chrono::duration_cast<core::Duration>(std::chrono::duration<double>(seconds)));
        GtkSnapshot* snapshot = gtk_snapshot_new();
        frames.append(snapshot, *tree, width, height);
        if (frame)
            gsk_render_node_unref(frame);
        frame = gtk_snapshot_free_to_node(snapshot);
    }
    ASSERT_GE(frames.stillLayers(), 2u);
    ASSERT_EQ(gsk_render_node_get_node_type(frame), GSK_CONTAINER_NODE);
    ASSERT_EQ(gsk_container_node_get_n_children(frame), 2u) << "the bars' black and the screen";
    graphene_rect_t bounds;
    gsk_render_node_get_bounds(gsk_container_node_get_child(frame, 1), &bounds);
    ui::Rect const screen = Letterbox::fit({ 120, 160 }, width, height).screenRectInWidget();
    EXPECT_GE(bounds.origin.x, std::floor(screen.minX()));
    EXPECT_LE(bounds.origin.x + bounds.size.width, std::ceil(screen.maxX()));
    gsk_render_node_unref(frame);
}

TEST(FrameNodes, AResizedWindowKeepsItsPicturesUntilItsSizeHasSettled)
{
    auto root = ui::View::make({ 0, 0, 120, 160 });
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 24);
    cairo_t* cr = cairo_create(pixels);
    cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xcc / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto image = ui::Image::adoptSurface(pixels, 2); // 20 x 12 points
    auto photo = ui::ImageView::make(image);
    photo->setFrame({ 40, 40, 40, 24 });
    root->addSubview(photo);
    auto tree = ui::RenderTree::build(*root, {});

    FrameNodes frames(FrameNodes::Pictures::CairoSurfaces);
    drawWidget(frames, *tree, 100, 120); // 0.75 pixels per point
    EXPECT_EQ(frames.textures().textureSize(image), std::make_pair(15, 9));
    // One new size (a maximised window): made again at once.
    drawWidget(frames, *tree, 131, 141); // 0.88125
    EXPECT_FALSE(frames.resizing());
    EXPECT_EQ(frames.textures().textureSize(image), std::make_pair(18, 11));
    // Another soon after, a step of a drag: the picture made for the former size, drawn where it belongs.
    auto drawn = drawWidget(frames, *tree, 120, 130); // 0.8125
    EXPECT_TRUE(frames.resizing());
    EXPECT_EQ(frames.textures().textureSize(image), std::make_pair(18, 11));
    ui::Point const middle = Letterbox::fit(tree->size(), 120, 130).toWidget({ 60, 52 });
    EXPECT_EQ(drawn->pixelAt(int(middle.x), int(middle.y)), 0xff3366ccu);
    // Once the size has been kept a while: made again at it.
    usleep(useconds_t(std::chrono::microseconds(FrameNodes::resizeSettleTime()).count() + 20000));
    drawWidget(frames, *tree, 120, 130);
    EXPECT_FALSE(frames.resizing());
    EXPECT_EQ(frames.textures().textureSize(image), std::make_pair(17, 10));
}
