// Every reader of files opens them without waiting and takes regular files only.
#include "core/FileReading.h"

#include "core/PropertyList.h"

#include "support/NamedPipe.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using TempFolder = testsupport::TempFolder;

// Opening a FIFO for reading normally blocks until a writer appears; returnsOnNamedPipe reports
// whether each reader came back, and the case itself checks the refusal message.
TEST(FileReading, ANamedPipeInPlaceOfAFileIsRefusedWithoutWaiting)
{
    struct Case {
        char const* reader;
        std::function<void(fs::path const&)> read; // on the pipe: checks the refusal
    } cases[] = {
        { "readWholeFile", [](fs::path const& file) { EXPECT_EQ(core::readWholeFile(file).error(), "not a regular file"); } },
        { "a property list", [](fs::path const& file) { EXPECT_EQ(core::PropertyList::readFile(file).error(), "not a regular file"); } },
    };
    for (auto const& c : cases) {
        TempFolder folder;
        // A fresh folder per case, so each reader gets its own pipe at the same name.
        EXPECT_TRUE(testsupport::returnsOnNamedPipe(folder.path() / "list.plist", [&] { c.read(folder.path() / "list.plist"); }))
            << c.reader << " waits for a writer";
    }
}

TEST(FileReading, OnlyRegularFilesAreRead)
{
    TempFolder folder;
    std::ofstream(folder.path() / "list.plist") << "12345";
    EXPECT_EQ(core::readWholeFile(folder.path() / "list.plist"), std::string("12345"));
    // The optional limit is a byte count, so the five-byte file is refused with a limit of 4.
    EXPECT_EQ(core::readWholeFile(folder.path() / "list.plist", 4).error(), "larger than 4 bytes");
    EXPECT_EQ(core::readWholeFile("/dev/null").error(), "not a regular file");
    EXPECT_EQ(core::readWholeFile(folder.path()).error(), "a folder, not a file");
    auto missing = core::readWholeFile(folder.path() / "absent");
    // isMissingFile tells a file that is absent from one that exists but is refused, as /dev/null
    // is.
    EXPECT_TRUE(core::isMissingFile(missing.error()));
    EXPECT_FALSE(core::isMissingFile(core::readWholeFile("/dev/null").error()));
}

} // namespace
