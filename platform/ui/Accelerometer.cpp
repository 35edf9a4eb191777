/*
 * Provides a per-context shared accelerometer service. deliver stores the latest reading under a
 * lock, and while a delegate is alive a main run loop timer calls tick every update interval to
 * pass that reading on.
 */
#include "ui/Accelerometer.h"

#include "core/Context.h"

#include "core/RunLoop.h"

namespace ui {

Accelerometer& Accelerometer::shared()
{
    return core::Context::current().service<Accelerometer>([] {
        // The run loop is created before this service, so it outlives the reading timer.
        core::RunLoop::main(); // made first: it outlives the reading timer
        return std::shared_ptr<Accelerometer>(new Accelerometer);
    });
}

void Accelerometer::setDelegate(std::weak_ptr<AccelerometerDelegate> delegate)
{
    m_delegate = std::move(delegate);
    reschedule();
}

void Accelerometer::setUpdateInterval(double seconds)
{
    // A zero or negative interval falls back to 0.1 seconds.
    m_updateInterval = seconds > 0 ? seconds : 0.1;
    // Only a running timer is restarted, so setting the interval alone starts no readings.
    if (m_timer.isScheduled())
        reschedule();
}

void Accelerometer::deliver(double x, double y, double z)
{
    // The reading is written and read only under m_lock.
    std::lock_guard lock(m_lock);
    m_reading = { x, y, z };
}

Accelerometer::Reading Accelerometer::latest() const
{
    std::lock_guard lock(m_lock);
    return m_reading;
}

void Accelerometer::reset()
{
    m_delegate.reset();
    m_timer.cancel();
    m_updateInterval = 0.1;
    std::lock_guard lock(m_lock);
    m_reading = {};
}

void Accelerometer::reschedule()
{
    m_timer.cancel();
    if (m_delegate.expired())
        return;
    m_timer = core::RunLoop::main().every(core::seconds(m_updateInterval), [this] { tick(); });
}

void Accelerometer::tick()
{
    auto delegate = m_delegate.lock();
    // Once the delegate is gone, the timer cancels itself.
    if (!delegate) {
        m_timer.cancel();
        return;
    }
    auto reading = latest();
    delegate->accelerometerDidAccelerate(reading.x, reading.y, reading.z);
}

} // namespace ui
