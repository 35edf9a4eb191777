#pragma once
// core::Log: the system log and the debug log. System lines always go to standard error with the
// app's prefix; debug lines go to standard error only while debug output is on. Every line of both
// goes to the registered sinks (the headless host's trace, tests). Thread-safe; sinks are called on
// the thread that logged, under the log's lock, so a sink must not log.

#include <functional>
#include <string>
#include <string_view>

namespace core {

enum class LogLevel { System, Debug };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string const&)>;

    // A registration that removes its sink on destruction.
    class SinkHandle {
    public:
        SinkHandle() = default;
        explicit SinkHandle(int id) : m_id(id) {}
        SinkHandle(SinkHandle&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
        SinkHandle& operator=(SinkHandle&& other) noexcept;
        ~SinkHandle();
        void reset();

    private:
        int m_id = 0;
    };

    static void system(std::string_view line);
    static void debug(std::string_view line);

    // "Zorbel" by default; printed as "Zorbel: line".
    static void setPrefix(std::string prefix);
    // Whether debug lines also go to standard error (off by default).
    static void setDebugToStandardError(bool on);
    // Whether system lines go to standard error (on by default; tests that capture may turn it off).
    static void setSystemToStandardError(bool on);

    [[nodiscard]] static SinkHandle addSink(Sink sink);
};

} // namespace core
