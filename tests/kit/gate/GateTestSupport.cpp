/*
 * Helpers for the gate tests: a UTC date builder, fixture setup and teardown, screen selection,
 * showing the gate with recording blocks, and simulated taps and typing through the key window.
 * SetUp registers the kit's fonts once per process, pins the wall date, time zone and language,
 * and makes a tablet window. showGate fills the `gate` field, which typeOnPad and enterButton
 * dereference, so it must run before them. Its blocks append "completion@<ms>" or "failure@<ms>"
 * to the trace, and answerAfter takes and parses that entry.
 */
#include "GateTestSupport.h"

#include "KeluBrimble/KDTextFieldYear.h"
#include "KeluBrimble/KDUtils.h"

#include "ui/Font.h"
#include "ui/Keyboard.h"

#include <ctime>

namespace gatetest {

// timegm reads the fields as UTC whatever the local zone is, and the reference-date offset turns
// Unix seconds into a core::Date. For example, (2026, 6, 15) with the default noon gives tm_year
// 126 and tm_mon 5.
core::Date utcDate(int year, int month, int day, int hour, int minute)
{
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return core::Date { double(timegm(&fields)) - core::kReferenceDateUnixSeconds };
}

void GateTest::SetUp()
{
    // The static lambda runs once per process, so a failed registration fails every later SetUp
    // too. `ok` sits last in the `&&` chain, so the second font is still registered after the
    // first one fails.
    static bool const fontsRegistered = [] {
        auto kit = KDUtils::frameworkBundle();
        if (!kit)
            return false;
        bool ok = true;
        for (auto name : { KDParentalLock::kBlackFontName, KDParentalLock::kLightFontName }) {
            auto file = kit->pathForFile(std::string(name) + ".otf");
            ok = file && ui::Font::registerFontFile(*file, name) && ok;
        }
        return ok;
    }();
    ASSERT_TRUE(fontsRegistered) << "the kit bundle of the build holds both fonts";
    // This is the same date that currentYear() returns. Pinning the zone to UTC keeps it in step
    // with utcDate.
    clock->setWallDate(utcDate(2026, 6, 15));
    core::Device::current().setTimeZone("UTC");
    core::Device::current().setPreferredLanguages({ "en" });
    useScreen({ 768, 1024 });
}

void GateTest::TearDown()
{
    // The gate, then the keyboard, go first, and one second of loop time passes while the window
    // still exists. After that the window is released and the base teardown runs.
    if (gate)
        gate->removeFromSuperview();
    gate.reset();
    ui::Keyboard::shared()->hide();
    advance(1);
    window.reset();
    LoopTest::TearDown();
}

void GateTest::useScreen(core::ScreenSize size)
{
    // A width of 768 or more counts as a tablet at scale 1. For example, {375, 667} is a phone at
    // scale 2. Each call replaces the previous window with a new key window.
    bool const phone = size.width < 768;
    core::Device::current().setScreen(size, phone ? 2 : 1, phone ? core::Idiom::Phone : core::Idiom::Tablet);
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
}

std::shared_ptr<KDParentalLock> GateTest::showGate()
{
    gate = KDParentalLock::view();
    gate->displayWithCompletion([this] { trace.add("completion@" + std::to_string(ms())); }, [this] { trace.add("failure@" + std::to_string(ms())); });
    return gate;
}

void GateTest::tap(ui::Point at)
{
    // Each tap moves the touch clock on by 10 ms, so taps get increasing timestamps. Began and
    // Ended share one time.
    touchTime += 0.01;
    window->sendTouches({ { 1, ui::TouchPhase::Began, at } }, core::TimePoint(core::seconds(touchTime)));
    window->sendTouches({ { 1, ui::TouchPhase::Ended, at } }, core::TimePoint(core::seconds(touchTime)));
}

void GateTest::tapView(ui::View const& view)
{
    tap(view.convertPointToView(view.bounds().center(), nullptr));
}

void GateTest::typeOnPad(std::string const& digits)
{
    // This needs a gate from showGate. The half-second wait lets the pad come up before keyFor is
    // asked for keys.
    tapView(*gate->yearTextView());
    advance(0.5);
    for (char digit : digits)
        tapView(*ui::Keyboard::shared()->keyFor(digit));
}

std::shared_ptr<ui::Button> GateTest::enterButton() const
{
    // Only the disclaimer's direct subviews are searched. The first Button found wins, and null is
    // returned when there is none.
    for (auto const& view : gate->disclaimerView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            return button;
    }
    return nullptr;
}

std::pair<std::string, int> GateTest::answerAfter(int start)
{
    // take() empties the trace. A comma or a missing '@' means the trace does not hold exactly one
    // answer, so the raw text comes back with -1. For example, "failure@1520" with start 1000
    // gives {"failure", 520}.
    std::string text = trace.take();
    auto at = text.find('@');
    if (at == std::string::npos || text.find(',') != std::string::npos)
        return { text, -1 };
    return { text.substr(0, at), std::stoi(text.substr(at + 1)) - start };
}

} // namespace gatetest
