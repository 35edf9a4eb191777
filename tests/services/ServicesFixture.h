#pragma once
// A fixture for the services: a private run loop on a manual clock (timers move only when the test
// advances time), a temporary data folder, and a pump that also runs the GLib main context so that
// HTTP requests and the loopback server make progress.

#include "core/ManualRunLoopDriver.h"
#include "core/RunLoop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_services {

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorbel-services-XXXXXX").string();
        char* made = g_mkdtemp(pattern.data());
        if (!made)
            throw std::runtime_error("cannot make a temporary folder");
        m_path = made;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::vector<std::string> readLines(std::filesystem::path const& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ServicesTest : public ::testing::Test {
protected:
    // Runs the GLib context and the loop (at the current manual time) until `done` or a real timeout
    // (generous: the wait ends as soon as `done` holds, and loopback answers are slow on a loaded machine).
    bool pumpUntil(std::function<bool()> const& done, std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            bool dispatched = g_main_context_iteration(nullptr, FALSE);
            m_driver.settle();
            if (!dispatched)
                g_usleep(500);
        }
        return true;
    }
    void pumpFor(std::chrono::milliseconds duration)
    {
        pumpUntil([] { return false; }, duration);
    }
    void advance(core::Duration duration) { m_driver.advance(duration); }
    void settle() { m_driver.settle(); }

    std::shared_ptr<core::ManualClock> m_clock = std::make_shared<core::ManualClock>(core::Date { 700'000'000 });
    core::RunLoop m_loop;
    core::ManualRunLoopDriver m_driver { m_loop, m_clock };
    TemporaryFolder m_data;
};

// 700'000'000 s after the reference date, as Unix seconds.
inline constexpr double kStartUnixSeconds = 700'000'000 + core::kReferenceDateUnixSeconds;

} // namespace testing_services
