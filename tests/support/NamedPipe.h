#pragma once
// A named pipe with no writer in place of a file a reader opens: a reader that opens it blocking waits
// for ever. returnsOnNamedPipe() runs the reader on a thread and answers whether it came back within a
// few seconds; a reader that waits is then let go (the pipe's write end is opened and closed, which
// ends its wait), so that the test fails instead of hanging.

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

inline bool returnsOnNamedPipe(std::filesystem::path const& path, std::function<void()> const& read)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        return false;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        read();
        done = true;
    });
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool const returned = done;
    while (!done) {
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    return returned;
}

} // namespace testsupport
