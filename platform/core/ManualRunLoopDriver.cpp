/*
 * Steps a RunLoop through simulated time. advance walks from the clock's current value to a
 * target. At each step it picks the earlier of the next due timer and the next 60 Hz frame, moves
 * the clock there, and settles before and after each frame. stepFrames and runUntil are built on
 * advance. m_framesRun and m_origin together fix when the next frame falls.
 */
#include "core/ManualRunLoopDriver.h"

#include "core/Check.h"


namespace core {

namespace {
// A zero-delay call that keeps rescheduling itself would otherwise spin at one instant for ever.
constexpr int kMaxTurnsAtOneInstant = 10000;
} // namespace

ManualRunLoopDriver::ManualRunLoopDriver(RunLoop& loop, std::shared_ptr<ManualClock> clock)
    : m_loop(loop)
    , m_clock(std::move(clock))
{
    m_loop.setClock(m_clock);
    m_loop.setDriver(this);
    // The grid starts at the clock's time at construction, so frame 1 falls 1/60 s after it.
    m_origin = m_clock->now();
}

ManualRunLoopDriver::~ManualRunLoopDriver()
{
    if (m_loop.driver() == this)
        m_loop.setDriver(nullptr);
}

// Each index is scaled from the origin, not added to the previous frame: frame 1 is 16666666 ns
// after the origin, frame 3 exactly 50000000 ns.
TimePoint ManualRunLoopDriver::frameTime(std::uint64_t index) const
{
    // Exact 60 Hz grid in integer nanoseconds: no drift however many frames run.
    return m_origin + Duration(std::int64_t(index * 1'000'000'000ull / 60));
}

void ManualRunLoopDriver::settle()
{
    for (int turn = 0; turn < kMaxTurnsAtOneInstant; ++turn) {
        if (!m_loop.runPending())
            return;
    }
    ZORBEL_CHECK(false, "calls keep rescheduling themselves at one instant; use a positive delay");
}

void ManualRunLoopDriver::advance(Duration duration)
{
    TimePoint target = m_clock->now() + duration;
    settle();
    for (;;) {
        TimePoint nextFrame = frameTime(m_framesRun + 1);
        auto nextTimer = m_loop.nextDue();
        // Only a timer strictly before the next frame runs here. One due at the frame's own
        // instant runs in the settle() after the clock reaches the frame, before runFrame.
        if (nextTimer && *nextTimer < nextFrame && *nextTimer <= target) {
            m_clock->advanceTo(*nextTimer);
            settle();
            continue;
        }
        // A frame exactly at the target still runs; only one beyond it ends the loop, and the
        // clock then moves the rest of the way.
        if (nextFrame > target)
            break;
        m_clock->advanceTo(nextFrame);
        settle();
        ++m_framesRun;
        m_loop.runFrame();
        settle();
    }
    m_clock->advanceTo(target);
    settle();
}

void ManualRunLoopDriver::stepFrames(int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint64_t before = m_framesRun;
        TimePoint target = frameTime(m_framesRun + 1);
        // Moves exactly to the next grid point, or by zero when the clock is already at or past
        // it.
        advance(std::max(target - m_clock->now(), Duration::zero()));
        if (m_framesRun == before) {
            // Only when the clock was moved by hand exactly onto the grid point: run it now.
            ++m_framesRun;
            m_loop.runFrame();
            settle();
        }
    }
}

bool ManualRunLoopDriver::runUntil(std::function<bool()> const& done, Duration timeout)
{
    TimePoint deadline = m_clock->now() + timeout;
    settle();
    while (!done()) {
        // Checked before each step, so with a zero timeout the result is true only when done
        // already holds after settling, and time does not move.
        if (m_clock->now() >= deadline)
            return false;
        TimePoint nextFrame = frameTime(m_framesRun + 1);
        // At most one frame per step, so done is checked after every frame and time stops exactly
        // at the deadline.
        advance(std::min(nextFrame, deadline) - m_clock->now());
    }
    return true;
}

} // namespace core
