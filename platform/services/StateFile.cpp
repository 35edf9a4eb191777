/*
 * Keeps one JSON dictionary in a file: read() yields an empty dictionary on any failure, and
 * write() serializes the values, fills a sibling temporary file and renames it over the target.
 */
#include "services/StateFile.h"

#include "core/FileReading.h"
#include "core/Json.h"
#include "core/Log.h"

#include <cstdio>
#include <fstream>

namespace services {

core::Value::Dictionary StateFile::read() const
{
    auto bytes = core::readWholeFile(m_file);
    if (!bytes) {
        // A missing file is the normal first-run case and is not logged; other read errors are.
        if (!core::isMissingFile(bytes.error()))
            core::Log::system("Services: " + m_file.string() + " is ignored: " + bytes.error() + "; starting empty");
        return {};
    }
    auto parsed = core::Json::parse(*bytes);
    if (!parsed || !parsed->isDictionary()) {
        core::Log::system("Services: " + m_file.string() + " is not a JSON dictionary; starting empty");
        return {};
    }
    return *parsed->dictionary();
}

bool StateFile::write(core::Value::Dictionary const& values) const
{
    auto text = core::Json::serialize(core::Value(values));
    if (!text) {
        core::Log::system("Services: state for " + m_file.string() + " cannot be written as JSON");
        return false;
    }
    std::error_code error;
    // A failure to make the folder is not checked here; opening the temporary file then fails and
    // is logged below.
    std::filesystem::create_directories(m_file.parent_path(), error);
    auto temporary = m_file;
    // For example "state.json" is written as "state.json.tmp" in the same folder, so the rename
    // replaces the file in one step and a reader never sees half a write.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *text << '\n';
        out.flush();
        if (!out) {
            core::Log::system("Services: cannot write " + temporary.string());
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, m_file, error);
    if (error) {
        core::Log::system("Services: cannot replace " + m_file.string() + ": " + error.message());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace services
