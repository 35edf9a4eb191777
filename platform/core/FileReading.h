#pragma once
// core::RegularFile and core::readWholeFile: the one way this code base opens a file it reads
// (property lists, JSON, strings tables, interface files, settings, the catalogue, pictures, sounds,
// the movie, fonts). The open never blocks - a named pipe or a device in place of the file would hold
// the caller until a writer came, or for ever - and the type is checked on the opened descriptor, so a
// file swapped after a check of its name cannot slip through: anything but a regular file is refused.
// Never throws: a missing file, a folder, something that is not a regular file, a file larger than
// `maxBytes` or a read error is refused with the reason (which does not name the file; the caller's
// log line does). Any thread.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace core {

inline constexpr std::uintmax_t kDefaultMaxFileBytes = 64u << 20;

// An open regular file, read-only; closes its descriptor when it goes. Move-only.
class RegularFile {
public:
    static Result<RegularFile> open(std::filesystem::path const& path);

    RegularFile(RegularFile&& other) noexcept : m_fd(other.m_fd), m_size(other.m_size) { other.m_fd = -1; }
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(RegularFile const&) = delete;
    RegularFile& operator=(RegularFile const&) = delete;
    ~RegularFile();

    int descriptor() const { return m_fd; }
    // The size when it was opened.
    std::uintmax_t size() const { return m_size; }

    // The rest of the file from the current position; refused when it passes `maxBytes`.
    Result<std::string> readAll(std::uintmax_t maxBytes = kDefaultMaxFileBytes);

private:
    RegularFile(int fd, std::uintmax_t size) : m_fd(fd), m_size(size) { }

    int m_fd = -1;
    std::uintmax_t m_size = 0;
};

Result<std::string> readWholeFile(std::filesystem::path const& path, std::uintmax_t maxBytes = kDefaultMaxFileBytes);

// Whether a reader's error says the file is not there at all (which callers that try several names
// take as a normal answer).
bool isMissingFile(std::string const& reason);

} // namespace core
