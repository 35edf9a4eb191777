#pragma once
// services::StateFile: a small JSON dictionary kept in one file (identities, fetched configuration).
// Writing is atomic (a temporary file in the same folder, then rename) and makes the folder. A file
// that is missing reads as empty; one that is not a JSON dictionary reads as empty too, after a system
// log line, and is replaced by the next write. Main thread only.

#include "core/Value.h"

#include <filesystem>

namespace services {

class StateFile {
public:
    explicit StateFile(std::filesystem::path file) : m_file(std::move(file)) {}

    std::filesystem::path const& file() const { return m_file; }
    core::Value::Dictionary read() const;
    // Answers whether the file now holds `values`; a failure is logged.
    bool write(core::Value::Dictionary const& values) const;

private:
    std::filesystem::path m_file;
};

} // namespace services
