/*
 * Keeps three pieces of state: which touch sequence holds which finger id, which fingers are down
 * with their last screen point, and the fingers held for flush(). Every press goes through
 * begin(), which checks the letterbox, records the finger as down and holds it. Every move, lift
 * and cancel goes through change(), which acts only on a finger that is down, so the later events
 * of a finger ignored in a bar fall away without further checks.
 */
#include "shell/TouchInput.h"

#include <algorithm>

namespace shell {

namespace {
// Sequence ids start at 1 in fingerForNewSequence(), so the mouse's id never collides with a
// touch.
constexpr std::uint64_t kMouseFinger = 0;
}

TouchInput::TouchInput(Sink sink)
    : m_sink(std::move(sink))
{
}

void TouchInput::pointerPressed(double x, double y)
{
    begin(kMouseFinger, x, y);
}

void TouchInput::pointerMoved(double x, double y)
{
    change(kMouseFinger, ui::TouchPhase::Moved, m_letterbox.toScreen(x, y));
}

void TouchInput::pointerReleased(double x, double y)
{
    change(kMouseFinger, ui::TouchPhase::Ended, m_letterbox.toScreen(x, y));
}

void TouchInput::touchBegan(void const* sequence, double x, double y)
{
    if (auto it = m_sequences.find(sequence); it != m_sequences.end()) {
        // A sequence that begins again without having ended: end the old finger first.
        change(it->second, ui::TouchPhase::Cancelled, m_down.count(it->second) ? m_down[it->second] : ui::Point {});
        m_sequences.erase(it);
    }
    // Checked before an id is taken, so a sequence that starts in a bar is never recorded, and its
    // later moves and ends find nothing.
    if (!m_letterbox.containsWidgetPoint(x, y))
        return;
    begin(fingerForNewSequence(sequence), x, y);
}

void TouchInput::touchMoved(void const* sequence, double x, double y)
{
    if (auto it = m_sequences.find(sequence); it != m_sequences.end())
        change(it->second, ui::TouchPhase::Moved, m_letterbox.toScreen(x, y));
}

void TouchInput::touchEnded(void const* sequence, double x, double y)
{
    if (auto it = m_sequences.find(sequence); it != m_sequences.end()) {
        std::uint64_t finger = it->second;
        m_sequences.erase(it);
        change(finger, ui::TouchPhase::Ended, m_letterbox.toScreen(x, y));
    }
}

void TouchInput::touchCancelled(void const* sequence)
{
    if (auto it = m_sequences.find(sequence); it != m_sequences.end()) {
        std::uint64_t finger = it->second;
        m_sequences.erase(it);
        change(finger, ui::TouchPhase::Cancelled, m_down.count(finger) ? m_down[finger] : ui::Point {});
    }
}

void TouchInput::cancelAll()
{
    m_sequences.clear();
    // Iterates a copy, because change() erases each cancelled finger from m_down.
    auto down = m_down;
    for (auto const& [finger, location] : down)
        change(finger, ui::TouchPhase::Cancelled, location);
}

void TouchInput::flush()
{
    if (m_pending.empty())
        return;
    auto pending = std::move(m_pending);
    // A moved-from vector is valid but not known to be empty; clearing it makes hasPending() false
    // before the sink runs.
    m_pending.clear();
    std::vector<Finger> began;
    std::vector<Finger> rest;
    for (auto const& f : pending)
        (f.phase == ui::TouchPhase::Began ? began : rest).push_back(f);
    if (!began.empty())
        m_sink(began);
    // Everything else keeps a delivery of its own, in the order it was queued.
    for (auto const& f : rest)
        m_sink({ f });
}

void TouchInput::begin(std::uint64_t finger, double x, double y)
{
    if (!m_letterbox.containsWidgetPoint(x, y))
        return;
    // A finger still down under the same id (a press without its release) is cancelled first, so
    // the window never sees it begin twice.
    if (m_down.count(finger))
        change(finger, ui::TouchPhase::Cancelled, m_down[finger]);
    // A finger id already waiting in the queue (down and up within one frame) must not be delivered
    // twice in one set: the earlier events go first.
    bool queued = std::any_of(m_pending.begin(), m_pending.end(), [&](Finger const& f) { return f.fingerId == finger; });
    if (queued)
        flush();
    ui::Point location = m_letterbox.toScreen(x, y);
    m_down[finger] = location;
    m_pending.push_back({ finger, ui::TouchPhase::Began, location });
}

void TouchInput::change(std::uint64_t finger, ui::TouchPhase phase, ui::Point location)
{
    auto it = m_down.find(finger);
    if (it == m_down.end())
        return;
    if (phase == ui::TouchPhase::Ended || phase == ui::TouchPhase::Cancelled)
        m_down.erase(it);
    else
        it->second = location;
    Finger f { finger, phase, location };
    // With nothing held there is no order to keep, so the change goes out at once.
    if (m_pending.empty())
        m_sink({ f });
    else
        m_pending.push_back(f);
}

std::uint64_t TouchInput::fingerForNewSequence(void const* sequence)
{
    // Takes the smallest id from 1 that no finger down and no live sequence holds: with fingers 1
    // and 3 down, a new sequence gets 2.
    std::uint64_t id = 1;
    for (;;) {
        bool used = m_down.count(id) > 0;
        for (auto const& [seq, finger] : m_sequences)
            used = used || finger == id;
        if (!used)
            break;
        ++id;
    }
    m_sequences[sequence] = id;
    return id;
}

} // namespace shell
