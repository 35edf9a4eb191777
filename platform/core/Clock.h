#pragma once
// core::Clock: where the run loop, dates and background sleeps get their time. The system clock reads
// the machine; the manual clock only moves when a test or the headless host advances it. All of the
// app's time (timers, animations, frame times, the current year) comes from the run loop's clock.

#include "core/Value.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace core {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// Seconds as a duration, rounded to the nearest nanosecond: seconds(0.5).
constexpr Duration seconds(double s)
{
    return Duration(std::int64_t(s * 1e9 + (s >= 0 ? 0.5 : -0.5)));
}
constexpr double toSeconds(Duration d)
{
    return std::chrono::duration<double>(d).count();
}

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time.
    virtual TimePoint now() const = 0;
    // Wall-clock time.
    virtual Date wallNow() const = 0;
    // Blocks the calling thread for this long of this clock's time. Only background threads sleep.
    virtual void sleepFor(Duration duration) = 0;
    // Blocks the calling thread until this clock reads `when` (at once when it does already). Unlike
    // reading now() and then sleeping for the rest, no advance in between can be missed.
    virtual void sleepUntil(TimePoint when) = 0;
    // The same, ended early once `stop` is requested. Answers whether the clock reached `when`.
    virtual bool sleepUntil(TimePoint when, std::stop_token stop) = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    Date wallNow() const override;
    void sleepFor(Duration duration) override;
    void sleepUntil(TimePoint when) override;
    bool sleepUntil(TimePoint when, std::stop_token stop) override;

private:
    std::mutex m_lock;
    std::condition_variable_any m_stopped; // only a stop request wakes it early
};

// Starts at monotonic time 0 and at the given wall date; moves only when advanced. Thread-safe: a
// background thread in sleepFor() wakes when the clock has been advanced past its wake time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date { 0 });

    TimePoint now() const override;
    Date wallNow() const override;
    void sleepFor(Duration duration) override;
    void sleepUntil(TimePoint when) override;
    bool sleepUntil(TimePoint when, std::stop_token stop) override;

    // Moves the clock to `when` (never backwards).
    void advanceTo(TimePoint when);
    void advanceBy(Duration duration) { advanceTo(now() + duration); }
    void setWallDate(Date date);
    // Number of threads blocked in sleepFor() or sleepUntil() right now (lets a test wait until a sleeper has begun).
    int sleeperCount() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable_any m_advanced;
    TimePoint m_now {};
    Date m_wallAtZero;
    int m_sleepers = 0;
};

} // namespace core
