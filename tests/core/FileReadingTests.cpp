// Every reader of files opens them without waiting and takes regular files only.
#include "core/FileReading.h"

#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/UserDefaults.h"

#include "support/NamedPipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder()
        : m_path(fs::temp_directory_path() / ("zorbel-reading-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

// Records system log lines while it lives, and keeps them off standard error.
class SystemLogRecorder {
public:
    SystemLogRecorder()
        : m_sink(core::Log::addSink([this](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                lines.push_back(line);
        }))
    {
        core::Log::setSystemToStandardError(false);
    }
    ~SystemLogRecorder() { core::Log::setSystemToStandardError(true); }

    std::vector<std::string> lines;

private:
    core::Log::SinkHandle m_sink;
};

TEST(FileReading, ANamedPipeInPlaceOfAFileIsRefusedWithoutWaiting)
{
    struct Case {
        char const* reader;
        std::function<void(fs::path const&)> read; // on the pipe: checks the refusal
    } cases[] = {
        { "readWholeFile", [](fs::path const& file) { EXPECT_EQ(core::readWholeFile(file).error(), "not a regular file"); } },
        { "a property list", [](fs::path const& file) { EXPECT_EQ(core::PropertyList::readFile(file).error(), "not a regular file"); } },
        { "the defaults store", [](fs::path const& file) {
             SystemLogRecorder log;
             {
                 core::UserDefaults store(file);
                 EXPECT_TRUE(store.persistentDomain().empty());
                 store.setInteger("LaunchCountKey", 1);
                 EXPECT_FALSE(store.synchronize()) << "nothing written over what could not be read";
             }
             ASSERT_EQ(log.lines.size(), 1u);
             EXPECT_NE(log.lines[0].find(file.string() + " could not be read (not a regular file)"), std::string::npos) << log.lines[0];
             EXPECT_TRUE(fs::is_fifo(file)) << "left where it is";
         } },
    };
    for (auto const& c : cases) {
        TempFolder folder;
        EXPECT_TRUE(testsupport::returnsOnNamedPipe(folder.path() / "defaults.plist", [&] { c.read(folder.path() / "defaults.plist"); }))
            << c.reader << " waits for a writer";
    }
}

TEST(FileReading, OnlyRegularFilesAreRead)
{
    TempFolder folder;
    std::ofstream(folder.path() / "list.plist") << "12345";
    EXPECT_EQ(core::readWholeFile(folder.path() / "list.plist"), std::string("12345"));
    EXPECT_EQ(core::readWholeFile(folder.path() / "list.plist", 4).error(), "larger than 4 bytes");
    EXPECT_EQ(core::readWholeFile("/dev/null").error(), "not a regular file");
    EXPECT_EQ(core::readWholeFile(folder.path()).error(), "a folder, not a file");
    auto missing = core::readWholeFile(folder.path() / "absent");
    EXPECT_TRUE(core::isMissingFile(missing.error()));
    EXPECT_FALSE(core::isMissingFile(core::readWholeFile("/dev/null").error()));
}

} // namespace
