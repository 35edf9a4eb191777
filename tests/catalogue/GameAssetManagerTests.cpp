/*
 * Tests GameAssetManager, which reads a property-list catalogue from a file and answers lookups
 * into it: pour circles parsed from comma-separated texts, sound volumes found by file name, sound
 * lists and random picks, indexed tag, music and picture lists, and pictures loaded through the
 * main bundle's named cache. The parameterised fixture writes each catalogue once as XML and once
 * as binary, so every lookup is checked against both encodings. Other tests cover unreadable
 * catalogues, which must give an empty dictionary and a single System log line. They also cover
 * locale-independent number parsing, the shared instance and the catalogue the build generates.
 */
#include "catalogue/GameAssetManager.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/RandomSource.h"
#include "ui/Image.h"

#include "support/CommaLocale.h"
#include "support/NamedPipe.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using core::Value;

namespace {

// A folder of its own for each test, removed afterwards.
class TempFolder {
public:
    // Each folder name joins the process id with a counter shared by all instances, so concurrent
    // test processes and successive tests in one process get folders of their own.
    TempFolder()
    {
        static std::atomic<int> counter{0};
        m_path = fs::temp_directory_path() / ("catalogue-tests-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    fs::path const& path() const { return m_path; }

    // Writes the bytes unchanged in binary mode, replacing any earlier file of that name, and
    // returns the full path so it can go straight to a constructor or a test case.
    fs::path write(std::string const& name, std::string_view bytes) const
    {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
        return m_path / name;
    }

private:
    fs::path m_path;
};

// Builds an array value of texts in the given order; every list in the catalogues below is made
// with it.
Value strings(std::vector<std::string> const& items)
{
    Value array = Value::makeArray();
    for (auto const& item : items)
        array.append(item);
    return array;
}

// The catalogue most tests read: a little of every kind of entry.
Value fixtureCatalogue()
{
    Value root = Value::makeDictionary();
    // Each text exercises one parsing rule of pourCircleForCup; the reason for each index is given
    // with the cases of the test that reads them.
    root["cups"]["pourCircle"] = strings({"120,80,40", "120,80", " 1.5, -2.25 ,3e1", "abc,7,", "120,80,40,", "0.1,0.2,0.3"});
    root["cups"]["table"] = strings({"kopp_bla.png", "kopp_rod.png"});
    root["tableCloths"]["statistics"] = strings({"Red checks", "Flowers", "Stars"});
    Value& sfx = root["sfx"];
    sfx["leftSpot"]["eat"] = strings({"left_eat1.caf", "left_eat2.caf"});
    sfx["leftSpot"]["more"] = strings({"left_more1.caf"});
    sfx["backgroundMusic"] = strings({"song1.mp3", "steelguitar.mp3"});
    sfx["volume"]["duk_fram"]["caf"] = 0.5;
    sfx["volume"]["pourtea"]["caf"] = 0.3;
    // Stored as text rather than a number, to show that a numeric string is also accepted as a
    // volume.
    sfx["volume"]["whisper"]["caf"] = "0.25";
    // A dictionary where a number is expected, which must fall back to full volume.
    sfx["volume"]["odd"]["caf"] = Value::makeDictionary({{"a", 1}});
    sfx["placeCup"] = strings({"cup1.caf", "cup2.caf", "cup3.caf"});
    sfx["radioSwitch"] = strings({"switch.caf"});
    // An empty list: a category that exists but has nothing to pick.
    sfx["takeTissue"] = Value::makeArray();
    // "dish" is a dictionary, so as a category it names no list.
    sfx["dish"]["splash"] = strings({"splash1.caf"});
    return root;
}

enum class Format { XML, Binary };

class GameAssetManagerFixture : public testing::TestWithParam<Format> {
protected:
    // Writes the catalogue to GameAssets.plist in the encoding chosen by the test parameter and
    // builds a manager from it; the binary bytes are reinterpreted as chars only so they pass
    // through the same write helper.
    GameAssetManager load(Value const& catalogue)
    {
        if (GetParam() == Format::XML)
            return GameAssetManager(folder.write("GameAssets.plist", core::PropertyList::toXML(catalogue)));
        auto bytes = core::PropertyList::toBinary(catalogue);
        return GameAssetManager(folder.write("GameAssets.plist", std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size())));
    }

    TempFolder folder;
};

// The name generator gives each instantiation a readable suffix, so a failure reports XML or
// Binary rather than an index.
INSTANTIATE_TEST_SUITE_P(BothFormats, GameAssetManagerFixture, testing::Values(Format::XML, Format::Binary),
    [](auto const& info) { return info.param == Format::XML ? "XML" : "Binary"; });

TEST_P(GameAssetManagerFixture, PourCirclesReadThreeNumbersOrGiveTheZeroCircle)
{
    auto assets = load(fixtureCatalogue());
    struct Case {
        std::int64_t index;
        QMCircle expected;
    };
    // Case 3 traced: "abc,7," splits into "abc", "7" and an empty part; the first and last hold no
    // number and read as 0, giving {0, 7, 0}. Case 4 splits into four parts, so the whole text is
    // rejected rather than its first three numbers used.
    Case const cases[] = {
        {0, {120, 80, 40}},
        {1, {}}, // two parts
        {2, {1.5, -2.25, 30}}, // white space before a number is skipped, after it reading stops
        {3, {0, 7, 0}}, // a part without a number reads as 0
        {4, {}}, // a trailing comma makes a fourth part
        {5, {double(0.1f), double(0.2f), double(0.3f)}}, // single precision, widened
        {6, {}}, // index equal to the length
        {-1, {}}, // a negative index taken as unsigned is far outside
    };
    for (auto const& c : cases)
        EXPECT_EQ(assets.pourCircleForCup(c.index), c.expected) << "index " << c.index;
}

TEST_P(GameAssetManagerFixture, VolumesComeFromTheKeyPathOfTheFileNameOrAreFull)
{
    auto assets = load(fixtureCatalogue());
    // A file name is looked up as a key path under sfx.volume, stem then extension, so
    // "duk_fram.caf" reads sfx.volume.duk_fram.caf.
    EXPECT_EQ(assets.volumeForSoundEffect("duk_fram.caf"), 0.5);
    // The catalogue holds 0.3 as a double, yet the expected value is 0.3 rounded to float and
    // widened, so the volume passes through single precision; 0.5 and 0.25 are exact in float and
    // need no such care.
    EXPECT_EQ(assets.volumeForSoundEffect("pourtea.caf"), double(0.3f));
    EXPECT_EQ(assets.volumeForSoundEffect("whisper.caf"), 0.25);
    EXPECT_EQ(assets.volumeForSoundEffect("applause.caf"), 1.0);
    // Without an extension the key path ends at the duk_fram dictionary itself.
    EXPECT_EQ(assets.volumeForSoundEffect("duk_fram"), 1.0); // a dictionary, not a number
    EXPECT_EQ(assets.volumeForSoundEffect("odd.caf"), 1.0);
}

TEST_P(GameAssetManagerFixture, AllSoundEffectsCollectsEveryTextUnderSfxAndNoNumber)
{
    Value catalogue = Value::makeDictionary();
    catalogue["sfx"]["leftSpot"]["eat"] = strings({"eat1.caf", "eat2.caf"});
    catalogue["sfx"]["leftSpot"]["more"] = strings({"more1.caf"});
    catalogue["sfx"]["backgroundMusic"] = strings({"song1.mp3"});
    catalogue["sfx"]["volume"]["eat1"]["caf"] = 0.5;
    // A lone text directly under sfx counts as well, while the volume numbers and the picture
    // under cups do not.
    catalogue["sfx"]["single"] = "lonely.caf";
    catalogue["cups"]["table"] = strings({"not-a-sound.png"});
    auto files = load(catalogue).allSoundEffects();
    // Sorted because the test does not rely on the order in which the tree is walked.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"eat1.caf", "eat2.caf", "lonely.caf", "more1.caf", "song1.mp3"}));
}

TEST_P(GameAssetManagerFixture, RandomSoundEffectPicksTheDrawModuloTheListLength)
{
    auto assets = load(fixtureCatalogue());
    auto& random = core::RandomSource::shared();
    // Worked picks: placeCup has three files, so draw 4 gives index 4 % 3 = 1 (cup2.caf) and draw
    // 2 gives index 2 (cup3.caf); radioSwitch has one file, so 1000 % 1 = 0.
    random.script({4, 2, 1000});
    auto draws = random.drawCount();
    EXPECT_EQ(assets.randomSoundEffectForCategory("placeCup"), "cup2.caf");
    EXPECT_EQ(assets.randomSoundEffectForCategory("placeCup"), "cup3.caf");
    EXPECT_EQ(assets.randomSoundEffectForCategory("radioSwitch"), "switch.caf");
    EXPECT_EQ(random.drawCount(), draws + 3);

    // Nested categories are key paths; absent and empty ones answer nothing without drawing.
    random.script({7});
    EXPECT_EQ(assets.randomSoundEffectForCategory("leftSpot.more"), "left_more1.caf");
    EXPECT_EQ(assets.randomSoundEffectForCategory("takeTissue"), std::nullopt);
    EXPECT_EQ(assets.randomSoundEffectForCategory("rightSpot.more"), std::nullopt);
    EXPECT_EQ(assets.randomSoundEffectForCategory("dish"), std::nullopt); // a dictionary
    // Only leftSpot.more drew from the script (7 % 1 = 0); the three lookups that answered nothing
    // added no draw.
    EXPECT_EQ(random.drawCount(), draws + 4);
}

TEST_P(GameAssetManagerFixture, IndexedListsAnswerOnlyInsideTheirRange)
{
    auto assets = load(fixtureCatalogue());
    // Type 1 reads tableCloths.statistics, whose three tags sit at indices 0 to 2.
    EXPECT_EQ(assets.statisticsTagForType(1, 2), "Stars");
    EXPECT_EQ(assets.statisticsTagForType(1, 3), std::nullopt);
    // A negative index is refused in the same way as an index past the end.
    EXPECT_EQ(assets.statisticsTagForType(1, -1), std::nullopt);
    EXPECT_EQ(assets.statisticsTagForType(2, 0), std::nullopt); // no list for plates
    EXPECT_EQ(assets.backgroundMusic(1), "steelguitar.mp3");
    EXPECT_EQ(assets.backgroundMusic(2), std::nullopt);
    EXPECT_EQ(assets.backgroundMusic(-1), std::nullopt);
    // pictureName takes the list's key path directly, and pictureNames returns the whole list in
    // catalogue order.
    EXPECT_EQ(assets.pictureName("cups.table", 1), "kopp_rod.png");
    EXPECT_EQ(assets.pictureName("cups.table", 2), std::nullopt);
    EXPECT_EQ(assets.pictureName("cups.fronts", 0), std::nullopt);
    EXPECT_EQ(assets.pictureNames("cups.table"), (std::vector<std::string>{"kopp_bla.png", "kopp_rod.png"}));
}

TEST(GameAssetManager, MissingOrCorruptCatalogueAnswersNothing)
{
    TempFolder folder;
    // Four ways to fail: no file, bytes that are not a property list, a valid list whose root is
    // an array, and an XML catalogue cut after 200 bytes.
    std::vector<fs::path> files{
        folder.path() / "absent.plist",
        folder.write("garbage.plist", "this is not a property list <plist"),
        folder.write("array.plist", core::PropertyList::toXML(strings({"a", "b"}))),
        folder.write("truncated.plist", core::PropertyList::toXML(fixtureCatalogue()).substr(0, 200)),
    };
    for (auto const& file : files) {
        GameAssetManager assets(file);
        SCOPED_TRACE(file.filename().string());
        // Each failure leaves an empty dictionary rather than a null value, so every lookup below
        // finds nothing and returns its default: the zero circle, volume 1.0, empty lists, nullopt
        // or a null picture.
        EXPECT_TRUE(assets.assets().isDictionary());
        EXPECT_EQ(assets.assets().size(), 0u);
        EXPECT_EQ(assets.pourCircleForCup(0), QMCircle{});
        EXPECT_EQ(assets.volumeForSoundEffect("duk_fram.caf"), 1.0);
        EXPECT_TRUE(assets.allSoundEffects().empty());
        EXPECT_EQ(assets.randomSoundEffectForCategory("placeCup"), std::nullopt);
        EXPECT_EQ(assets.statisticsTagForType(1, 0), std::nullopt);
        EXPECT_TRUE(assets.accessoryAssetsOfType(3, 1).empty());
        EXPECT_EQ(assets.imageForTypeAndMode("cups.table", 0), nullptr);
    }
}

TEST(GameAssetManager, AnUnusableCatalogueIsOneSystemLineNamingTheFileAndTheReason)
{
    TempFolder folder;
    // 600 nested opening array elements, enough for the reader to refuse the file as nested too
    // deeply.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<array>";
    // Each case pairs a file with a phrase its log line must contain; the folder case passes the
    // test folder itself, and the NUL case gives the literal's full length of 62 so the string is
    // not cut at its embedded NUL.
    struct Case {
        fs::path file;
        char const* reason;
    } cases[] = {
        { folder.path() / "absent.plist", "no such file" },
        { folder.path(), "a folder" },
        { folder.write("garbage.plist", "this is not a property list"), "not a property list" },
        { folder.write("cut.plist", "<plist><dict"), "an unterminated element" },
        { folder.write("array.plist", core::PropertyList::toXML(strings({"a", "b"}))), "not a dictionary" },
        { folder.write("deep.plist", "<plist>" + deep), "nested deeper than" },
        { folder.write("nul.plist", std::string("<plist><dict><key>sfx</key><string>a\0b</string></dict></plist>", 62)), "NUL" },
    };
    // Keeps System lines off standard error while the sink collects them; the setting is restored
    // after the loop.
    core::Log::setSystemToStandardError(false);
    for (auto const& c : cases) {
        std::vector<std::string> lines;
        {
            // The sink is registered only around the construction, so only the lines produced by
            // loading this one file are counted.
            auto handle = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
                if (level == core::LogLevel::System)
                    lines.push_back(line);
            });
            GameAssetManager assets(c.file);
            EXPECT_EQ(assets.assets().size(), 0u);
        }
        // Exactly one line per file, and it must name both the path and the reason.
        ASSERT_EQ(lines.size(), 1u) << c.file;
        EXPECT_NE(lines[0].find(c.file.string()), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
    core::Log::setSystemToStandardError(true);
}

TEST(GameAssetManager, ANamedPipeInPlaceOfTheCatalogueIsOneSystemLineWithoutWaiting)
{
    TempFolder folder;
    auto pipe = folder.path() / "GameAssets.plist";
    std::vector<std::string> lines;
    core::Log::setSystemToStandardError(false);
    {
        auto handle = core::Log::addSink([&](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                lines.push_back(line);
        });
        // The helper puts a named pipe at that path; construction has to return without blocking
        // on the pipe and still leave an empty catalogue.
        EXPECT_TRUE(testsupport::returnsOnNamedPipe(pipe, [&] { EXPECT_EQ(GameAssetManager(pipe).assets().size(), 0u); }));
    }
    core::Log::setSystemToStandardError(true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(pipe.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("not a regular file"), std::string::npos) << lines[0];
}

TEST(GameAssetManager, PourCirclesReadPointsAsDecimalPointsUnderEveryLocale)
{
    TempFolder folder;
    // Puts a locale with a comma as decimal separator in force for the rest of the test.
    testsupport::CommaLocale commaLocale;
    ASSERT_TRUE(commaLocale.isActive()) << "localedef cannot make a test locale here (scripts/packages.txt: locales)";
    // The locale is in force: the C library now stops at the point.
    EXPECT_EQ(std::strtof("1.5", nullptr), 1.0f);

    Value catalogue = Value::makeDictionary();
    catalogue["cups"]["pourCircle"] = strings({"1.5,2.25,3.75"});
    catalogue["sfx"]["volume"]["soft"]["caf"] = "0.25";
    // The volume is stored as the text "0.25", so both the pour circle and the volume go through
    // text-to-number parsing that must ignore the comma locale.
    GameAssetManager assets(folder.write("GameAssets.plist", core::PropertyList::toXML(catalogue)));
    QMCircle circle = assets.pourCircleForCup(0);
    double volume = assets.volumeForSoundEffect("soft.caf");
    EXPECT_EQ(circle, (QMCircle{1.5, 2.25, 3.75}));
    EXPECT_EQ(volume, 0.25);
}

// Pictures load through the named-picture cache of the main bundle.
class GameAssetManagerPictures : public testing::Test {
protected:
    // Draws two blank 6x4 ARGB pictures as PNG files into the test folder, then points the main
    // bundle at that folder.
    void SetUp() override
    {
        for (auto const* name : {"catalogue_test_cup.png", "catalogue_test_crumbs.png"}) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6, 4);
            cairo_surface_write_to_png(surface, (folder.path() / name).c_str());
            cairo_surface_destroy(surface);
        }
        core::Bundle::setMainBundlePath(folder.path());
        // Clearing the named cache stops pictures loaded by earlier tests, possibly from another
        // bundle, from answering these names.
        ui::Image::clearNamedCache();
    }
    void TearDown() override
    {
        // Restores the default main bundle and empties the cache again so later tests do not see
        // these pictures.
        core::Bundle::setMainBundlePath({});
        ui::Image::clearNamedCache();
    }

    TempFolder folder;
};

TEST_F(GameAssetManagerPictures, ListsKeepTheirOrderAndAMissingPictureKeepsItsPlace)
{
    Value catalogue = Value::makeDictionary();
    catalogue["cups"]["table"] = strings({"catalogue_test_cup.png", "catalogue_test_missing.png", "catalogue_test_cup.png"});
    catalogue["cookies"]["animation"] = strings({"catalogue_test_crumbs.png"});
    GameAssetManager assets(folder.write("GameAssets.plist", core::PropertyList::toXML(catalogue)));

    // Type 3, mode 1 reads cups.table: one entry per name in catalogue order, with a null where
    // the file is missing.
    auto cups = assets.accessoryAssetsOfType(3, 1);
    ASSERT_EQ(cups.size(), 3u);
    ASSERT_NE(cups[0], nullptr);
    EXPECT_EQ(cups[0]->size(), (ui::Size{6, 4}));
    EXPECT_EQ(cups[1], nullptr);
    // The same pointer, since both entries name one file and the cache hands back one picture for
    // it.
    EXPECT_EQ(cups[2], cups[0]); // the same cached picture
    // Mode 2 names a cups list that is absent here, so the answer is empty.
    EXPECT_TRUE(assets.accessoryAssetsOfType(3, 2).empty());

    // imageForTypeAndMode indexes the list at that key path: 0 is the cup, 1 is the missing
    // picture, and 3 and -1 are out of range.
    EXPECT_EQ(assets.imageForTypeAndMode("cups.table", 0), cups[0]);
    EXPECT_EQ(assets.imageForTypeAndMode("cups.table", 1), nullptr);
    EXPECT_EQ(assets.imageForTypeAndMode("cups.table", 3), nullptr);
    EXPECT_EQ(assets.imageForTypeAndMode("cups.table", -1), nullptr);
    // Type 4 reads cookies.animation, while type 3 has no animation list here.
    EXPECT_NE(assets.animationImageFromAccessory(4, 0), nullptr);
    EXPECT_EQ(assets.animationImageFromAccessory(4, 1), nullptr);
    EXPECT_EQ(assets.animationImageFromAccessory(3, 0), nullptr);
}

TEST(GameAssetManager, SharedInstanceIsMadeOnceForTwoThreads)
{
    GameAssetManager* seen[2] = {nullptr, nullptr};
    // Both threads ask at once, so the first construction races; both must get the one instance,
    // and so must a later call from this thread.
    std::thread first([&] { seen[0] = &GameAssetManager::sharedAssetManager(); });
    std::thread second([&] { seen[1] = &GameAssetManager::sharedAssetManager(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], &GameAssetManager::sharedAssetManager());
}

// The catalogue that the build generates into <build>/resources.
TEST(GeneratedCatalogue, HoldsEverySoundTheAppPlaysAndTheFilesExist)
{
    // Bundle::main finds the resources folder above the test program, so the resources target must
    // be built before this test runs.
    auto bundle = core::Bundle::main();
    ASSERT_NE(bundle, nullptr) << "no resources folder above the test program; build the target `resources`";
    auto file = bundle->pathForResource("GameAssets", "plist");
    ASSERT_TRUE(file) << "GameAssets.plist was not generated into " << bundle->resourcePath();
    GameAssetManager assets(*file);

    // Seven top-level categories plus five actions for each of three spots, 22 in all, each
    // required to be a non-empty list.
    std::vector<std::string> categories{"placeCookie", "placePlate", "placeCup", "spillCup", "takeTissue", "dish.splash", "radioSwitch"};
    for (auto const* place : {"leftSpot", "rightSpot", "topSpot"}) {
        for (auto const* what : {"more", "drink", "spill", "eat", "happy"})
            categories.push_back(std::string(place) + "." + what);
    }
    for (auto const& category : categories) {
        auto const* list = assets.assets().valueForKeyPath("sfx." + category);
        ASSERT_TRUE(list && list->isArray() && list->size() > 0) << "category " << category;
    }

    // Everything listed under "sfx" is a file of the bundle, and so is every file played by name.
    auto files = assets.allSoundEffects();
    std::set<std::string> listed(files.begin(), files.end());
    // Files that are played by name rather than through a category must still appear in
    // allSoundEffects.
    for (auto const* named : {"duk_fram.caf", "pourtea.caf", "tallrik_tillbaka.caf", "wipe_left.caf", "wipe_right.caf",
             "applause.caf", "bubbles.caf", "song1.mp3", "steelguitar.mp3"})
        EXPECT_TRUE(listed.count(named)) << named << " is not preloaded";
    for (auto const& name : files)
        EXPECT_TRUE(bundle->pathForFile(name)) << name << " is listed but was not generated";
    EXPECT_EQ(assets.backgroundMusic(0), "song1.mp3");
    EXPECT_EQ(assets.backgroundMusic(1), "steelguitar.mp3");

    // Volumes are numbers between 0 and 1.
    auto const* volumes = assets.assets().valueForKeyPath("sfx.volume");
    ASSERT_TRUE(volumes && volumes->isDictionary());
    // Each volume entry is keyed by stem, then extension; the raw value must be a number rather
    // than text, and the volume read back must lie in (0, 1].
    for (auto const& [stem, byExtension] : *volumes->dictionary()) {
        for (auto const& [extension, volume] : *byExtension.dictionary()) {
            double v = assets.volumeForSoundEffect(stem + "." + extension);
            EXPECT_TRUE(volume.isNumber() && v > 0 && v <= 1) << stem << "." << extension;
        }
    }

    // Every picture list of the schema is there, and every picture it names was drawn.
    for (auto const* list : {"tableCloths.menu", "tableCloths.table", "tableCloths.lifted", "plates.menu", "plates.table",
             "plates.lifted", "cups.menu", "cups.table", "cups.lifted", "cups.fronts", "cups.highlights", "cups.liquidTea",
             "cups.liquidLemonade", "cups.tippedOver", "cups.spill", "cookies.menu", "cookies.table", "cookies.lifted",
             "cookies.mini", "cookies.highlights", "cookies.hints", "cookies.animation", "pots.menu", "pots.table",
             "pots.lifted", "pots.pouring"}) {
        auto const* value = assets.assets().valueForKeyPath(list);
        ASSERT_TRUE(value && value->isArray()) << list;
        for (auto const& name : assets.pictureNames(list)) {
            EXPECT_TRUE(bundle->pathForFile(name)) << list << ": " << name;
            auto stem = name.substr(0, name.rfind('.'));
            EXPECT_TRUE(bundle->pathForFile(stem + "@2x.png")) << list << ": " << name << " has no @2x file";
        }
    }
    // These lists hold data rather than pictures, so only their presence as arrays is checked.
    for (auto const* list : {"cups.pourCircle", "tableCloths.statistics", "plates.statistics", "cups.statistics",
             "cookies.statistics", "pots.statistics"}) {
        auto const* value = assets.assets().valueForKeyPath(list);
        EXPECT_TRUE(value && value->isArray()) << list;
    }
}

} // namespace
