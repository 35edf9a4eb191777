/*
 * Tests the catalogue builder, which gathers list items and numbers under dotted key paths and
 * writes them as an XML property list. Each test fills a Catalogue, has readBack write it to a
 * temporary file and return the text, then parses that text with libplist or checks the error
 * text. Conflicting entries throw as soon as they are set, while a list with a gap is only refused
 * when written.
 */
#include "Catalogue.h"

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using assetgen::Catalogue;

namespace {

// The process id and an atomic counter keep each call's path unique, even when tests run in
// parallel processes or threads.
fs::path scratchFile()
{
    static std::atomic<int> counter{0};
    return fs::temp_directory_path() / ("catalogue-builder-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".plist");
}

// The write result goes to `error`, and is empty on success. The text is read even after a failed
// write, and the scratch file is removed either way.
std::string readBack(Catalogue const& catalogue, std::string* error = nullptr)
{
    auto file = scratchFile();
    auto problem = catalogue.write(file);
    if (error)
        *error = problem;
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    fs::remove(file);
    return text.str();
}

TEST(CatalogueBuilder, KeyPathsBecomeNestedDictionariesAndListsKeepTheirIndexOrder)
{
    Catalogue catalogue;
    // Index 1 is set before index 0, so only ordering by index, not by call order, gives
    // "kopp_bla.png" first.
    catalogue.setListItem("cups.table", 1, "kopp_rod.png");
    catalogue.setListItem("cups.table", 0, "kopp_bla.png");
    catalogue.appendListItem("sfx.leftSpot.more", "more1.caf");
    catalogue.appendListItem("sfx.leftSpot.more", "more2.caf");
    // Every dot splits the path, so the file name "pourtea.caf" becomes two nested keys, "pourtea"
    // then "caf".
    catalogue.setNumber("sfx.volume.pourtea.caf", 0.5);
    catalogue.declareList("cookies.mini");

    std::string error;
    auto xml = readBack(catalogue, &error);
    ASSERT_EQ(error, "");
    plist_t root = nullptr;
    plist_from_xml(xml.data(), uint32_t(xml.size()), &root);
    ASSERT_NE(root, nullptr);
    // Follows the dictionary keys, then the array index, and yields "" as soon as any step is
    // missing.
    auto text = [&](std::vector<char const*> path, uint32_t index) {
        plist_t node = root;
        for (auto const* key : path)
            node = node ? plist_dict_get_item(node, key) : nullptr;
        plist_t item = node ? plist_array_get_item(node, index) : nullptr;
        char* value = nullptr;
        if (item)
            plist_get_string_val(item, &value);
        std::string result = value ? value : "";
        free(value);
        return result;
    };
    EXPECT_EQ(text({"cups", "table"}, 0), "kopp_bla.png");
    EXPECT_EQ(text({"cups", "table"}, 1), "kopp_rod.png");
    EXPECT_EQ(text({"sfx", "leftSpot", "more"}, 1), "more2.caf");
    plist_t volume = plist_dict_get_item(plist_dict_get_item(plist_dict_get_item(plist_dict_get_item(root, "sfx"), "volume"), "pourtea"), "caf");
    double number = 0;
    plist_get_real_val(volume, &number);
    EXPECT_EQ(number, 0.5);
    EXPECT_EQ(plist_array_get_size(plist_dict_get_item(plist_dict_get_item(root, "cookies"), "mini")), 0u);
    plist_free(root);

    EXPECT_EQ(catalogue.lists().at("sfx.leftSpot.more"), (std::vector<std::string>{"more1.caf", "more2.caf"}));
}

TEST(CatalogueBuilder, AListWithAHoleIsNotWritten)
{
    Catalogue catalogue;
    catalogue.setListItem("plates.table", 0, "a.png");
    catalogue.setListItem("plates.table", 2, "c.png");
    std::string error;
    readBack(catalogue, &error);
    // Indices 0 and 2 without 1: the error must name both the list and the missing index.
    EXPECT_NE(error.find("plates.table"), std::string::npos) << error;
    EXPECT_NE(error.find("index 1"), std::string::npos) << error;
}

TEST(CatalogueBuilder, ConflictingEntriesAreRefusedAtOnce)
{
    Catalogue catalogue;
    catalogue.setListItem("cups.table", 0, "a.png");
    EXPECT_NO_THROW(catalogue.setListItem("cups.table", 0, "a.png")); // the same again is fine
    // Each refused case is a clash: a different value at a set index, a number at a list, a path
    // under a list, a list over a dictionary, an append to a number, or an empty path segment.
    EXPECT_THROW(catalogue.setListItem("cups.table", 0, "b.png"), std::invalid_argument);
    EXPECT_THROW(catalogue.setNumber("cups.table", 1), std::invalid_argument);
    EXPECT_THROW(catalogue.setListItem("cups.table.inner", 0, "x.png"), std::invalid_argument);
    EXPECT_THROW(catalogue.declareList("cups"), std::invalid_argument);
    catalogue.setNumber("sfx.volume.a.caf", 0.5);
    EXPECT_THROW(catalogue.appendListItem("sfx.volume.a.caf", "x"), std::invalid_argument);
    EXPECT_THROW(catalogue.declareList("sfx..x"), std::invalid_argument);
}

} // namespace
