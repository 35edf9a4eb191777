#pragma once
// core::ManualRunLoopDriver: drives a RunLoop on a ManualClock, for tests and the headless host.
// Frames fall on a fixed 60 Hz grid counted from the driver's creation; advancing the clock runs every
// timer and frame on the way in time order (timers before the frame at equal times), with the clock set
// to each event's time while it runs.

#include "core/RunLoop.h"

namespace core {

class ManualRunLoopDriver final : public RunLoopDriver {
public:
    // Installs `clock` in `loop` and itself as the loop's driver.
    ManualRunLoopDriver(RunLoop& loop, std::shared_ptr<ManualClock> clock);
    ~ManualRunLoopDriver() override;

    // Moves time forward by `duration`, running frames at 60 Hz and everything that falls due.
    void advance(Duration duration);
    // Runs the next `count` frames (and everything due before each).
    void stepFrames(int count);
    // Runs posted tasks and calls due now, turn after turn, until nothing is left at this time.
    void settle();

    // Frame by frame until `done` or the timeout (of the manual clock).
    bool runUntil(std::function<bool()> const& done, Duration timeout) override;

    ManualClock& clock() { return *m_clock; }
    RunLoop& loop() { return m_loop; }

private:
    TimePoint frameTime(std::uint64_t index) const;

    RunLoop& m_loop;
    std::shared_ptr<ManualClock> m_clock;
    TimePoint m_origin;
    std::uint64_t m_framesRun = 0;
};

} // namespace core
