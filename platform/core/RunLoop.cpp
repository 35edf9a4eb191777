/*
 * Timers live twice: by id in m_timers, and in m_queue ordered by (due, seq, id). Frame callbacks
 * keep adding order in a vector, and posted tasks sit in the one mutex-guarded vector other
 * threads touch. seq rises each time a timer is queued, which lets runPending() keep calls
 * scheduled during a turn out of that turn. Ids from nextId() are what ScheduledCall uses to ask
 * about or cancel a call.
 */
#include "core/RunLoop.h"

#include "core/Check.h"

#include "core/Context.h"

#include <algorithm>

namespace core {

bool ScheduledCall::isScheduled() const
{
    // A default, cancelled or detached handle has no loop, so it never counts as scheduled.
    return m_loop && m_loop->isScheduled(m_id);
}

void ScheduledCall::cancel()
{
    if (m_loop)
        m_loop->cancel(m_id);
    m_loop = nullptr;
    m_id = 0;
}

RunLoop& RunLoop::main()
{
    auto& context = Context::current();
    return context.service<RunLoop>([&context] {
        auto loop = std::make_shared<RunLoop>();
        // What is still queued holds objects of every layer; they go while every service exists.
        context.onClose([weak = std::weak_ptr<RunLoop>(loop)] {
            // The hook holds the loop weakly so it does not keep it alive; a loop already gone has
            // nothing to discard.
            if (auto strong = weak.lock())
                strong->discardPending();
        });
        return loop;
    });
}

RunLoop::RunLoop()
    : RunLoop(std::make_shared<SystemClock>())
{
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{
}

RunLoop::~RunLoop() = default;

void RunLoop::setClock(std::shared_ptr<Clock> clock)
{
    ZORBEL_CHECK(clock, "give the run loop a clock");
    m_clock = std::move(clock);
}

ScheduledCall RunLoop::after(Duration delay, std::function<void()> call)
{
    auto id = nextId();
    // A negative delay is clamped to zero. The call is then due at once, but its fresh seq is
    // above the running turn's limit, so it still waits for a later turn.
    Timer timer { std::move(call), now() + std::max(delay, Duration::zero()), Duration::zero(), ++m_lastSeq };
    m_queue.emplace(timer.due, timer.seq, id);
    m_timers.emplace(id, std::move(timer));
    return ScheduledCall(this, id);
}

ScheduledCall RunLoop::every(Duration interval, std::function<void()> call)
{
    ZORBEL_CHECK(interval > Duration::zero(), "a repeating timer needs a positive interval");
    // Raising the interval to at least one tick keeps the repeat loop in runPending() advancing; a
    // zero interval would also mark the timer as one-shot.
    interval = std::max(interval, Duration(1));
    auto id = nextId();
    Timer timer { std::move(call), now() + interval, interval, ++m_lastSeq };
    m_queue.emplace(timer.due, timer.seq, id);
    m_timers.emplace(id, std::move(timer));
    return ScheduledCall(this, id);
}

ScheduledCall RunLoop::onFrame(std::function<void()> call, int frameInterval)
{
    auto id = nextId();
    // addedAtFrame is the frame count now. Added at count 10 with interval 3, the callback skips
    // frames 11 and 12 and runs on 13, 16 and so on.
    m_frameCallbacks.emplace_back(id, FrameCallback { std::move(call), std::max(frameInterval, 1), m_frameCount });
    if (m_frameCallbackAdded) {
        auto added = m_frameCallbackAdded;
        added();
    }
    return ScheduledCall(this, id);
}

void RunLoop::post(std::function<void()> task)
{
    // The wake-up is copied under the lock and called outside it, so it never runs while
    // m_postLock is held.
    std::function<void()> wakeUp;
    {
        std::lock_guard guard(m_postLock);
        m_posted.push_back(std::move(task));
        wakeUp = m_wakeUp;
    }
    if (wakeUp)
        wakeUp();
}

void RunLoop::setWakeUp(std::function<void()> wakeUp)
{
    std::lock_guard guard(m_postLock);
    m_wakeUp = std::move(wakeUp);
}

bool RunLoop::isScheduled(std::uint64_t id) const
{
    if (m_timers.contains(id))
        return true;
    return std::any_of(m_frameCallbacks.begin(), m_frameCallbacks.end(), [id](auto const& entry) { return entry.first == id; });
}

void RunLoop::cancel(std::uint64_t id)
{
    if (auto it = m_timers.find(id); it != m_timers.end()) {
        m_queue.erase({ it->second.due, it->second.seq, id });
        m_timers.erase(it);
        return;
    }
    // Frame callbacks are erased in place; runFrame() iterates over ids, not positions.
    std::erase_if(m_frameCallbacks, [id](auto const& entry) { return entry.first == id; });
}

bool RunLoop::runPending()
{
    bool ran = false;

    // Tasks are swapped out under the lock and run without it, so a task may post again; what it
    // posts waits for the next turn.
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard guard(m_postLock);
        posted.swap(m_posted);
    }
    for (auto& task : posted) {
        task();
        ran = true;
    }

    // Only calls scheduled before this turn began take part in it.
    std::uint64_t seqLimit = m_lastSeq;
    TimePoint current = now();
    for (;;) {
        // Finds the first entry that is not yet due or was queued before this turn. With seqLimit
        // 5, a due entry of seq 7 is passed over, while a due entry of seq 4 runs.
        auto next = std::find_if(m_queue.begin(), m_queue.end(), [&](auto const& entry) {
            return std::get<0>(entry) > current || std::get<1>(entry) <= seqLimit;
        });
        if (next == m_queue.end() || std::get<0>(*next) > current)
            break;
        auto id = std::get<2>(*next);
        m_queue.erase(next);
        auto& timer = m_timers.at(id);
        // Copy the call: it may cancel itself or schedule others while it runs.
        auto call = timer.call;
        if (timer.interval > Duration::zero()) {
            // A late repeating timer fires once and then keeps its rhythm from now.
            do
                timer.due += timer.interval;
            while (timer.due <= current);
            // With interval 10 ms, due 0 and now 35 ms, the loop above gives due 40 ms: one call
            // now, the next at 40 ms.
            timer.seq = ++m_lastSeq;
            m_queue.emplace(timer.due, timer.seq, id);
        } else {
            // A one-shot timer is erased before its call runs, so inside the call isScheduled() is
            // false and cancelling does nothing.
            m_timers.erase(id);
        }
        call();
        ran = true;
    }
    return ran;
}

void RunLoop::runFrame()
{
    runPending();
    ++m_frameCount;
    // Callbacks added during this frame wait for the next; removed ones are skipped.
    std::vector<std::uint64_t> ids;
    ids.reserve(m_frameCallbacks.size());
    for (auto const& [id, callback] : m_frameCallbacks)
        ids.push_back(id);
    for (auto id : ids) {
        // Each id is looked up afresh, since an earlier callback may have cancelled it or added
        // others.
        auto it = std::find_if(m_frameCallbacks.begin(), m_frameCallbacks.end(), [id](auto const& entry) { return entry.first == id; });
        if (it == m_frameCallbacks.end())
            continue;
        auto const& callback = it->second;
        if ((m_frameCount - callback.addedAtFrame) % std::uint64_t(callback.frameInterval) != 0)
            continue;
        auto call = callback.call;
        call();
    }
}

std::optional<TimePoint> RunLoop::nextDue() const
{
    if (m_queue.empty())
        return std::nullopt;
    return std::get<0>(*m_queue.begin());
}

bool RunLoop::hasPostedTasks() const
{
    std::lock_guard guard(m_postLock);
    return !m_posted.empty();
}

bool RunLoop::hasFrameCallbacks() const
{
    return !m_frameCallbacks.empty();
}

void RunLoop::discardPending()
{
    // Destroying a call may schedule another; drop until nothing is left.
    for (int round = 0; round < 100; ++round) {
        std::vector<std::function<void()>> posted;
        {
            std::lock_guard guard(m_postLock);
            posted.swap(m_posted);
        }
        auto timers = std::move(m_timers);
        m_timers.clear();
        m_queue.clear();
        auto frames = std::move(m_frameCallbacks);
        m_frameCallbacks.clear();
        if (posted.empty() && timers.empty() && frames.empty())
            return;
    }
}

bool RunLoop::runUntil(std::function<bool()> const& done, Duration timeout)
{
    ZORBEL_CHECK(m_driver, "RunLoop::runUntil needs a driver (ManualRunLoopDriver or GLibRunLoopDriver)");
    // If the check lets execution go on, the condition is simply answered as it stands, without
    // running anything.
    if (!m_driver)
        return done();
    return m_driver->runUntil(done, timeout);
}

} // namespace core
