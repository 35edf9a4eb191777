/*
 * Keeps one process-wide pointer to the recording trace behind a mutex, so the static record()
 * reaches whichever trace was started last, while each trace keeps its own lines under its own
 * lock. record() holds the global lock for the whole of add(), so a trace being stopped or
 * destroyed waits for any line in progress. Lines are stamped with virtual time relative to the
 * trace's construction and made single-line before they are stored.
 */
#include "headless/Trace.h"

#include <atomic>
#include <cstdio>

namespace headless {

namespace {

// Function-local statics are built on first use, so record() works even when called during static
// setup elsewhere.
std::mutex& currentLock()
{
    static std::mutex lock;
    return lock;
}
Trace*& currentTrace()
{
    static Trace* trace = nullptr;
    return trace;
}

} // namespace

void Trace::record(std::string_view kind, std::string_view text)
{
    std::lock_guard guard(currentLock());
    if (Trace* trace = currentTrace())
        trace->add(kind, text);
}

Trace* Trace::current()
{
    std::lock_guard guard(currentLock());
    return currentTrace();
}

Trace::Trace(std::shared_ptr<core::Clock const> clock)
    : m_clock(std::move(clock))
    , m_start(m_clock->now())
{
}

Trace::~Trace()
{
    stop();
}

void Trace::start()
{
    std::lock_guard guard(currentLock());
    currentTrace() = this;
}

void Trace::stop()
{
    std::lock_guard guard(currentLock());
    // Only clears the pointer while this trace is current, so stopping or destroying a trace that
    // another start() replaced leaves the newer one recording.
    if (currentTrace() == this)
        currentTrace() = nullptr;
}

void Trace::setEcho(std::function<void(std::string const&)> echo)
{
    std::lock_guard guard(m_lock);
    m_echo = std::move(echo);
}

void Trace::add(std::string_view kind, std::string_view text)
{
    // The line is built before m_lock is taken; the time is measured from the moment of
    // construction, not from start().
    std::string line = formatSeconds(m_clock->now() - m_start);
    line += ' ';
    line += oneLine(kind);
    if (!text.empty()) {
        line += ' ';
        line += oneLine(text);
    }
    std::lock_guard guard(m_lock);
    m_lines.push_back(line);
    // The echo runs while m_lock is held, so it must not call lines(), contains() or text() on
    // this trace.
    if (m_echo)
        m_echo(line);
}

std::vector<std::string> Trace::lines() const
{
    std::lock_guard guard(m_lock);
    return m_lines;
}

bool Trace::contains(std::string_view text) const
{
    std::lock_guard guard(m_lock);
    for (auto const& line : m_lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

std::string Trace::text() const
{
    std::lock_guard guard(m_lock);
    std::string all;
    for (auto const& line : m_lines) {
        all += line;
        all += '\n';
    }
    return all;
}

std::string Trace::formatSeconds(core::Duration sinceStart)
{
    // Whole milliseconds, rounded to the nearest, so that 1/60 s steps print steadily.
    long long millis = (sinceStart.count() + (sinceStart.count() >= 0 ? 500'000 : -500'000)) / 1'000'000;
    char buffer[32];
    // The sign is printed on its own and both parts come from the absolute value, so -2 ms prints
    // "-0.002" rather than a minus sign inside the decimals.
    std::snprintf(buffer, sizeof buffer, "%s%lld.%03lld", millis < 0 ? "-" : "", std::llabs(millis) / 1000, std::llabs(millis) % 1000);
    return buffer;
}

std::string Trace::oneLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Only line breaks and backslashes are escaped; tabs and other control characters pass through
    // unchanged.
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

} // namespace headless
