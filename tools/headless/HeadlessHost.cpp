/*
 * Runs the app with no window system. A manual clock and run loop driver move time only when
 * asked, and each host gets its own temporary folder for user defaults and data. Notifications,
 * log lines, sounds, HTTP requests and analytics events become trace lines through global taps
 * installed by the constructor and removed by the destructor. Each input call (touch, tilt,
 * typing, background, foreground) records a line, hands the event to the current window and,
 * except tilt, settles the run loop so its effects land before the next call. Finger downs are
 * held and sent together at the next other input or time step, and only one host may exist at a
 * time.
 */
#include "headless/HeadlessHost.h"

#include "core/Check.h"

#include "headless/ViewTreeDump.h"

#include "shell/ArrowKeyTilt.h"
#include "shell/SoftwareRenderer.h"

#include "ui/Accelerometer.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/RenderTree.h"

#include "core/Json.h"
#include "media/AudioEngine.h"
#include "media/AudioEvent.h"
#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "services/DataDirectory.h"

#include <cstdlib>
#include <sstream>

namespace headless {

namespace {

// The one live host: the constructor requires it to be null and sets it, and the destructor clears
// it.
HeadlessHost*& currentHost()
{
    static HeadlessHost* host = nullptr;
    return host;
}

// mkdtemp replaces the XXXXXX with a unique suffix and creates the folder. If that fails, a fixed
// shared name is used instead, and the destructor removes that folder as well.
std::filesystem::path makeTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zorbel-headless-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return std::filesystem::temp_directory_path() / "zorbel-headless";
    return pattern;
}

std::string point(ui::Point p)
{
    return ViewTreeDump::number(p.x) + "," + ViewTreeDump::number(p.y);
}

// Stationary is traced as "move", the same as Moved, so the trace does not tell them apart.
char const* phaseWord(ui::TouchPhase phase)
{
    switch (phase) {
    case ui::TouchPhase::Began:
        return "down";
    case ui::TouchPhase::Moved:
    case ui::TouchPhase::Stationary:
        return "move";
    case ui::TouchPhase::Ended:
        return "up";
    case ui::TouchPhase::Cancelled:
        return "cancel";
    }
    return "?";
}

} // namespace

HeadlessHost::HeadlessHost()
    : m_clock(std::make_shared<core::ManualClock>())
    , m_driver(std::make_unique<core::ManualRunLoopDriver>(core::RunLoop::main(), m_clock))
    , m_trace(std::make_unique<Trace>(m_clock))
    , m_defaultsDirectory(makeTemporaryFolder())
{
    ZORBEL_CHECK(!currentHost(), "only one headless host at a time: destroy the old one first");
    currentHost() = this;
    // The folder is set before resetStandard, so the fresh standard defaults start from this
    // host's empty folder and not from an earlier run's.
    core::UserDefaults::setStandardDirectory(m_defaultsDirectory);
    core::UserDefaults::resetStandard();
    services::DataDirectory::setOverride(m_defaultsDirectory / "data");
    m_trace->start();
    // Every posted notification becomes one trace line, with userInfo added only when it is
    // non-null and can be serialized.
    core::NotificationCenter::defaultCenter().setTap([](core::Notification const& n) {
        std::string text = n.name + " object=" + (n.object ? n.object->className() : std::string("null"));
        if (!n.userInfo.isNull()) {
            if (auto json = core::Json::serialize(n.userInfo))
                text += " userInfo=" + *json;
        }
        Trace::record("notification", text);
    });
    m_logSink = core::Log::addSink([](core::LogLevel level, std::string const& line) {
        Trace::record(level == core::LogLevel::System ? "system" : "debug", line);
    });
    // Sounds keep their real timing on the manual clock but reach no device; each event is a line.
    media::AudioEngine::shared().configure(media::AudioEngineMode::Recording, core::RunLoop::main());
    media::AudioEngine::shared().setListener([](media::AudioEvent const& event) {
        Trace::record("sound", std::string(media::toString(event.kind)) + " " + event.name
                + " loops=" + std::to_string(event.numberOfLoops) + " volume=" + ViewTreeDump::number(event.volume));
    });
    m_httpObserver = net::HttpClient::addObserver([](net::HttpRequestRecord const& request) {
        Trace::record("http", std::string(net::methodName(request.method)) + " " + request.address
                + (request.body.empty() ? std::string() : " body=" + request.body));
    });
    m_analyticsObserver = services::AnalyticsObservers::add([](services::AnalyticsEvent const& event) {
        std::string text = event.client + " " + event.name;
        if (!event.properties.empty()) {
            if (auto json = core::Json::serialize(core::Value(event.properties)))
                text += " properties=" + *json;
        }
        Trace::record("analytics", text);
    });
}

HeadlessHost::~HeadlessHost()
{
    core::NotificationCenter::defaultCenter().setTap(nullptr);
    m_logSink.reset();
    m_httpObserver.reset();
    m_analyticsObserver.reset();
    media::AudioEngine::shared().setListener(nullptr);
    m_delegate.reset(); // its start-up job ends with it, before the services it uses
    // Pending defaults are written while the folder is still set, before the directory is cleared
    // and the folder is removed below.
    core::UserDefaults::standard().synchronize();
    core::UserDefaults::setStandardDirectory({});
    services::DataDirectory::setOverride(std::nullopt);
    std::error_code error;
    std::filesystem::remove_all(m_defaultsDirectory, error);
    m_trace->stop();
    currentHost() = nullptr;
}

core::Duration HeadlessHost::elapsed() const
{
    // Virtual time since the manual clock's epoch, a default-constructed TimePoint; it changes
    // only through advance, stepFrames or the driver's settling.
    return m_clock->now() - core::TimePoint {};
}

void HeadlessHost::setScreen(core::ScreenSize size, double scale, core::Idiom idiom)
{
    core::Device::current().setScreen(size, scale, idiom);
    ui::Image::clearNamedCache(); // the @2x choice depends on the scale
}

void HeadlessHost::setDefault(std::string const& key, core::Value value)
{
    core::UserDefaults::standard().setObject(key, std::move(value));
    // The value is written through at once, not left for a later synchronize.
    core::UserDefaults::standard().synchronize();
}

void HeadlessHost::scriptRandom(std::vector<std::uint32_t> values)
{
    core::RandomSource::shared().script(std::move(values));
}

void HeadlessHost::seedRandom(std::uint64_t seed)
{
    core::RandomSource::shared().seed(seed);
}

// A null hook, or a hook that returns no delegate, records a system line and returns false without
// calling Application. Otherwise settle runs the work queued by the launch before returning.
bool HeadlessHost::launch(Launch const& launch)
{
    m_delegate = launch ? launch() : nullptr;
    if (!m_delegate) {
        Trace::record("system", "The launch hook made no application delegate");
        return false;
    }
    bool ok = ui::Application::shared().launch(m_delegate);
    m_driver->settle();
    return ok;
}

std::shared_ptr<ui::Window> HeadlessHost::window() const
{
    // The key window wins; the delegate's window is used only when there is no key window.
    if (auto key = ui::Window::keyWindow())
        return key;
    return m_delegate ? m_delegate->window() : nullptr;
}

void HeadlessHost::advance(core::Duration duration)
{
    // Held finger downs go out before time moves, so they reach the window at the moment they were
    // given, not after the advance.
    flushTouches();
    m_driver->advance(duration);
}

void HeadlessHost::stepFrames(int count)
{
    flushTouches();
    m_driver->stepFrames(count);
}

void HeadlessHost::touch(std::uint64_t fingerId, ui::TouchPhase phase, ui::Point location)
{
    Trace::record("input", std::string(phaseWord(phase)) + " " + std::to_string(fingerId) + " " + point(location));
    if (phase == ui::TouchPhase::Began) {
        // A finger already waiting (down twice in one step) goes first on its own.
        for (auto const& pending : m_pendingDowns)
            if (pending.fingerId == fingerId)
                flushTouches();
        // The finger's location is kept from the moment of its down, so cancelTouch works even
        // before the down is flushed. For example, down 1 then down 2 in one step are queued and
        // sent as one two-finger set, while down 1 twice sends the first down alone before queuing
        // the second.
        m_fingers[fingerId] = location;
        m_pendingDowns.push_back({ fingerId, phase, location });
        return;
    }
    // Any non-down phase first sends the held downs, so a finger's move or up never reaches the
    // window before its down.
    flushTouches();
    if (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled)
        m_fingers.erase(fingerId);
    else
        m_fingers[fingerId] = location;
    if (auto w = window())
        w->sendTouches({ { fingerId, phase, location } }, core::RunLoop::main().now());
    m_driver->settle();
}

void HeadlessHost::cancelTouch(std::uint64_t fingerId)
{
    // An unknown or already lifted finger is ignored. Otherwise the cancel goes through touch at
    // the last known location, so it is traced like any other input.
    auto it = m_fingers.find(fingerId);
    if (it == m_fingers.end())
        return;
    touch(fingerId, ui::TouchPhase::Cancelled, it->second);
}

void HeadlessHost::flushTouches()
{
    if (m_pendingDowns.empty())
        return;
    // clear makes the member empty again, because a moved-from vector's contents are unspecified.
    // With no window the downs are dropped, but the loop is still settled.
    auto downs = std::move(m_pendingDowns);
    m_pendingDowns.clear();
    if (auto w = window())
        w->sendTouches(downs, core::RunLoop::main().now());
    m_driver->settle();
}

void HeadlessHost::tilt(double x, double y)
{
    flushTouches();
    // The x and y tilt becomes a three-axis reading, and the trace records the converted values.
    // There is no settle here, so effects run at the next advance, step or settling input.
    auto reading = shell::tiltReading(x, y);
    Trace::record("input", "tilt " + ViewTreeDump::number(reading.x) + " " + ViewTreeDump::number(reading.y) + " "
            + ViewTreeDump::number(reading.z));
    ui::Accelerometer::shared().deliver(reading.x, reading.y, reading.z);
}

void HeadlessHost::enterBackground()
{
    flushTouches();
    Trace::record("lifecycle", "background");
    // As in the window: going away takes the pointer with it.
    if (auto w = window())
        w->cancelAllTouches(core::RunLoop::main().now());
    // The window has already cancelled every touch, so cancelTouch after this does nothing.
    m_fingers.clear();
    ui::Application::shared().enterBackground();
    m_driver->settle();
}

void HeadlessHost::enterForeground()
{
    flushTouches();
    Trace::record("lifecycle", "foreground");
    ui::Application::shared().enterForeground();
    m_driver->settle();
}

void HeadlessHost::type(std::string const& text)
{
    flushTouches();
    Trace::record("input", "type " + text);
    if (auto w = window())
        w->sendText(text);
    m_driver->settle();
}

std::string HeadlessHost::dumpViewTree() const
{
    auto w = window();
    return w ? ViewTreeDump::dump(*w) : std::string();
}

std::shared_ptr<ui::Image const> HeadlessHost::screenshot()
{
    auto w = window();
    if (!w)
        return nullptr;
    // The tree is built at the current run loop time and drawn at the device scale set through
    // setScreen. The texture cache is pruned after each shot.
    auto tree = ui::RenderTree::build(*w, core::RunLoop::main().now());
    auto image = shell::SoftwareRenderer::render(*tree, m_textures, core::Device::current().scale());
    m_textures.prune();
    return image;
}

bool HeadlessHost::writeScreenshot(std::filesystem::path const& path)
{
    auto image = screenshot();
    return image && shell::SoftwareRenderer::writePng(*image, path);
}

} // namespace headless
