/*
 * Supports the scene tests. A small delegate builds a window and a plain root controller and
 * presents the scene on it. The fixture's constructor observes the two game-state notifications
 * and pairs them into "previous>new" entries. The touch helpers feed the host one phase at a time,
 * and the trace readers split the host's "time kind text" lines. The destructor tears down any
 * scene still presented, runs two frames, and drops its observations last.
 */
#include "app/SceneTestSupport.h"

#include "ui/Touch.h"

#include "core/RunLoop.h"

#include <algorithm>

namespace scenetest {

bool SceneAppDelegate::didFinishLaunching(core::Value const&)
{
    m_window = ui::Window::make();
    m_root = std::make_shared<ui::ViewController>();
    m_window->setRootViewController(m_root);
    m_window->makeKeyAndVisible();
    auto scene = ZorbelViewController::make();
    // Full screen and presented without animation, so the scene exists as soon as launch returns.
    scene->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    m_root->presentViewController(scene, false);
    return true;
}

SceneTest::SceneTest()
{
    auto& center = core::NotificationCenter::defaultCenter();
    auto number = [](core::Notification const& n) {
        // Anything other than a StateNumber object gives -1.
        auto const* state = dynamic_cast<ZorbelViewController::StateNumber const*>(n.object.get());
        return state ? int(state->value()) : -1;
    };
    m_observations.push_back(center.observe(kGameStateChangePreviousStateNotification, nullptr, [this, number](core::Notification const& n) {
        // The previous state is kept until the matching new notification pairs with it.
        m_pendingPrevious = number(n);
        m_stateNotifications.push_back("prev " + std::to_string(m_pendingPrevious));
    }));
    m_observations.push_back(center.observe(kGameStateChangeNewStateNotification, nullptr, [this, number](core::Notification const& n) {
        m_stateNotifications.push_back("new " + std::to_string(number(n)));
        // A new notification with no previous before it pairs with -1, giving for example "-1>3".
        m_stateChanges.push_back(std::to_string(m_pendingPrevious) + ">" + std::to_string(number(n)));
        // Reset, so a second new notification in a row also shows -1 rather than reusing the last
        // previous.
        m_pendingPrevious = -1;
    }));
}

SceneTest::~SceneTest()
{
    // A scene still on screen goes as it would on dismissal, and what that stops reports before the
    // host takes the loop away.
    if (auto s = scene())
        s->tearDown();
    // Two frames let what the teardown stopped report while the host still runs its loop.
    host.stepFrames(2);
    m_observations.clear();
}

void SceneTest::launchScene(core::ScreenSize size)
{
    // Scale 1; 768 points or more across gives the tablet idiom, so the default 768 x 1024 is a
    // tablet.
    host.setScreen(size, 1, size.width >= 768 ? core::Idiom::Tablet : core::Idiom::Phone);
    m_delegate = std::make_shared<SceneAppDelegate>();
    // The fixture keeps the same delegate the launch hook returns, so root() reaches the launched
    // window's controller.
    auto delegate = m_delegate;
    ASSERT_TRUE(host.launch([delegate] { return delegate; }));
    ASSERT_NE(scene(), nullptr) << "the scene was not presented";
}

std::shared_ptr<ui::ViewController> SceneTest::root() const
{
    return m_delegate ? m_delegate->root() : nullptr;
}

std::shared_ptr<ZorbelViewController> SceneTest::scene() const
{
    auto r = root();
    // Null when there is no root or the presented controller is not a ZorbelViewController.
    return r ? std::dynamic_pointer_cast<ZorbelViewController>(r->presentedViewController()) : nullptr;
}

std::uint64_t SceneTest::frameCount() const
{
    return core::RunLoop::main().frameCount();
}

void SceneTest::touchDown(ui::Point at, std::uint64_t finger)
{
    host.touch(finger, ui::TouchPhase::Began, at);
    // The began phase is flushed at once, so its effects can be checked before any frame. Moves
    // and ups are only passed to the host, and the helpers step a frame after each.
    host.flushTouches();
}

void SceneTest::touchMove(ui::Point to, std::uint64_t finger)
{
    host.touch(finger, ui::TouchPhase::Moved, to);
}

void SceneTest::touchUp(ui::Point at, std::uint64_t finger)
{
    host.touch(finger, ui::TouchPhase::Ended, at);
}

void SceneTest::tap(ui::Point at, std::uint64_t finger)
{
    touchDown(at, finger);
    host.stepFrames(1);
    touchUp(at, finger);
    host.stepFrames(1);
}

void SceneTest::drag(ui::Point from, ui::Point to, int steps, std::uint64_t finger, bool lift)
{
    touchDown(from, finger);
    host.stepFrames(1);
    // Fewer than one step counts as one: a single move goes straight to `to`, and the division
    // below never has a zero divisor.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // With steps = 4 the moves fall at 25, 50, 75 and 100 % of the way, so the last one lands
        // exactly on `to`.
        double const t = double(i) / steps;
        touchMove({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t }, finger);
        host.stepFrames(1);
    }
    if (lift) {
        touchUp(to, finger);
        host.stepFrames(1);
    }
}

namespace {

// "12.345 kind text" -> kind and text.
bool split(std::string const& line, std::string_view& kind, std::string_view& text)
{
    // "1.5 sound play a.caf" gives kind "sound" and text "play a.caf". A line with one space, "1.5
    // sound", gives that kind and an empty text; a line with no space is skipped.
    auto const first = line.find(' ');
    if (first == std::string::npos)
        return false;
    auto const second = line.find(' ', first + 1);
    std::string_view const view(line);
    kind = view.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    text = second == std::string::npos ? std::string_view() : view.substr(second + 1);
    return true;
}

} // namespace

std::vector<std::string> SceneTest::traceTexts(std::string_view kind, std::string_view filter) const
{
    std::vector<std::string> out;
    for (auto const& line : host.trace().lines()) {
        std::string_view k, text;
        // The kind must match exactly: an empty kind matches only lines whose kind is empty,
        // unlike in traceSince.
        if (split(line, k, text) && k == kind && text.find(filter) != std::string_view::npos)
            out.emplace_back(text);
    }
    return out;
}

std::vector<std::string> SceneTest::traceLines(std::string_view kind, std::string_view filter) const
{
    return traceSince(0, kind, filter);
}

std::vector<std::string> SceneTest::traceSince(std::size_t mark, std::string_view kind, std::string_view filter) const
{
    std::vector<std::string> out;
    auto const lines = host.trace().lines();
    // A mark at or past the end gives an empty list.
    for (std::size_t i = mark; i < lines.size(); ++i) {
        std::string_view k, text;
        if (!split(lines[i], k, text))
            continue;
        // An empty kind matches every kind, and an empty filter matches every text.
        if ((kind.empty() || k == kind) && text.find(filter) != std::string_view::npos)
            out.push_back(lines[i]);
    }
    return out;
}

void SceneTest::clearStateChanges()
{
    // The pending previous state is left as it is, so a previous notification received before the
    // clear still pairs with the next new one.
    m_stateChanges.clear();
    m_stateNotifications.clear();
}

} // namespace scenetest
