/*
 * Resolves the services' data folder. An override, guarded by a mutex, wins; otherwise
 * XDG_DATA_HOME and then HOME decide. Nothing is created here.
 */
#include "services/DataDirectory.h"

#include <cstdlib>
#include <mutex>

namespace services::DataDirectory {

namespace {

// Function-local statics are built on first use, so the mutex and the override exist before any
// caller reaches them.
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::filesystem::path>& overridePath()
{
    static std::optional<std::filesystem::path> path;
    return path;
}

} // namespace

std::filesystem::path path()
{
    {
        // Only reading the override is locked; the environment lookups below run outside the lock.
        std::lock_guard guard(lock());
        if (overridePath())
            return *overridePath();
    }
    // Relative values of XDG_DATA_HOME are invalid by the base-directory rules and ignored.
    if (char const* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "zorbel";
    if (char const* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "zorbel";
    // With neither variable usable the path is relative, so it resolves against the current
    // working directory.
    return std::filesystem::path(".local") / "share" / "zorbel";
}

void setOverride(std::optional<std::filesystem::path> directory)
{
    std::lock_guard guard(lock());
    overridePath() = std::move(directory);
}

} // namespace services::DataDirectory
