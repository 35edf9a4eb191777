#pragma once
// ui::Window: the app's single window, a root view as big as the simulated screen (points). It owns
// the root view controller's view as its first subview and routes input into the tree: the shell (or
// the headless host, or a test) hands it raw touches in screen points and typed text and keys.
//
// Touches: each raw finger id is mapped to a stable ui::Touch for as long as the finger is down.
// Fingers that go down in one sendTouches() call are delivered as one set. At touch-down a finger is
// bound to the view that hitTest() answers; it stays with that view (and that view's recognizers) until
// it lifts or is cancelled. The routing itself lives in TouchDispatcher. Key input goes to the focused
// text field (the one that became first responder), nowhere when none has focus.
//
// Only one window is key at a time: makeKeyAndVisible() makes this one the answer of keyWindow()
// (held weakly: a window that is gone is no longer key). Main thread only.

#include "ui/Touch.h"
#include "ui/View.h"

#include "core/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class TextField;
class TouchDispatcher;
class ViewController;

// Keys the window forwards to the focused text field besides typed text.
enum class Key { Backspace, Enter, Escape };

class Window : public View {
public:
    // A finger as the shell reports it, in screen points.
    struct RawTouch {
        std::uint64_t fingerId = 0;
        TouchPhase phase = TouchPhase::Began;
        Point location;
    };
    using Key = ui::Key;

    // A window the size of core::Device::current().screenSize(), at the origin.
    Window();
    explicit Window(Rect frame);
    ~Window() override;
    static std::shared_ptr<Window> make() { return std::make_shared<Window>(); }

    // The window made key last (null when none, or when it is gone).
    static std::shared_ptr<Window> keyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The controller whose view fills the window. Setting it puts its view (loaded on demand) in the
    // window, below everything else, sized to the window, and replaces the old root's view.
    std::shared_ptr<ViewController> rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // --- Input (from the shell, the headless host or tests) ---

    // One input event: new fingers (phase Began), moves, lifts (Ended) and cancels. Stationary fingers
    // may be left out. Unknown finger ids in a non-Began phase are ignored; a Began for a finger that
    // is already down ends the old touch first (as cancelled).
    void sendTouches(std::vector<RawTouch> const& touches, core::TimePoint timestamp);
    // Cancels every touch that is down (the window lost its pointer, the app went to the background).
    void cancelAllTouches(core::TimePoint timestamp);
    // Typed text for the focused text field (ignored without one).
    void sendText(std::string const& utf8);
    void sendKey(Key key);

    // The number of fingers down.
    std::size_t activeTouchCount() const;

    // --- Focus (used by TextField) ---
    std::shared_ptr<TextField> focusedTextField() const { return m_focusedField.lock(); }
    void setFocusedTextField(std::weak_ptr<TextField> field) { m_focusedField = std::move(field); }

    TouchDispatcher& touchDispatcher() { return *m_dispatcher; }

    // Every view added to the window is in a window (see markAsWindow).
    void addSubview(std::shared_ptr<View> const& view) override;

private:
    // Makes this view the root "window" of its tree; done on first use, as it needs the shared owner.
    void markAsWindow();

    std::shared_ptr<ViewController> m_rootViewController;
    std::unique_ptr<TouchDispatcher> m_dispatcher;
    std::weak_ptr<TextField> m_focusedField;
};

} // namespace ui
