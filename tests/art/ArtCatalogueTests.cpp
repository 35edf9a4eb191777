// The generated pictures of the table items against what the app does with them: every picture the
// catalogue names is in <build>/resources at both scales and at the size the scene's geometry needs
// (fronts the size of their cup, highlights a fixed margin wider, pots one size in every mode so
// that the spout stays at the pour point, bubbles with their tail and content where the bubble
// places them), the pour circles lie on the cups' openings, and cups, spills, steam and puff stay
// inside their pictures.
// The disabled test ArtContactSheet.DISABLED_Write lays every picture out on one sheet,
// <build>/art-contact-sheet.png, and lays place mats as the scene does, <build>/art-scenes.png:
//   tests/art_tests --gtest_also_run_disabled_tests --gtest_filter='ArtContactSheet.*'

#include "catalogue/GameAssetManager.h"
#include "table/Cup.h"
#include "core/Bundle.h"
#include "ui/Image.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using ImagePtr = std::shared_ptr<ui::Image const>;

// Every picture list of the table items, with the number of designs (or frames) the app uses.
struct PictureList {
    char const* keyPath;
    std::size_t count;
};
std::vector<PictureList> const pictureLists{
    {"plates.menu", 9}, {"plates.table", 9}, {"plates.lifted", 9},
    {"cups.menu", 4}, {"cups.table", 4}, {"cups.lifted", 4}, {"cups.fronts", 4}, {"cups.highlights", 4},
    {"cups.liquidTea", 4}, {"cups.liquidLemonade", 4}, {"cups.tippedOver", 4}, {"cups.spill", 4},
    {"cookies.menu", 9}, {"cookies.table", 9}, {"cookies.lifted", 9}, {"cookies.mini", 9}, {"cookies.hints", 9},
    {"cookies.highlights", 9}, {"cookies.animation", 54},
    {"pots.table", 2}, {"pots.lifted", 2}, {"pots.pouring", 2},
};

// Pictures the app shows by their own name.
std::vector<std::string> const namedPictures{
    "markering_tallrik.png", "markering_kopp.png", "markering_donut.png", "markering_blommig_kopp.png",
    "kopp_kaffespill.png", "kopp_innehall.png", "kopp_framsida.png",
    "bottomleft.png", "bottomright.png", "topright.png",
    "tekanna_mini.png", "saftkanna_mini.png", "servetthallare_mini.png",
    "tablett.png", "bricka.png",
    "servett_ren.png", "servett_smutsig.png", "servett_te.png", "servett_saft.png", "servetthallare.png",
    "radio.png", "light1.png", "light1lit.png", "light2.png", "light2lit.png",
    "ljusstake0.png", "ljusstake1.png", "animation_ljus_vitt0000.png", "animation_ljus_vitt0001.png",
    "animation_ljus_vitt0002.png", "animation_ljus_vitt0003.png", "animation_ljus_vitt0004.png",
};

class GeneratedArt : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        auto bundle = core::Bundle::main();
        ASSERT_NE(bundle, nullptr) << "no resources folder above the test program; build the target `resources`";
        s_folder = bundle->resourcePath();
        auto file = bundle->pathForResource("GameAssets", "plist");
        ASSERT_TRUE(file) << "GameAssets.plist was not generated into " << s_folder;
        s_assets = std::make_unique<GameAssetManager>(*file);
    }
    static void TearDownTestSuite()
    {
        s_assets.reset();
        s_pictures.clear();
    }

    static GameAssetManager const& assets() { return *s_assets; }

    // The @1x picture of that name, loaded once; null when it is missing.
    static ImagePtr picture(std::string const& name)
    {
        auto found = s_pictures.find(name);
        if (found == s_pictures.end())
            found = s_pictures.emplace(name, ui::Image::fromFile(s_folder / name, 1)).first;
        return found->second;
    }
    static ImagePtr picture(std::string const& keyPath, std::size_t index)
    {
        auto name = assets().pictureName(keyPath, std::int64_t(index));
        return name ? picture(*name) : nullptr;
    }
    static ImagePtr doubled(std::string const& name)
    {
        return ui::Image::fromFile(s_folder / (name.substr(0, name.size() - 4) + "@2x.png"), 2);
    }

    // The alpha (0..255) of the pixel at a point of the @1x picture.
    static int alphaAt(ImagePtr const& image, double x, double y) { return int(image->pixelAt(int(x), int(y)) >> 24); }
    // Whether some pixel within `radius` points of (x, y) is at least half opaque.
    static bool opaqueNear(ImagePtr const& image, double x, double y, int radius)
    {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (alphaAt(image, x + dx, y + dy) >= 128)
                    return true;
            }
        }
        return false;
    }

    static inline std::filesystem::path s_folder;
    static inline std::unique_ptr<GameAssetManager> s_assets;
    static inline std::map<std::string, ImagePtr> s_pictures;
};

void expectSize(ImagePtr const& image, double width, double height, std::string const& what)
{
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(image->size().width, width) << what;
    EXPECT_EQ(image->size().height, height) << what;
}

TEST_F(GeneratedArt, EveryListedPictureIsThereAtBothScalesAndEachListHasItsDesigns)
{
    std::vector<std::string> names;
    for (auto const& list : pictureLists) {
        auto listed = assets().pictureNames(list.keyPath);
        EXPECT_EQ(listed.size(), list.count) << list.keyPath;
        names.insert(names.end(), listed.begin(), listed.end());
    }
    names.insert(names.end(), namedPictures.begin(), namedPictures.end());
    for (auto const& name : names) {
        auto single = picture(name);
        auto twice = doubled(name);
        ASSERT_NE(single, nullptr) << name << " is missing";
        ASSERT_NE(twice, nullptr) << name << " has no @2x picture";
        EXPECT_EQ(twice->pixelWidth(), 2 * single->pixelWidth()) << name;
        EXPECT_EQ(twice->pixelHeight(), 2 * single->pixelHeight()) << name;
        EXPECT_GT(single->pixelWidth(), 0) << name;
    }
}

TEST_F(GeneratedArt, EachModeOfAnItemTypeHasOneSizeForEveryDesign)
{
    // Items are placed by their centre and take their picture's size, so the designs of one mode
    // must agree: a plate changing design in the tray would otherwise jump out of its stack.
    for (auto const& list : pictureLists) {
        // The drink's surface is sized to each cup's opening, so it is the one per-design size.
        if (std::string_view(list.keyPath).starts_with("cups.liquid"))
            continue;
        auto first = picture(list.keyPath, 0);
        ASSERT_NE(first, nullptr) << list.keyPath;
        for (std::size_t i = 1; i < list.count; ++i)
            expectSize(picture(list.keyPath, i), first->size().width, first->size().height, std::string(list.keyPath) + " " + std::to_string(i));
    }
    // The place mat's outlines are the size of the pieces they stand for.
    auto plate = picture("plates.table", 0), cup = picture("cups.table", 0), cookie = picture("cookies.table", 0);
    expectSize(picture("markering_tallrik.png"), plate->size().width, plate->size().height, "plate outline");
    expectSize(picture("markering_kopp.png"), cup->size().width, cup->size().height, "cup outline");
    expectSize(picture("markering_donut.png"), cookie->size().width, cookie->size().height, "cookie outline");
}

TEST_F(GeneratedArt, LayersOfACupAndACookieFitTheFramesTheItemGivesThem)
{
    for (std::size_t design = 0; design < 4; ++design) {
        auto cup = picture("cups.table", design);
        ASSERT_NE(cup, nullptr);
        auto what = "cup " + std::to_string(design);
        // The front is stretched over the cup's bounds; the highlight sits at (-29, -29).
        expectSize(picture("cups.fronts", design), cup->size().width, cup->size().height, what + " front");
        expectSize(picture("cups.highlights", design), cup->size().width + 58, cup->size().height + 58, what + " highlight");
        // Both drinks of a design share one geometry.
        auto tea = picture("cups.liquidTea", design), lemonade = picture("cups.liquidLemonade", design);
        ASSERT_TRUE(tea && lemonade) << what;
        EXPECT_EQ(tea->size().width, lemonade->size().width) << what;
        EXPECT_EQ(tea->size().height, lemonade->size().height) << what;
    }
    for (std::size_t design = 0; design < 9; ++design) {
        auto cookie = picture("cookies.table", design);
        ASSERT_NE(cookie, nullptr);
        auto what = "cookie " + std::to_string(design);
        expectSize(picture("cookies.highlights", design), cookie->size().width + 56, cookie->size().height + 56, what + " highlight");
        expectSize(picture("cookies.hints", design), cookie->size().width, cookie->size().height, what + " hint");
        // The eating frames replace the table picture on the mat, about the same centre.
        for (std::size_t frame = 0; frame < 6; ++frame)
            expectSize(picture("cookies.animation", design * 6 + frame), cookie->size().width, cookie->size().height, what + " frame " + std::to_string(frame));
    }
}

TEST_F(GeneratedArt, EatingFramesLoseCookieBiteByBite)
{
    // Each bite takes something away; the crumbs are the least of all.
    for (std::size_t design = 0; design < 9; ++design) {
        long previous = -1;
        for (std::size_t frame = 0; frame < 6; ++frame) {
            auto image = picture("cookies.animation", design * 6 + frame);
            ASSERT_NE(image, nullptr);
            long covered = 0;
            for (int y = 0; y < image->pixelHeight(); ++y) {
                for (int x = 0; x < image->pixelWidth(); ++x)
                    covered += alphaAt(image, x, y) > 200;
            }
            if (previous >= 0) {
                EXPECT_LT(covered, previous) << "cookie " << design << " frame " << frame;
            }
            previous = covered;
        }
    }
}

TEST_F(GeneratedArt, PourCirclesLieOnTheOpeningOfEachCup)
{
    for (std::size_t design = 0; design < 4; ++design) {
        auto circle = assets().pourCircleForCup(std::int64_t(design));
        auto cup = picture("cups.table", design), front = picture("cups.fronts", design);
        ASSERT_TRUE(cup && front);
        auto what = "cup " + std::to_string(design);
        EXPECT_GE(circle.radius, 30) << what << ": a pour circle too small to hit";
        EXPECT_LE(circle.radius, 60) << what << ": a pour circle that reaches the neighbouring pieces";
        ASSERT_TRUE(circle.x > 0 && circle.x < cup->size().width && circle.y > 0 && circle.y < cup->size().height) << what;
        // The drink shows through the front exactly at the opening: the front is open at the
        // centre and closed below the rim.
        EXPECT_EQ(alphaAt(front, circle.x, circle.y), 0) << what;
        EXPECT_EQ(alphaAt(cup, circle.x, circle.y), 255) << what;
        EXPECT_TRUE(opaqueNear(front, circle.x, circle.y + 36, 2)) << what;
    }
    EXPECT_EQ(assets().pourCircleForCup(4), QMCircle{}) << "only four cup designs";
}

TEST_F(GeneratedArt, CupsAndTheirSteamAndPuffStayInsideTheirPictures)
{
    // A cup, a spill or a cloud reaching the picture's edge would show a straight cut on screen.
    std::vector<std::string> names;
    for (auto const* list : {"cups.menu", "cups.table", "cups.lifted", "cups.fronts", "cups.tippedOver", "cups.spill"}) {
        auto listed = assets().pictureNames(list);
        names.insert(names.end(), listed.begin(), listed.end());
    }
    auto const steam = Cup::steamFrameNames(), puff = Cup::puffFrameNames();
    names.insert(names.end(), steam.begin(), steam.end());
    names.insert(names.end(), puff.begin(), puff.end());
    for (auto const& name : names) {
        auto image = picture(name);
        ASSERT_NE(image, nullptr) << name << " is missing";
        int const w = image->pixelWidth(), h = image->pixelHeight();
        int strongest = 0;
        for (int x = 0; x < w; ++x)
            strongest = std::max({strongest, alphaAt(image, x, 0), alphaAt(image, x, h - 1)});
        for (int y = 0; y < h; ++y)
            strongest = std::max({strongest, alphaAt(image, 0, y), alphaAt(image, w - 1, y)});
        EXPECT_LT(strongest, 32) << name << " is cut at its edge (alpha " << strongest << ")";
    }
    // Frame 0 is the still picture every cup shows when nothing plays: it must show nothing. All
    // frames of an animation share one size, since the view keeps the first frame's frame.
    for (auto const* frames : {&steam, &puff}) {
        auto first = picture(frames->front());
        ASSERT_NE(first, nullptr);
        for (int y = 0; y < first->pixelHeight(); ++y) {
            for (int x = 0; x < first->pixelWidth(); ++x)
                ASSERT_EQ(alphaAt(first, x, y), 0) << frames->front() << " at " << x << ", " << y;
        }
        for (auto const& name : *frames)
            expectSize(picture(name), first->size().width, first->size().height, name);
    }
}

TEST_F(GeneratedArt, PotsKeepOneSizeInEveryModeAndHaveTheirSpoutAtThePourPoint)
{
    struct Pot {
        std::size_t design;
        double spoutX, spoutY;
    };
    for (auto pot : {Pot{0, 25, 54}, Pot{1, 25, 52}}) {
        auto table = picture("pots.table", pot.design);
        ASSERT_NE(table, nullptr);
        for (auto const* mode : {"pots.lifted", "pots.pouring"})
            expectSize(picture(mode, pot.design), table->size().width, table->size().height, std::string(mode) + " " + std::to_string(pot.design));
        for (auto const* mode : {"pots.table", "pots.lifted", "pots.pouring"})
            EXPECT_TRUE(opaqueNear(picture(mode, pot.design), pot.spoutX, pot.spoutY, 4)) << mode << " " << pot.design << ": no spout at the pour point";
    }
}

TEST_F(GeneratedArt, SpeechBubblesHaveTheirTailAtTheAnchorAndRoomForTheirContent)
{
    struct Bubble {
        char const* name;
        double tailX, tailY, contentX, contentY;
    };
    std::vector<ImagePtr> contents{picture("tekanna_mini.png"), picture("saftkanna_mini.png"), picture("servetthallare_mini.png")};
    for (std::size_t design = 0; design < 9; ++design)
        contents.push_back(picture("cookies.mini", design));
    for (auto bubble : {Bubble{"bottomleft.png", 3, 117, 102, 67}, Bubble{"bottomright.png", 173, 117, 76, 66}, Bubble{"topright.png", 173, 20, 71, 71}}) {
        auto image = picture(bubble.name);
        ASSERT_NE(image, nullptr) << bubble.name;
        EXPECT_TRUE(opaqueNear(image, bubble.tailX, bubble.tailY, 3)) << bubble.name << ": the tail does not reach the anchor";
        // The content sits on the bubble's white: every corner of the largest content is inside.
        for (auto const& content : contents) {
            ASSERT_NE(content, nullptr);
            double halfWidth = content->size().width / 2 - 6, halfHeight = content->size().height / 2 - 6;
            for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}})
                EXPECT_EQ(alphaAt(image, bubble.contentX + dx * halfWidth, bubble.contentY + dy * halfHeight), 255) << bubble.name;
        }
    }
}

TEST_F(GeneratedArt, TheBowlsFrontWallAndSudsHideAWashedPlateOnItsWayBelowTheBowl)
{
    // The scene keeps the bowl's bottom edge 20 points above the screen's bottom edge, and a washed
    // piece sinks from where it touched the bowl to 80 points below the middle of that edge (both
    // in screen points, so further in the phone's smaller drawing). The biggest piece is a plate on
    // the table; it may touch the bowl in its middle or low at either side. The front wall's
    // picture hangs out at the sides and below the bowl's others, centred across them.
    constexpr double kScreenGap = 20, kSinkBelow = 80;
    auto const rim = picture("diskbalja_kant.png");
    auto const bottom = picture("diskbalja_botten.png");
    auto const plate = picture("plates.table", 0);
    ASSERT_TRUE(rim && bottom && plate);
    double const width = bottom->size().width, height = bottom->size().height, radius = plate->size().width / 2;
    double const side = (rim->size().width - width) / 2;
    // Whether the wall or its suds cover the point (in the bowl's points).
    auto covered = [&](double x, double y) {
        double const rx = x + side;
        return y >= 0 && y < rim->size().height && rx >= 0 && rx < rim->size().width && alphaAt(rim, rx, y) >= 250;
    };
    // Below the rim's near edge (at most 60% down the bowl) a piece in the bowl is hidden; above it
    // it is seen in the water.
    double const wallTop = height * 0.6;
    struct Way {
        ui::Point from;
        double hiddenBelow;
    };
    for (double const factor : { 1.0, 375.0 / 768 }) {
        double const screenBottom = height + kScreenGap / factor;
        ui::Point const to { width / 2, height + kSinkBelow / factor };
        for (auto const& way : { Way { { width / 2, height / 2 }, wallTop }, Way { { -radius, height * 0.75 }, height },
                 Way { { width + radius, height * 0.75 }, height } }) {
            int uncovered = 0;
            for (int step = 0; step <= 50; ++step) {
                auto const centre = way.from + (to - way.from) * (step / 50.0);
                for (double y = std::max(way.hiddenBelow, centre.y - radius); y < std::min(screenBottom, centre.y + radius); y += 2)
                    for (double x = centre.x - radius; x <= centre.x + radius; x += 2)
                        if (std::hypot(x - centre.x, y - centre.y) < radius - 3 && !covered(x, y))
                            ++uncovered;
            }
            EXPECT_EQ(uncovered, 0) << "points of a plate sinking from " << way.from.x << ", " << way.from.y << " seen at the screen factor " << factor;
        }
    }
}

TEST_F(GeneratedArt, PlaceMatAndTrayFitTheScene)
{
    // The mats are 380 points square (a plate at (140, 180) and a cup at (250, 60) on them); the
    // tray runs the width of the 768-point canvas and holds the cup stacks 80 points tall.
    expectSize(picture("tablett.png"), 380, 380, "place mat");
    auto tray = picture("bricka.png");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->size().width, 768);
    EXPECT_GE(tray->size().height, 80 + picture("cups.menu", 0)->size().height);
    // Plates in the tray stand about 207 points apart, cups about 150.
    EXPECT_LT(picture("plates.menu", 0)->size().width, 207);
    EXPECT_LT(picture("cups.menu", 0)->size().width, 150);
}

TEST_F(GeneratedArt, StatisticsTagsAreShortDistinctDesignNames)
{
    std::regex const shape("[a-z]+(_[a-z]+)+");
    std::set<std::string> seen;
    for (auto [type, count] : {std::pair{2, 9}, std::pair{3, 4}, std::pair{4, 9}, std::pair{5, 2}}) {
        for (int design = 0; design < count; ++design) {
            auto tag = assets().statisticsTagForType(type, design);
            ASSERT_TRUE(tag) << "type " << type << " design " << design;
            EXPECT_TRUE(std::regex_match(*tag, shape)) << *tag;
            EXPECT_LE(tag->size(), 24u) << *tag;
            EXPECT_TRUE(seen.insert(*tag).second) << *tag << " twice";
        }
        EXPECT_FALSE(assets().statisticsTagForType(type, count));
    }
}

// Not a check: lays every picture of the table items on one sheet to look at.
TEST_F(GeneratedArt, DISABLED_WriteContactSheet)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    for (auto const& list : pictureLists)
        rows.emplace_back(list.keyPath, assets().pictureNames(list.keyPath));
    rows.emplace_back("by name", namedPictures);
    for (auto const* list : {"tableCloths.menu", "tableCloths.lifted"})
        rows.emplace_back(list, assets().pictureNames(list));

    double const sheetWidth = 2000, gap = 8, labelHeight = 18;
    // First pass finds the height, second draws.
    auto layout = [&](cairo_t* cr) {
        double y = gap;
        for (auto const& [list, names] : rows) {
            // A thin rule starts each list (cairo's text would pull in fontconfig, whose caches
            // the leak checker reports).
            if (cr) {
                cairo_set_source_rgb(cr, 0.55, 0.45, 0.35);
                cairo_rectangle(cr, gap, y + labelHeight / 2, sheetWidth - 2 * gap, 1);
                cairo_fill(cr);
            }
            y += labelHeight;
            double x = gap, rowHeight = 0;
            for (auto const& name : names) {
                auto image = picture(name);
                if (!image)
                    continue;
                double scale = image->size().width > 800 ? 0.5 : 1;
                double w = image->size().width * scale, h = image->size().height * scale;
                if (x + w > sheetWidth - gap) {
                    x = gap;
                    y += rowHeight + gap;
                    rowHeight = 0;
                }
                if (cr) {
                    cairo_save(cr);
                    cairo_translate(cr, x, y);
                    cairo_scale(cr, scale, scale);
                    cairo_set_source_surface(cr, image->cairoSurface(), 0, 0);
                    cairo_paint(cr);
                    cairo_restore(cr);
                }
                x += w + gap;
                rowHeight = std::max(rowHeight, h);
            }
            y += rowHeight + 2 * gap;
        }
        return y;
    };
    // Below the lists: a place mat laid as the scene lays it, once per cup design, with the drink at
    // three levels by the cup's level geometry, and a spilled cup, to see the layers work together.
    double const matSize = 380;
    auto put = [](cairo_t* cr, ImagePtr const& image, double cx, double cy, double sx = 1, double sy = 1, double alpha = 1) {
        if (!image)
            return;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, image->cairoSurface(), -image->size().width / 2, -image->size().height / 2);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    };
    auto drawScenes = [&](cairo_t* cr, double top) {
        for (std::size_t design = 0; design < 4; ++design) {
            double left = gap + design * (matSize + gap);
            put(cr, picture("tablett.png"), left + matSize / 2, top + matSize / 2);
            put(cr, picture("plates.table", design * 2), left + 140, top + 180);
            put(cr, picture("cookies.animation", design * 12 + design), left + 140, top + 180);
            double level = design == 3 ? 0.1 : 1 - design * 0.3;
            auto cup = picture("cups.table", design);
            double cx = left + 250, cy = top + 60;
            put(cr, cup, cx, cy);
            struct Geometry {
                double s, sx, sy, dx, dy;
            };
            double s0 = 0.7 + 0.3 * level, s1 = 0.8 + 0.2 * level, s3 = 0.75 + 0.25 * level;
            Geometry const g[] = {{s0, 0.85 * s0, 0.85 * s0, 0, 50 * (1 - s0)}, {s1, s1, s1, 3, 50 * (1 - s1) + 5},
                {s0, s0, s0, 4 - 4 * level, 50 * (1 - s0) + 3}, {s3, 1.05 * s3, s3, 1, 50 * (1 - s3) + 3}};
            put(cr, picture(design % 2 ? "cups.liquidLemonade" : "cups.liquidTea", design), cx + g[design].dx, cy + g[design].dy,
                g[design].sx, g[design].sy, level < 0.2 ? level / 0.2 : 1);
            put(cr, picture("cups.fronts", design), cx, cy);
            put(cr, picture("bottomright.png"), cx - 5 - 173 + 89, cy - 30 - 117 + 62);
            put(cr, picture(design % 2 ? "saftkanna_mini.png" : "tekanna_mini.png"), cx - 5 - 173 + 76, cy - 30 - 117 + 66);
            // The spilled cup beside the mat's corner.
            auto tipped = picture("cups.tippedOver", design);
            double tx = left + 300, ty = top + 300 + matSize + gap;
            put(cr, picture("cups.spill", design), tx - 83, ty + 86);
            put(cr, tipped, tx, ty);
        }
    };
    double height = layout(nullptr);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(sheetWidth), int(std::ceil(height)));
    cairo_t* cr = cairo_create(sheet);
    // A table-cloth-like ground, so that white pieces and shadows show as they do in the scene.
    cairo_set_source_rgb(cr, 0.93, 0.88, 0.8);
    cairo_paint(cr);
    layout(cr);
    cairo_destroy(cr);
    auto out = s_folder.parent_path() / "art-contact-sheet.png";
    EXPECT_EQ(cairo_surface_write_to_png(sheet, out.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(sheet);

    cairo_surface_t* scenes = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(4 * (matSize + gap) + gap), int(2 * matSize + 3 * gap));
    cr = cairo_create(scenes);
    cairo_set_source_rgb(cr, 0.93, 0.88, 0.8);
    cairo_paint(cr);
    drawScenes(cr, gap);
    cairo_destroy(cr);
    auto scenesOut = s_folder.parent_path() / "art-scenes.png";
    EXPECT_EQ(cairo_surface_write_to_png(scenes, scenesOut.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(scenes);
    std::printf("contact sheet: %s and %s\n", out.c_str(), scenesOut.c_str());
}

} // namespace
