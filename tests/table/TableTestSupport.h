#pragma once
// Shared helpers of the table tests: a resources folder made once per test program (tiny pictures
// whose names say what they show, a catalogue naming them, short sounds: placing, asking for more,
// pouring, spilling and wiping) installed as the main bundle, sounds played on the recording backend and written to one trace, and a recorder delegate
// that writes every report of an item to the test's trace.

#include "ui/UiTestSupport.h"

#include "table/Accessory.h"
#include "table/AccessoryDelegate.h"

#include "ui/Image.h"

#include <memory>
#include <string>

namespace tabletest {

// The sounds played, paused and resumed since the last call ("play placeCup.wav, ..."), in order.
std::string takeSounds();

inline std::shared_ptr<ui::Image const> picture(std::string const& name)
{
    return ui::Image::named(name);
}

// Writes every report to a trace; answers mode questions with `allowModes`.
class RecorderDelegate : public AccessoryDelegate {
public:
    explicit RecorderDelegate(uitest::Trace& trace) : m_trace(trace) {}

    bool allowModes = true;
    // Called at each pan report (the controller moves the item into the scene at the pan's start).
    std::function<void(Accessory&, ui::PanGestureRecognizer&)> onPan;

    void accessoryWasTouched(std::shared_ptr<Accessory> const&) override { m_trace.add("touched"); }
    void accessoryDidBecomeGestureControlled(std::shared_ptr<Accessory> const&) override { m_trace.add("gesture"); }
    void accessoryDidPan(std::shared_ptr<Accessory> const& item, ui::PanGestureRecognizer& pan) override;
    void accessoryTouchEnded(std::shared_ptr<Accessory> const&) override { m_trace.add("ended"); }
    void accessoryTouchCancelled(std::shared_ptr<Accessory> const&) override { m_trace.add("cancelled"); }
    bool accessoryShouldTransitionToMode(std::shared_ptr<Accessory> const&, AccessoryMode mode) override
    {
        m_trace.add("should " + std::to_string(mode) + (allowModes ? "" : " no"));
        return allowModes;
    }
    void accessoryWasTapped(std::shared_ptr<Accessory> const&, ui::TapGestureRecognizer&) override { m_trace.add("tapped"); }

private:
    uitest::Trace& m_trace;
};

// The manual loop, an empty sound trace at the start, and the views released before the loop is
// stepped at the end.
class TableTest : public uitest::LoopTest {
protected:
    void SetUp() override { takeSounds(); }
};

} // namespace tabletest
