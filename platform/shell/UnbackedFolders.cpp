/*
 * Judges each folder a library would use by making a real file there of that library's size, then
 * turns the results into environment settings. backing() does the probe. settingsFor() walks each
 * library's folder order with an environment and a probe passed in, so it runs without touching
 * the disk. apply() gives it the process environment and backing(), then sets and logs what it
 * answers.
 */
#include "shell/UnbackedFolders.h"

#include "core/Log.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace shell {

namespace {

// The compiler's code lives in 64 KiB regions; a few of them are made as programs are compiled.
constexpr std::size_t kCompiledCodeBytes = 1 << 20;
// The shader cache index is 1.3 MB.
constexpr std::size_t kShaderCacheIndexBytes = 2 << 20;

// Walks up to the closest folder that exists, stopping at the root (a path that is its own parent)
// or at an empty path: for a missing .../.cache/mesa_shader_cache it answers .../.cache when that
// exists. The error_code overload keeps is_directory from throwing.
std::filesystem::path nearestExisting(std::filesystem::path folder)
{
    std::error_code error;
    while (!folder.empty() && !std::filesystem::is_directory(folder, error) && folder != folder.parent_path())
        folder = folder.parent_path();
    return folder;
}

} // namespace

UnbackedFolders::Backing UnbackedFolders::backing(std::filesystem::path const& given, std::size_t bytes, Mapping mapping)
{
    // An executable probe keeps the given folder, so a missing one fails mkostemp and counts as
    // Unusable, just as the library would pass it over.
    auto const folder = mapping == Mapping::ReadWrite ? nearestExisting(given) : given;
    std::string name = (folder / "zorbel-room-XXXXXX").string();
    int const fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Backing::Unusable;
    // Unlinked at once, so the file has no name left and its blocks go when the descriptor is
    // closed, whatever the outcome.
    unlink(name.c_str());
    Backing result = Backing::Unusable;
    // ftruncate sets the size without allocating blocks, and mmap fails where execution is not
    // allowed, so reaching posix_fallocate means the library would use this folder; only then does
    // allocation tell Backed from Unbacked.
    if (ftruncate(fd, off_t(bytes)) == 0) {
        int const protection = mapping == Mapping::Executable ? PROT_READ | PROT_EXEC : PROT_READ | PROT_WRITE;
        void* map = mmap(nullptr, bytes, protection, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            munmap(map, bytes);
            // Blocks for the whole size, as the library's writes would need them.
            result = posix_fallocate(fd, 0, off_t(bytes)) == 0 ? Backing::Backed : Backing::Unbacked;
        }
    }
    close(fd);
    return result;
}

std::vector<UnbackedFolders::Setting> UnbackedFolders::settingsFor(Environment const& environment, Probe const& probe)
{
    auto const variable = [&](char const* name) -> std::optional<std::string> {
        auto value = environment(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    std::vector<Setting> settings;

    if (!variable("ORC_CODE")) {
        std::vector<std::filesystem::path> folders;
        for (char const* name : { "XDG_RUNTIME_DIR", "HOME", "TMPDIR" }) {
            if (auto folder = variable(name))
                folders.emplace_back(*folder);
        }
        folders.emplace_back("/tmp");
        for (auto const& folder : folders) {
            auto const found = probe(folder, kCompiledCodeBytes, Mapping::Executable);
            if (found == Backing::Unusable)
                continue; // the compiler goes on to the next folder, and after the last to memory of its own
            // A Backed folder ends the search with no setting: the compiler would use it and it
            // has room.
            if (found == Backing::Unbacked) {
                settings.push_back({ "ORC_CODE", "backup,emulate",
                    "No room in " + folder.string() + " for the media framework's compiled code; it runs its portable code instead" });
            }
            break;
        }
    }

    if (!variable("MESA_SHADER_CACHE_DISABLE")) {
        std::optional<std::filesystem::path> cache;
        if (auto folder = variable("MESA_SHADER_CACHE_DIR"))
            cache = *folder;
        else if (auto base = variable("XDG_CACHE_HOME"))
            cache = std::filesystem::path(*base) / "mesa_shader_cache";
        else if (auto home = variable("HOME"))
            cache = std::filesystem::path(*home) / ".cache" / "mesa_shader_cache";
        // Only Unbacked turns the cache off; an Unusable folder, or no variable to build a path
        // from, adds no setting.
        if (cache && probe(*cache, kShaderCacheIndexBytes, Mapping::ReadWrite) == Backing::Unbacked) {
            settings.push_back({ "MESA_SHADER_CACHE_DISABLE", "true",
                "No room in " + cache->string() + " for the GL shader cache; it is off for this run" });
        }
    }
    return settings;
}

void UnbackedFolders::apply()
{
    auto const environment = [](char const* name) -> std::optional<std::string> {
        char const* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // settingsFor answers only variables that were unset or empty, so overwriting here never
    // replaces a value the user set.
    for (auto const& setting : settingsFor(environment, backing)) {
        setenv(setting.name.c_str(), setting.value.c_str(), 1);
        core::Log::system(setting.why);
    }
}

} // namespace shell
