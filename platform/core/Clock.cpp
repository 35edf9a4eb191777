/*
 * SystemClock reads the machine's steady and system clocks. ManualClock keeps a mutex-guarded
 * monotonic reading plus the wall date at monotonic zero. Its sleepers wait on one condition
 * variable that only advanceTo() notifies.
 */
#include "core/Clock.h"

#include <thread>

namespace core {

TimePoint SystemClock::now() const
{
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

Date SystemClock::wallNow() const
{
    auto sinceEpoch = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    // Converts seconds since the Unix epoch into seconds since the Date reference.
    return Date { sinceEpoch.count() - kReferenceDateUnixSeconds };
}

void SystemClock::sleepFor(Duration duration)
{
    std::this_thread::sleep_for(duration);
}

void SystemClock::sleepUntil(TimePoint when)
{
    auto const left = when - now();
    if (left > Duration::zero())
        std::this_thread::sleep_for(left);
}

bool SystemClock::sleepUntil(TimePoint when, std::stop_token stop)
{
    std::unique_lock guard(m_lock);
    // The predicate is never true, so the wait ends only at `when` or on a stop request.
    m_stopped.wait_until(guard, stop, when, [] { return false; });
    return !stop.stop_requested();
}

ManualClock::ManualClock(Date start)
    : m_wallAtZero(start)
{
}

TimePoint ManualClock::now() const
{
    std::lock_guard guard(m_lock);
    return m_now;
}

Date ManualClock::wallNow() const
{
    std::lock_guard guard(m_lock);
    // Wall time is the start date plus elapsed monotonic time: start 100, now 2.5 s gives 102.5.
    return Date { m_wallAtZero.secondsSinceReference + toSeconds(m_now.time_since_epoch()) };
}

void ManualClock::sleepFor(Duration duration)
{
    std::unique_lock guard(m_lock);
    TimePoint wake = m_now + duration;
    ++m_sleepers;
    // Counted under the lock so sleeperCount() sees this thread while it waits.
    m_advanced.wait(guard, [&] { return m_now >= wake; });
    --m_sleepers;
}

void ManualClock::sleepUntil(TimePoint when)
{
    std::unique_lock guard(m_lock);
    ++m_sleepers;
    m_advanced.wait(guard, [&] { return m_now >= when; });
    --m_sleepers;
}

bool ManualClock::sleepUntil(TimePoint when, std::stop_token stop)
{
    std::unique_lock guard(m_lock);
    ++m_sleepers;
    // Answers false when the stop request ended the wait before `when`.
    bool const reached = m_advanced.wait(guard, stop, [&] { return m_now >= when; });
    --m_sleepers;
    return reached;
}

void ManualClock::advanceTo(TimePoint when)
{
    {
        std::lock_guard guard(m_lock);
        if (when <= m_now)
            return;
        m_now = when;
    }
    // Notifying after unlocking lets woken sleepers take the lock at once.
    m_advanced.notify_all();
}

int ManualClock::sleeperCount() const
{
    std::lock_guard guard(m_lock);
    return m_sleepers;
}

void ManualClock::setWallDate(Date date)
{
    std::lock_guard guard(m_lock);
    // Stores the offset so wallNow() answers `date` now: at 3 s, date 50 stores 47.
    m_wallAtZero = Date { date.secondsSinceReference - toSeconds(m_now.time_since_epoch()) };
}

} // namespace core
