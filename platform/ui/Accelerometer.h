#pragma once
// ui::Accelerometer: the device's tilt readings, in g along the screen's x (right), y (up) and z (out
// of the screen) axes. The shell (an IIO sensor or arrow keys) or the headless host calls deliver()
// with the current reading whenever it changes; the accelerometer keeps the latest one and, while it
// has a delegate, hands it to the delegate on the main run loop once every updateInterval (a repeating
// timer; the first reading one interval after the delegate is set). No delegate: no timer, nothing
// delivered. Before any deliver() the reading is (0, 0, -1) (lying flat, face up).
//
// The delegate is held weakly; one that is gone stops the timer. Main thread only, except that
// deliver() may be called from any thread (it only stores the reading).

#include "core/Clock.h"
#include "core/ScheduledCall.h"

#include <memory>
#include <mutex>

namespace ui {

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(double x, double y, double z) = 0;
};

class Accelerometer {
public:
    // The accelerometer of the current core::Context.
    static Accelerometer& shared();

    std::shared_ptr<AccelerometerDelegate> delegate() const { return m_delegate.lock(); }
    // Starts (or, with null, stops) the readings.
    void setDelegate(std::weak_ptr<AccelerometerDelegate> delegate);
    // Seconds between readings; values at or below zero become the default of 0.1 s.
    double updateInterval() const { return m_updateInterval; }
    void setUpdateInterval(double seconds);

    void deliver(double x, double y, double z);
    struct Reading {
        double x = 0, y = 0, z = -1;
    };
    Reading latest() const;

    // Back to no delegate, the default interval and the resting reading (tests).
    void reset();

private:
    Accelerometer() = default;
    void reschedule();
    void tick();

    std::weak_ptr<AccelerometerDelegate> m_delegate;
    double m_updateInterval = 0.1;
    core::ScheduledCall m_timer;
    mutable std::mutex m_lock;
    Reading m_reading;
};

} // namespace ui
