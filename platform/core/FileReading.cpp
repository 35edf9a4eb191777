#include "core/FileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

std::string systemReason(int error)
{
    return std::strerror(error);
}

// Closes the descriptor when the read is over, however it ends.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Result<std::string> readWholeFile(std::filesystem::path const& path, std::uintmax_t maxBytes)
{
    // Plain POSIX calls: a stream's buffer throws on a read error (a folder reads as EISDIR), and this
    // must not.
    Descriptor file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
    if (file.fd < 0)
        return Error { errno == ENOENT ? std::string("no such file") : "cannot be opened: " + systemReason(errno) };
    struct stat status {};
    if (::fstat(file.fd, &status) != 0)
        return Error { "cannot be read: " + systemReason(errno) };
    if (S_ISDIR(status.st_mode))
        return Error { "a folder, not a file" };
    if (!S_ISREG(status.st_mode))
        return Error { "not a regular file" };
    if (std::uintmax_t(status.st_size) > maxBytes)
        return Error { "larger than " + std::to_string(maxBytes) + " bytes" };

    std::string bytes;
    bytes.reserve(std::size_t(status.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error { "cannot be read: " + systemReason(errno) };
        }
        if (got == 0)
            break;
        if (bytes.size() + std::size_t(got) > maxBytes)
            return Error { "larger than " + std::to_string(maxBytes) + " bytes" };
        bytes.append(buffer, std::size_t(got));
    }
    return bytes;
}

} // namespace core
