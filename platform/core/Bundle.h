#pragma once
// core::Bundle: a folder of resources. The main bundle is the app's resources folder, found as
// "resources" beside the executable or one of its parent folders (the build tree), unless
// setMainBundlePath() or $ZORBEL_RESOURCES names it. A sub-bundle ("KeluBrimble.bundle") is a folder
// inside it. Lookups answer absolute paths, or nothing when there is no such file.
//
// Strings tables live in "<lang>.lproj/<Table>.strings" (the old-style "key" = "value"; format, or a
// property list); a lookup tries each preferred language of the device, then "en", then "Base".

#include "core/Result.h"
#include "core/Value.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class Bundle {
public:
    static std::shared_ptr<Bundle> main();
    // Names the main bundle's folder from now on; an empty path goes back to finding it.
    static void setMainBundlePath(std::filesystem::path path);
    // A bundle for an existing folder; nothing when the folder does not exist.
    static std::shared_ptr<Bundle> open(std::filesystem::path const& path);

    // The first "resources" folder in `folder` or one of its parent folders, or nothing.
    static std::optional<std::filesystem::path> resourcesFolderAbove(std::filesystem::path const& folder);

    explicit Bundle(std::filesystem::path path);

    std::filesystem::path const& resourcePath() const { return m_path; }

    // "intro" + "m4v" finds "intro.m4v" (and so does "intro.m4v" + "m4v"); an empty type looks for the
    // name as it stands. Folders count too ("KeluBrimble" + "bundle").
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;
    // The exact file name ("bord.png"), also a relative path inside the bundle. Names that would lead
    // out of the bundle (absolute, or with a ".." part) answer nothing.
    std::optional<std::filesystem::path> pathForFile(std::string_view fileName) const;
    // The whole file, or why it cannot be read (missing, a folder, unreadable, too large).
    Result<std::string> readFile(std::string_view fileName) const;

    // "Info.plist" of the bundle, or an empty dictionary.
    Value const& infoDictionary() const;
    // Localized text of `key` in `table` ("Localizable" when empty); `fallback` (or the key when empty)
    // when there is none. Each table is read once; an unreadable or malformed one is logged with the
    // reason and counts as empty.
    std::string localizedString(std::string_view key, std::string_view table, std::string_view fallback = {}) const;

private:
    std::filesystem::path m_path;
    mutable std::mutex m_lock;
    mutable std::optional<Value> m_info;
    mutable std::map<std::string, Value::Dictionary, std::less<>> m_tables; // "lang/Table" -> strings
};

// Parses a strings file ("key" = "value"; with /* */ and // comments, \" \\ \n \t \U escapes, or a
// property list dictionary). Text that is neither is refused with the reason.
Result<Value::Dictionary> parseStringsFile(std::string_view text);

} // namespace core
