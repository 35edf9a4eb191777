#include "core/FileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr char const* kNoSuchFile = "no such file";

std::string systemReason(int error)
{
    return std::strerror(error);
}

std::string tooLarge(std::uintmax_t maxBytes)
{
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

} // namespace

Result<RegularFile> RegularFile::open(std::filesystem::path const& path)
{
    // Plain POSIX calls: a stream's buffer throws on a read error (a folder reads as EISDIR), and this
    // must not. O_NONBLOCK makes the open of a pipe with no writer return at once; the type is then
    // checked on what was opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Error { errno == ENOENT ? std::string(kNoSuchFile) : "cannot be opened: " + systemReason(errno) };
    RegularFile file(fd, 0);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Error { "cannot be read: " + systemReason(errno) };
    if (S_ISDIR(status.st_mode))
        return Error { "a folder, not a file" };
    if (!S_ISREG(status.st_mode))
        return Error { "not a regular file" };
    // Reads of a regular file never wait; the flag goes so that libraries given the descriptor see a
    // plain one.
    if (int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.m_size = std::uintmax_t(status.st_size);
    return file;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_size = other.m_size;
        other.m_fd = -1;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<std::string> RegularFile::readAll(std::uintmax_t maxBytes)
{
    if (m_size > maxBytes)
        return Error { tooLarge(maxBytes) };
    std::string bytes;
    bytes.reserve(std::size_t(m_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error { "cannot be read: " + systemReason(errno) };
        }
        if (got == 0)
            break;
        if (bytes.size() + std::size_t(got) > maxBytes)
            return Error { tooLarge(maxBytes) };
        bytes.append(buffer, std::size_t(got));
    }
    return bytes;
}

Result<std::string> readWholeFile(std::filesystem::path const& path, std::uintmax_t maxBytes)
{
    auto file = RegularFile::open(path);
    if (!file)
        return Error { file.error() };
    return file->readAll(maxBytes);
}

bool isMissingFile(std::string const& reason)
{
    return reason == kNoSuchFile;
}

} // namespace core
