#pragma once
// Helpers shared by the kit's tests: a temporary folder that removes itself, file writing, a capture of
// log lines, and the test program's main bundle (a fixture made before any test runs).

#include "core/Log.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kittest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    // Writes `contents` to the relative path (folders made as needed); answers the full path.
    std::filesystem::path write(std::filesystem::path const& relative, std::string_view contents) const;

private:
    std::filesystem::path m_path;
};

// Every log line of both levels while it lives; system lines do not reach standard error meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> const& lines() const { return m_lines; }
    std::vector<core::LogLevel> const& levels() const { return m_levels; }

private:
    std::vector<std::string> m_lines;
    std::vector<core::LogLevel> m_levels;
    core::Log::SinkHandle m_sink;
};

// The main bundle of the kit's test program: an info list (com.kelu.zorbel.tests, 3.2, 301, "Tea Party",
// in Swedish "Teekalas"), app pictures and a "KeluBrimble.bundle".
std::filesystem::path const& fixtureResources();

// A PNG of one colour, `width` x `height` pixels.
std::string pngBytes(int width, int height);

} // namespace kittest
