#pragma once
// Shared helpers of the ui tests: the main run loop on a manual clock, stepped by hand, and a trace
// that records what happened in order as one string.

#include "core/Clock.h"
#include "core/ManualRunLoopDriver.h"
#include "core/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace uitest {

class Trace {
public:
    void add(std::string const& entry)
    {
        if (!m_text.empty())
            m_text += ", ";
        m_text += entry;
    }
    std::string take() { return std::exchange(m_text, {}); }
    std::string const& text() const { return m_text; }

private:
    std::string m_text;
};

// Each test gets the main run loop on a fresh manual clock at time 0, frames at 60 Hz.
class LoopTest : public ::testing::Test {
protected:
    std::shared_ptr<core::ManualClock> clock = std::make_shared<core::ManualClock>();
    core::ManualRunLoopDriver driver { core::RunLoop::main(), clock };
    Trace trace;

    void advance(double seconds) { driver.advance(core::seconds(seconds)); }
    double now() const { return core::toSeconds(clock->now().time_since_epoch()); }
    // Fixtures that own views or layers release them first, then call this.
    void TearDown() override
    {
        // Lets what the test left behind report and the animation system go idle.
        driver.stepFrames(2);
    }
};

} // namespace uitest
