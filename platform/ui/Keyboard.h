#pragma once
// ui::Keyboard: our on-screen number pad. It belongs to the key window while a number-pad field has
// focus: show() adds it as the window's frontmost view below the bottom edge and slides it up;
// hide() slides it down and takes it away. Tapping a digit key types into the focused field, the
// backspace key deletes.
//
// Notifications (default centre, the keyboard as sender), each with the user info
//   KeyboardFrameBeginUserInfoKey / KeyboardFrameEndUserInfoKey: texts "{{x, y}, {w, h}}" in window
//   coordinates, KeyboardAnimationDurationUserInfoKey: 0.25 (seconds, a real),
//   KeyboardAnimationCurveUserInfoKey: 0 (ease in-out, as the view animation curves count):
// show(): KeyboardWillShowNotification at once, KeyboardDidShowNotification when the slide is over;
// hide(): KeyboardWillHideNotification at once, KeyboardDidHideNotification when the slide is over -
// never at once. Showing while shown and hiding while hidden do nothing; turning round during a slide
// posts the will-notification of the new direction, and only the last slide's did-notification
// comes. Main thread only.

#include "ui/View.h"

#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Button;
class Window;

inline constexpr char const* KeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr char const* KeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr char const* KeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr char const* KeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr char const* KeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
inline constexpr char const* KeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
inline constexpr char const* KeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";
inline constexpr char const* KeyboardAnimationCurveUserInfoKey = "KeyboardAnimationCurveUserInfoKey";

class Keyboard : public View {
public:
    Keyboard();
    // The number pad of the current core::Context.
    static std::shared_ptr<Keyboard> shared();

    void show(Window& window);
    void hide();
    // Shown or sliding up.
    bool isVisible() const { return m_state == State::Showing || m_state == State::Shown; }

    // The pad's height for the device (taller on tablets).
    static double height();
    static constexpr double animationDuration() { return 0.25; }
    // "{{x, y}, {w, h}}" and back (nothing for other text).
    static std::string stringFromRect(Rect const& rect);
    static std::optional<Rect> rectFromString(std::string const& text);
    // The key that types `digit` ('0'..'9'), or the backspace key for '\b'.
    std::shared_ptr<Button> keyFor(char key) const;

private:
    enum class State { Hidden, Showing, Shown, Hiding };
    void buildKeys();
    void press(char key);
    void post(char const* name, Rect begin, Rect end);
    Rect shownFrame(Window const& window) const;
    Rect hiddenFrame(Window const& window) const;

    State m_state = State::Hidden;
    std::uint64_t m_slide = 0; // counts slides; a finished slide that is not the last does nothing
    std::vector<std::pair<char, std::shared_ptr<Button>>> m_keys;
};

} // namespace ui
