// The accelerometer: the latest reading reaches the delegate at the update interval, and only while
// there is a delegate.

#include "UiTestSupport.h"

#include "ui/Accelerometer.h"

#include <gtest/gtest.h>

namespace {

// Tilt writes each reading to the trace as x/y/z with one decimal. The fixture pointer it receives
// is ignored.
class Tilt : public ui::AccelerometerDelegate {
public:
    explicit Tilt(uitest::Trace& trace, uitest::LoopTest* test) : m_trace(trace) { (void)test; }
    void accelerometerDidAccelerate(double x, double y, double z) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f/%.1f/%.1f", x, y, z);
        m_trace.add(text);
    }

private:
    uitest::Trace& m_trace;
};

class AccelerometerReadings : public uitest::LoopTest {
protected:
    ui::Accelerometer& accelerometer = ui::Accelerometer::shared();
    // The accelerometer is shared by every test, so its delegate, interval and readings are reset
    // after each one.
    void TearDown() override
    {
        accelerometer.reset();
        LoopTest::TearDown();
    }
};

TEST_F(AccelerometerReadings, TheLatestReadingArrivesAtEachInterval)
{
    // This reading arrives before any delegate is set, and it is never traced.
    accelerometer.deliver(0.5, 0, -1);
    advance(1);
    auto tilt = std::make_shared<Tilt>(trace, this);
    accelerometer.setUpdateInterval(0.25);
    accelerometer.setDelegate(tilt);
    // With a 0.25 s interval, nothing arrives by 0.2 s, and one reading arrives by 0.3 s: only the
    // later of the two deliveries. The next 0.5 s holds two more ticks, at 0.5 s and 0.75 s, and
    // each repeats that latest reading.
    accelerometer.deliver(0.1, 0.2, -0.9);
    accelerometer.deliver(0.2, 0.2, -0.9);
    advance(0.2);
    EXPECT_EQ(trace.take(), "");
    advance(0.1);
    EXPECT_EQ(trace.take(), "0.2/0.2/-0.9");
    advance(0.5);
    EXPECT_EQ(trace.take(), "0.2/0.2/-0.9, 0.2/0.2/-0.9");
    accelerometer.setDelegate({});
    advance(1);
    EXPECT_EQ(trace.take(), "");
}

TEST_F(AccelerometerReadings, ADelegateThatIsGoneStopsTheReadings)
{
    auto tilt = std::make_shared<Tilt>(trace, this);
    // An interval of 0 is replaced by 0.1. With nothing delivered since the reset, the reading is
    // 0/0/-1.
    accelerometer.setUpdateInterval(0);
    EXPECT_DOUBLE_EQ(accelerometer.updateInterval(), 0.1);
    accelerometer.setDelegate(tilt);
    advance(0.1);
    EXPECT_EQ(trace.take(), "0.0/0.0/-1.0");
    // Once the test's last reference to the delegate is gone, readings stop, so the accelerometer
    // does not keep the delegate alive.
    tilt.reset();
    advance(1);
    EXPECT_EQ(trace.take(), "");
}

} // namespace
