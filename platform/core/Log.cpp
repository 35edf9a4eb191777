/*
 * Keeps one process-wide log state behind a single mutex. Each write, setting change, sink
 * registration and removal takes that lock, so sinks run while it is held. Sinks are stored with
 * increasing ids, and SinkHandle carries that id. The handle's reset erases the entry with its id,
 * and an id of 0 means the handle owns nothing.
 */
#include "core/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

namespace {

struct LogState {
    std::mutex lock;
    std::string prefix = "Zorbel";
    bool debugToStandardError = false;
    bool systemToStandardError = true;
    // Starts at 1 so that 0 stays free for an empty handle.
    int nextId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& state()
{
    // A function-local static is built on first use, and C++ makes that construction thread-safe.
    static LogState s;
    return s;
}

void write(LogLevel level, std::string_view line)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    // Copied once because sinks take a std::string and fprintf needs a terminated string.
    std::string text(line);
    bool toStandardError = level == LogLevel::System ? s.systemToStandardError : s.debugToStandardError;
    if (toStandardError)
        std::fprintf(stderr, "%s: %s\n", s.prefix.c_str(), text.c_str());
    for (auto& [id, sink] : s.sinks)
        sink(level, text);
}

} // namespace

Log::SinkHandle& Log::SinkHandle::operator=(SinkHandle&& other) noexcept
{
    if (this != &other) {
        // Removes this handle's own sink before taking the other's id; the other is left at 0 so
        // its destructor removes nothing.
        reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

Log::SinkHandle::~SinkHandle() { reset(); }

void Log::SinkHandle::reset()
{
    if (m_id == 0)
        return;
    auto& s = state();
    std::lock_guard guard(s.lock);
    std::erase_if(s.sinks, [this](auto const& entry) { return entry.first == m_id; });
    m_id = 0;
}

void Log::system(std::string_view line) { write(LogLevel::System, line); }
void Log::debug(std::string_view line) { write(LogLevel::Debug, line); }

void Log::setPrefix(std::string prefix)
{
    std::lock_guard guard(state().lock);
    state().prefix = std::move(prefix);
}

void Log::setDebugToStandardError(bool on)
{
    std::lock_guard guard(state().lock);
    state().debugToStandardError = on;
}

void Log::setSystemToStandardError(bool on)
{
    std::lock_guard guard(state().lock);
    state().systemToStandardError = on;
}

Log::SinkHandle Log::addSink(Sink sink)
{
    auto& s = state();
    std::lock_guard guard(s.lock);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return SinkHandle(id);
}

} // namespace core
