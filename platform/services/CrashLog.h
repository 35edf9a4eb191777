#pragma once
// services::CrashLog: breadcrumb lines kept for a crash report. This system sends no crash reports,
// so the lines only stay in memory, the last `kCapacity` of them. Main thread only.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace services {

class CrashLog {
public:
    static constexpr std::size_t kCapacity = 64;

    void log(std::string_view line);
    std::deque<std::string> const& lines() const { return m_lines; }

private:
    std::deque<std::string> m_lines;
};

} // namespace services
