#pragma once
// Shared fixture of the gate's tests: the main run loop on a manual clock whose wall date is in the
// middle of 2026 (UTC), a key window of the simulated screen, the kit's fonts registered from the kit
// bundle the build made, and helpers that tap, type and find the card's parts. Main thread.

#include "ui/UiTestSupport.h"

#include "KeluBrimble/KDParentalLock.h"

#include "ui/Button.h"
#include "ui/Window.h"

#include "core/Device.h"

#include <memory>
#include <string>
#include <utility>

namespace gatetest {

// Seconds since the reference date of a UTC date and time.
core::Date utcDate(int year, int month, int day, int hour = 12, int minute = 0);

class GateTest : public uitest::LoopTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A screen of `size` (a phone below 768 points wide), with a fresh key window.
    void useScreen(core::ScreenSize size);
    // A new gate shown with blocks that record "completion" / "failure" and the time in ms.
    std::shared_ptr<KDParentalLock> showGate();

    void tap(ui::Point at);
    void tapView(ui::View const& view);
    // Taps the field, waits until the pad is up and types `digits` on it.
    void typeOnPad(std::string const& digits);
    std::shared_ptr<ui::Button> enterButton() const;
    // The one answer in the trace ("completion" / "failure", or all of the trace when it holds not
    // exactly one) and how many ms after `start` it came; the trace is emptied.
    std::pair<std::string, int> answerAfter(int start);
    int currentYear() const { return 2026; }
    int ms() const { return int(now() * 1000 + 0.5); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<KDParentalLock> gate;
    double touchTime = 0;
};

} // namespace gatetest
