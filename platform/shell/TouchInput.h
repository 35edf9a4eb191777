#pragma once
// shell::TouchInput: turns pointer and touch-screen events (in widget coordinates, as GDK reports
// them) into fingers in screen points for ui::Window::sendTouches(). The mouse is finger 0 while a
// button is down; each touch-screen sequence gets a finger id of its own (the smallest free id from 1)
// that stays the same until the sequence ends. Coordinates go through the letterbox.
//
// Batching: fingers that go down are held until flush() (the canvas calls it once the events read
// with them have been handled, and at each frame tick), so that fingers that touch down together
// reach the window as one set. Moves, lifts and cancels pass straight through when nothing is held;
// while something is held they queue behind it so that order is kept. A finger that goes down in a
// bar (outside the screen) is ignored until it lifts. Main thread only.

#include "shell/Letterbox.h"

#include "ui/Touch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace shell {

struct Finger {
    std::uint64_t fingerId = 0;
    ui::TouchPhase phase = ui::TouchPhase::Began;
    ui::Point location; // screen points
    bool operator==(Finger const&) const = default;
};

class TouchInput {
public:
    // Receives one delivery: a set of fingers that changed together.
    using Sink = std::function<void(std::vector<Finger> const&)>;

    explicit TouchInput(Sink sink);

    void setLetterbox(Letterbox const& letterbox) { m_letterbox = letterbox; }
    Letterbox const& letterbox() const { return m_letterbox; }

    // The mouse (primary button) as finger 0.
    void pointerPressed(double widgetX, double widgetY);
    void pointerMoved(double widgetX, double widgetY);
    void pointerReleased(double widgetX, double widgetY);

    // Touch-screen sequences; `sequence` is only compared (GdkEventSequence*).
    void touchBegan(void const* sequence, double widgetX, double widgetY);
    void touchMoved(void const* sequence, double widgetX, double widgetY);
    void touchEnded(void const* sequence, double widgetX, double widgetY);
    void touchCancelled(void const* sequence);

    // Every finger that is down is cancelled (the window lost its pointer or went away).
    void cancelAll();

    // Delivers the held fingers that went down as one set, then what queued behind.
    void flush();
    bool hasPending() const { return !m_pending.empty(); }

private:
    void begin(std::uint64_t finger, double widgetX, double widgetY);
    void change(std::uint64_t finger, ui::TouchPhase phase, ui::Point location);
    std::uint64_t fingerForNewSequence(void const* sequence);

    Sink m_sink;
    Letterbox m_letterbox;
    std::map<void const*, std::uint64_t> m_sequences;
    // Fingers that are down and delivered (or held), with their last location.
    std::map<std::uint64_t, ui::Point> m_down;
    std::vector<Finger> m_pending;
};

} // namespace shell
