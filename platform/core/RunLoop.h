#pragma once
// core::RunLoop: the main thread's scheduler. It owns every delayed call, repeating timer and frame
// callback and the main queue that other threads post to. Everything except post() is main-thread only.
//
// Order of one turn: posted tasks (in posting order), then the timers and delayed calls that are due
// (in due-time order, and in scheduling order at equal times), then - on a frame turn - the frame
// callbacks (in the order they were added). A call scheduled during a turn never runs in that same
// turn, so a zero delay always runs on a later turn, never inside the call that scheduled it.
//
// Who drives it: a backend. ManualRunLoopDriver (tests, headless host) moves a ManualClock and steps
// frames at 60 Hz; GLibRunLoopDriver (the real app) runs it from the GLib main loop, with frames from
// a 60 Hz source or from whoever calls runFrame() (the GTK frame clock).

#include "core/Clock.h"
#include "core/ScheduledCall.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace core {

class RunLoopDriver;

class RunLoop {
public:
    // The main loop of the current core::Context, with the system clock until setClock() is called.
    static RunLoop& main();

    RunLoop();
    explicit RunLoop(std::shared_ptr<Clock> clock);
    ~RunLoop();
    RunLoop(RunLoop const&) = delete;
    RunLoop& operator=(RunLoop const&) = delete;

    // Installs the clock; do it before anything is scheduled.
    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const { return *m_clock; }
    // The clock for those that must keep it (a background job's sleep).
    std::shared_ptr<Clock> const& sharedClock() const { return m_clock; }
    TimePoint now() const { return m_clock->now(); }
    Date wallNow() const { return m_clock->wallNow(); }

    // Runs `call` once, `delay` from now (a delay of zero or less: on a later turn).
    [[nodiscard]] ScheduledCall after(Duration delay, std::function<void()> call);
    // Runs `call` every `interval`, the first time one interval from now, until cancelled.
    [[nodiscard]] ScheduledCall every(Duration interval, std::function<void()> call);
    // Runs `call` on every `frameInterval`-th frame (1: every frame), until cancelled.
    [[nodiscard]] ScheduledCall onFrame(std::function<void()> call, int frameInterval = 1);
    // Called (on the main thread) each time a frame callback is added: a frame provider that rests
    // while nothing moves wakes up. One at a time; null removes it.
    void setFrameCallbackAdded(std::function<void()> added) { m_frameCallbackAdded = std::move(added); }

    // Fire-and-forget: runs `call` with the target after `delay`, skipped when the target is gone by
    // then. The loop holds the target weakly.
    template<class T>
    void afterWeak(Duration delay, std::weak_ptr<T> target, std::function<void(T&)> call)
    {
        after(delay, [target = std::move(target), call = std::move(call)] {
            if (auto strong = target.lock())
                call(*strong);
        }).detach();
    }

    // Drops every posted task, timer and frame callback unrun (the context does it as it goes).
    void discardPending();

    // Thread-safe: queues `task` for the main thread's next turn.
    void post(std::function<void()> task);

    // Whether a call is still scheduled; cancels one. Used by ScheduledCall.
    bool isScheduled(std::uint64_t id) const;
    void cancel(std::uint64_t id);

    // --- Driving (backends and tests) ---

    // One turn: posted tasks, then the timers due at the clock's now. Returns whether anything ran.
    bool runPending();
    // One frame turn: runPending(), then every frame callback whose interval this frame meets.
    void runFrame();
    // Earliest due time of a timer or delayed call; nothing when none is scheduled.
    std::optional<TimePoint> nextDue() const;
    bool hasPostedTasks() const;
    bool hasFrameCallbacks() const;
    // Frames run so far.
    std::uint64_t frameCount() const { return m_frameCount; }
    // Nominal time between frames (60 Hz).
    static constexpr Duration frameDuration() { return Duration(16'666'667); }

    // Runs the loop in place until `done` answers true or `timeout` of this loop's clock has passed;
    // answers whether `done` held. Needs a driver.
    bool runUntil(std::function<bool()> const& done, Duration timeout);
    void setDriver(RunLoopDriver* driver) { m_driver = driver; }
    RunLoopDriver* driver() const { return m_driver; }
    // Called by post() from any thread so that a sleeping driver wakes.
    void setWakeUp(std::function<void()> wakeUp);

private:
    struct Timer {
        std::function<void()> call;
        TimePoint due;
        Duration interval {}; // zero for a one-shot call
        std::uint64_t seq = 0; // scheduling order, renewed when a timer is rescheduled
    };
    struct FrameCallback {
        std::function<void()> call;
        int frameInterval = 1;
        std::uint64_t addedAtFrame = 0;
    };

    std::uint64_t nextId() { return ++m_lastId; }

    std::shared_ptr<Clock> m_clock;
    RunLoopDriver* m_driver = nullptr;
    std::uint64_t m_lastId = 0;
    std::uint64_t m_lastSeq = 0;
    std::uint64_t m_frameCount = 0;
    std::map<std::uint64_t, Timer> m_timers; // by id
    std::set<std::tuple<TimePoint, std::uint64_t, std::uint64_t>> m_queue; // (due, seq, id)
    std::vector<std::pair<std::uint64_t, FrameCallback>> m_frameCallbacks; // in adding order

    mutable std::mutex m_postLock;
    std::vector<std::function<void()>> m_posted;
    std::function<void()> m_wakeUp;
    std::function<void()> m_frameCallbackAdded;
};

// A backend that runs a RunLoop.
class RunLoopDriver {
public:
    virtual ~RunLoopDriver() = default;
    virtual bool runUntil(std::function<bool()> const& done, Duration timeout) = 0;
};

} // namespace core
