// Which libraries are kept off which folders, for environments and folders of each kind; and the probe
// on real folders. The start on a full disk itself is tested with the app (tests/scripts/full-disk-start.sh).
#include "shell/UnbackedFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unistd.h>

using shell::UnbackedFolders;
using Backing = UnbackedFolders::Backing;

namespace {

// One environment and folder table as settingsFor would see them, with the settings it should
// answer.
struct Case {
    char const* name;
    std::map<std::string, std::string> environment;
    std::map<std::string, Backing> folders; // any other folder is backed
    std::string expected;                   // "NAME=VALUE " per setting
};

} // namespace

TEST(UnbackedFolders, EachLibraryIsJudgedByTheFolderItWouldUse)
{
    // The cases fix the folder each library is judged by. For ORC_CODE it is XDG_RUNTIME_DIR, then
    // HOME, then TMPDIR and /tmp, passing over Unusable ones, with no setting when the first
    // usable one is backed or none is usable. For the Mesa shader cache it is
    // MESA_SHADER_CACHE_DIR, else XDG_CACHE_HOME/mesa_shader_cache, else
    // HOME/.cache/mesa_shader_cache. A variable the user already set for a library leaves that
    // library out.
    Case const cases[] = {
        { "runtime folder backed", { { "XDG_RUNTIME_DIR", "/run/u" }, { "HOME", "/home/u" } }, { { "/home/u", Backing::Unbacked } }, "" },
        { "no runtime folder, full home", { { "HOME", "/home/u" } }, { { "/home/u", Backing::Unbacked }, { "/home/u/.cache/mesa_shader_cache", Backing::Unbacked } }, "ORC_CODE=backup,emulate MESA_SHADER_CACHE_DISABLE=true " },
        { "empty runtime folder counts as none", { { "XDG_RUNTIME_DIR", "" }, { "HOME", "/home/u" } }, { { "/home/u", Backing::Unbacked }, { "/home/u/.cache/mesa_shader_cache", Backing::Unbacked } }, "ORC_CODE=backup,emulate MESA_SHADER_CACHE_DISABLE=true " },
        { "full runtime folder", { { "XDG_RUNTIME_DIR", "/run/u" }, { "HOME", "/home/u" }, { "XDG_CACHE_HOME", "/cache" } }, { { "/run/u", Backing::Unbacked } }, "ORC_CODE=backup,emulate " },
        { "unusable folders are passed over", { { "XDG_RUNTIME_DIR", "/run/u" }, { "HOME", "/home/u" }, { "TMPDIR", "/t" } },
            { { "/run/u", Backing::Unusable }, { "/home/u", Backing::Unusable }, { "/t", Backing::Unbacked } }, "ORC_CODE=backup,emulate " },
        { "the last folder unusable: memory", { { "HOME", "/home/u" } }, { { "/home/u", Backing::Unusable }, { "/tmp", Backing::Unusable } }, "" },
        { "the user's own compiler setting", { { "HOME", "/home/u" }, { "ORC_CODE", "sse" } }, { { "/home/u", Backing::Unbacked }, { "/home/u/.cache/mesa_shader_cache", Backing::Unbacked } }, "MESA_SHADER_CACHE_DISABLE=true " },
        { "full cache home", { { "XDG_RUNTIME_DIR", "/run/u" }, { "XDG_CACHE_HOME", "/cache" } }, { { "/cache/mesa_shader_cache", Backing::Unbacked } }, "MESA_SHADER_CACHE_DISABLE=true " },
        { "the cache's own folder wins", { { "XDG_RUNTIME_DIR", "/run/u" }, { "XDG_CACHE_HOME", "/cache" }, { "MESA_SHADER_CACHE_DIR", "/shaders" } },
            { { "/cache/mesa_shader_cache", Backing::Unbacked } }, "" },
        { "the user's own cache setting", { { "HOME", "/home/u" }, { "XDG_RUNTIME_DIR", "/run/u" }, { "MESA_SHADER_CACHE_DISABLE", "false" } },
            { { "/home/u/.cache/mesa_shader_cache", Backing::Unbacked } }, "" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        // A name absent from the case reads as unset, while an empty XDG_RUNTIME_DIR is present
        // but empty, which the third case shows counts as none.
        auto environment = [&](char const* name) -> std::optional<std::string> {
            auto found = test.environment.find(name);
            return found == test.environment.end() ? std::nullopt : std::optional(found->second);
        };
        // The size and mapping asked with are ignored here, and a path not spelled exactly as
        // listed answers Backed.
        auto probe = [&](std::filesystem::path const& folder, std::size_t, UnbackedFolders::Mapping) {
            auto found = test.folders.find(folder.string());
            return found == test.folders.end() ? Backing::Backed : found->second;
        };
        std::string settings;
        // Settings are joined in the order settingsFor returns them, so each expected string also
        // fixes ORC_CODE before MESA_SHADER_CACHE_DISABLE.
        for (auto const& setting : UnbackedFolders::settingsFor(environment, probe)) {
            settings += setting.name + "=" + setting.value + " ";
            // Every setting must carry a reason.
            EXPECT_FALSE(setting.why.empty());
        }
        EXPECT_EQ(settings, test.expected);
    }
}

// A full folder is judged Unbacked on a real full file system by the start test; here the two other answers.
TEST(UnbackedFolders, TheProbeBacksAFileInAFolderWithRoomAndFindsNoneWhereNoFileCanBeMade)
{
    // The process id keeps side-by-side runs of this program from meeting in one folder.
    auto const folder = std::filesystem::temp_directory_path() / ("zorbel-room-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // 1 << 20 asks for room for 1 MiB.
    EXPECT_EQ(UnbackedFolders::backing(folder, 1 << 20, UnbackedFolders::Mapping::ReadWrite), Backing::Backed);
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the probe's file is gone";
    // The missing folder itself, asked with an Executable mapping, answers Unusable; the path
    // below it, asked ReadWrite, answers Backed.
    EXPECT_EQ(UnbackedFolders::backing(folder / "missing", 1 << 20, UnbackedFolders::Mapping::Executable), Backing::Unusable);
    EXPECT_EQ(UnbackedFolders::backing(folder / "missing" / "made later", 1 << 20, UnbackedFolders::Mapping::ReadWrite), Backing::Backed)
        << "a cache folder that is made when missing is judged by the folder it would be made in";
    // Reached even when an expectation above fails, since EXPECT does not stop the test.
    std::filesystem::remove_all(folder);
}
