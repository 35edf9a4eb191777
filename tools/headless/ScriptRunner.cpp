/*
 * Carries out a parsed Script command by command against a HeadlessHost. The launch hook is run at
 * most once: just before the first command that is not a setting, or at the end when there is
 * none. execute() turns each command into host calls and answers false only for output and
 * expectation commands; such a failure is reported to `errors` and the run goes on, so one script
 * can show several failures.
 */
#include "headless/ScriptRunner.h"

#include "headless/ViewTreeDump.h"

#include "core/RunLoop.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace headless {

namespace {

// true/false, an integer, a decimal number, or else the text.
core::Value defaultsValue(std::string const& text)
{
    // The order of checks decides the type: "true" and "false" first, then a whole integer, so
    // "42" becomes an integer rather than 42.0, then a finite decimal ("1.5", "1e3" as 1000), and
    // anything else, such as "abc" or "inf", stays text.
    if (text == "true")
        return core::Value(true);
    if (text == "false")
        return core::Value(false);
    long long integer = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), integer);
    if (error == std::errc() && end == text.data() + text.size())
        return core::Value(integer);
    double real = 0;
    auto [realEnd, realError] = std::from_chars(text.data(), text.data() + text.size(), real);
    if (realError == std::errc() && realEnd == text.data() + text.size() && std::isfinite(real))
        return core::Value(real);
    return core::Value(text);
}

} // namespace

ScriptRunner::ScriptRunner(HeadlessHost& host, HeadlessHost::Launch launch, std::ostream& errors)
    : m_host(host)
    , m_launch(std::move(launch))
    , m_errors(errors)
{
}

int ScriptRunner::run(std::string_view scriptText)
{
    std::optional<Script::Error> error;
    Script script = Script::parse(scriptText, error);
    // A parse error is printed as "line N: message" and nothing runs, not even the launch.
    if (error) {
        m_errors << "line " << error->line << ": " << error->message << "\n";
        return BadScript;
    }
    return run(script);
}

int ScriptRunner::run(Script const& script)
{
    bool ok = true;
    for (auto const& command : script.commands) {
        if (!Script::isSetting(command.kind))
            ensureLaunched();
        // execute() comes first so every command still runs after an earlier failure, while `ok`
        // stays false once any command has failed.
        ok = execute(command) && ok;
    }
    // The launch is attempted only once: m_launchTried is set before the hook runs, and launch()'s
    // answer is not looked at, so an app that declines to launch is not tried again.
    ensureLaunched(); // a script of settings alone still starts the app
    // Delivers any fingers still waiting after the last command.
    m_host.flushTouches();
    return ok ? Success : Failed;
}

void ScriptRunner::ensureLaunched()
{
    if (m_launchTried)
        return;
    m_launchTried = true;
    m_host.launch(m_launch);
}

bool ScriptRunner::execute(ScriptCommand const& c)
{
    using K = ScriptCommand::Kind;
    auto const& n = c.numbers;
    auto frame = core::RunLoop::frameDuration();
    switch (c.kind) {
    case K::Screen:
        // A scale of 0 from the parser means the device's current scale is kept.
        m_host.setScreen({ n[0], n[1] }, c.scale > 0 ? c.scale : core::Device::current().scale(), c.phone ? core::Idiom::Phone : core::Idiom::Tablet);
        return true;
    case K::Random: {
        // The parser keeps every value within 32 bits, so this conversion keeps each value as it
        // was written.
        std::vector<std::uint32_t> values(c.integers.begin(), c.integers.end());
        m_host.scriptRandom(std::move(values));
        return true;
    }
    case K::Seed:
        m_host.seedRandom(c.integers[0]);
        return true;
    case K::Defaults:
        m_host.setDefault(c.text, defaultsValue(c.value));
        return true;
    case K::Advance:
        m_host.advance(core::seconds(n[0]));
        return true;
    case K::Frames:
        // The parser limits frame counts to 1'000'000, so the count fits in an int.
        m_host.stepFrames(int(c.integers[0]));
        return true;
    case K::Down:
    case K::Move:
    case K::Up: {
        auto phase = c.kind == K::Down ? ui::TouchPhase::Began : c.kind == K::Move ? ui::TouchPhase::Moved : ui::TouchPhase::Ended;
        m_host.touch(c.integers[0], phase, { n[0], n[1] });
        return true;
    }
    case K::Cancel:
        m_host.cancelTouch(c.integers[0]);
        return true;
    case K::Tap:
        // Taps and drags always use finger 0, with three frames between down and up.
        m_host.touch(0, ui::TouchPhase::Began, { n[0], n[1] });
        m_host.stepFrames(3);
        m_host.touch(0, ui::TouchPhase::Ended, { n[0], n[1] });
        return true;
    case K::Drag: {
        ui::Point from { n[0], n[1] }, to { n[2], n[3] };
        // One move per frame: 0.5 s at 1/60 s frames rounds to 30 steps; 0 s still gives 1 step.
        // Since t reaches 1 on the last step, the final move lands exactly on `to` before the
        // finger goes up.
        int steps = std::max(1, int(std::lround(n[4] / core::toSeconds(frame))));
        m_host.touch(0, ui::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            m_host.stepFrames(1);
            double t = double(i) / steps;
            m_host.touch(0, ui::TouchPhase::Moved, from + (to - from) * t);
        }
        m_host.touch(0, ui::TouchPhase::Ended, to);
        return true;
    }
    case K::Tilt:
        m_host.tilt(n[0], n[1]);
        return true;
    case K::Background:
        m_host.enterBackground();
        return true;
    case K::Foreground:
        m_host.enterForeground();
        return true;
    case K::Type:
        m_host.type(c.text);
        return true;
    case K::Dump: {
        // Downs still waiting are delivered first, so the dump, the snapshot or the trace check
        // sees their effect.
        m_host.flushTouches();
        std::string dump = m_host.dumpViewTree();
        if (c.text.empty()) {
            // Without a file name, each line of the dump becomes its own "dump" trace line.
            std::istringstream lines(dump);
            std::string line;
            while (std::getline(lines, line))
                Trace::record("dump", line);
            return true;
        }
        std::ofstream out(c.text, std::ios::binary | std::ios::trunc);
        out << dump;
        // The stream's state is checked after writing, so a failure to open or to write gives the
        // same message.
        if (!out) {
            m_errors << "line " << c.line << ": could not write the dump to " << c.text << "\n";
            return false;
        }
        return true;
    }
    case K::Snapshot:
        m_host.flushTouches();
        if (!m_host.writeScreenshot(c.text)) {
            m_errors << "line " << c.line << ": could not write the snapshot to " << c.text << "\n";
            return false;
        }
        return true;
    case K::ExpectTrace:
        m_host.flushTouches();
        if (!m_host.trace().contains(c.text)) {
            m_errors << "line " << c.line << ": expected a trace line containing \"" << c.text << "\", found none\n";
            return false;
        }
        return true;
    }
    return true;
}

} // namespace headless
