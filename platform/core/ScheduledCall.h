#pragma once
// core::ScheduledCall: the caller's handle on a delayed call, a repeating timer or a frame callback
// scheduled on a RunLoop. Move-only. Destroying or resetting the handle cancels the call, so nobody has
// to remember to unschedule; detach() lets a one-shot call run without a handle.

#include <cstdint>
#include <utility>

namespace core {

class RunLoop;

class ScheduledCall {
public:
    ScheduledCall() = default;
    ScheduledCall(RunLoop* loop, std::uint64_t id) : m_loop(loop), m_id(id) {}
    ScheduledCall(ScheduledCall&& other) noexcept
        : m_loop(std::exchange(other.m_loop, nullptr))
        , m_id(std::exchange(other.m_id, 0))
    {
    }
    ScheduledCall& operator=(ScheduledCall&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_loop = std::exchange(other.m_loop, nullptr);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ScheduledCall(ScheduledCall const&) = delete;
    ScheduledCall& operator=(ScheduledCall const&) = delete;
    ~ScheduledCall() { cancel(); }

    // Whether the call is still scheduled (a one-shot call that ran, or a cancelled one, is not).
    bool isScheduled() const;
    // Unschedules; a cancelled call never runs. Safe from inside the call itself.
    void cancel();
    // Forgets the call without cancelling it.
    void detach()
    {
        m_loop = nullptr;
        m_id = 0;
    }
    std::uint64_t id() const { return m_id; }

private:
    RunLoop* m_loop = nullptr;
    std::uint64_t m_id = 0;
};

} // namespace core
