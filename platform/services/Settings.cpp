/*
 * Builds the settings dictionary by merging the bundle's property list and then the user's, and
 * caches the result once per core::Context behind a mutex, so every later shared() returns a copy
 * of the same values.
 */
#include "services/Settings.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <cstdlib>
#include <mutex>

namespace services {

namespace {

struct SharedSettings {
    std::mutex lock;
    std::optional<Settings> settings;
};

SharedSettings& sharedSettings()
{
    return core::Context::current().service<SharedSettings>();
}

void mergeFile(core::Value::Dictionary& into, std::filesystem::path const& file)
{
    std::error_code error;
    // A missing file, or one whose existence cannot be checked, adds nothing and logs nothing.
    if (!std::filesystem::exists(file, error))
        return;
    auto list = core::PropertyList::readFile(file);
    if (!list || !list->isDictionary()) {
        core::Log::system("Settings: " + file.string() + " is ignored: " + (list ? std::string("not a dictionary") : list.error()));
        return;
    }
    for (auto const& [key, value] : *list->dictionary())
        into[key] = value;
}

} // namespace

Settings Settings::shared()
{
    auto& shared = sharedSettings();
    // The lock is held through the load, so concurrent first calls read the files only once; a
    // setShared before the first call means the files are never read.
    std::lock_guard guard(shared.lock);
    if (!shared.settings) {
        std::optional<std::filesystem::path> base;
        if (auto bundle = core::Bundle::main())
            base = bundle->pathForFile(kFileName);
        shared.settings = load(base, userFile());
    }
    return *shared.settings;
}

void Settings::setShared(Settings settings)
{
    auto& shared = sharedSettings();
    std::lock_guard guard(shared.lock);
    shared.settings = std::move(settings);
}

std::filesystem::path Settings::userFile()
{
    std::filesystem::path config;
    // XDG_CONFIG_HOME counts only when it is set, non-empty and absolute; without HOME the path
    // falls back to ".config" relative to the current directory.
    if (char const* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        config = xdg;
    else if (char const* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    else
        config = ".config";
    return config / "zorbel" / kFileName;
}

Settings Settings::load(std::optional<std::filesystem::path> const& baseFile, std::optional<std::filesystem::path> const& overrideFile)
{
    core::Value::Dictionary values;
    if (baseFile)
        mergeFile(values, *baseFile);
    if (overrideFile)
        mergeFile(values, *overrideFile);
    return Settings(std::move(values));
}

core::Value const* Settings::value(std::string_view key) const
{
    auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &found->second;
}

std::optional<std::string> Settings::text(std::string_view key) const
{
    auto const* found = value(key);
    // An empty text reads as missing, so the user file can blank out a base value.
    if (!found || !found->isText() || found->text()->empty())
        return std::nullopt;
    return *found->text();
}

} // namespace services
