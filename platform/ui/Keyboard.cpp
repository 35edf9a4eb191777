/*
 * Builds a number pad view of up to twelve keys, slides it in from and out to a window's bottom
 * edge, and posts the will/did notifications around each slide. show() and hide() share m_state
 * and the m_slide counter: every slide takes a new counter value, and a completion handler whose
 * value is no longer current returns without touching state. Key actions reach press() through a
 * weak pointer, and press() types into the focused text field of the window the pad sits in.
 * shared() makes one pad per context and builds its keys once.
 */
#include "ui/Keyboard.h"

#include "core/Context.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include "core/Device.h"
#include "core/NotificationCenter.h"
#include "core/NumberText.h"
#include "core/RunLoop.h"


namespace ui {

Keyboard::Keyboard()
{
    setBackgroundColor(Color::rgba(0.82, 0.84, 0.87));
    setMultipleTouchEnabled(true);
}

std::shared_ptr<Keyboard> Keyboard::shared()
{
    return core::Context::current().shared<Keyboard>([] {
        core::NotificationCenter::defaultCenter(); // made first: the pad posts to it
        core::RunLoop::main();
        auto k = std::make_shared<Keyboard>();
        k->buildKeys();
        return k;
    });
}

double Keyboard::height()
{
    // With four rows this gives rows of 66 points on tablets and 54 elsewhere.
    return core::Device::current().idiom() == core::Idiom::Tablet ? 264 : 216;
}

Rect Keyboard::shownFrame(Window const& window) const
{
    auto b = window.bounds();
    return { 0, b.size.height - height(), b.size.width, height() };
}

Rect Keyboard::hiddenFrame(Window const& window) const
{
    auto b = window.bounds();
    return { 0, b.size.height, b.size.width, height() };
}

void Keyboard::show(Window& window)
{
    if (isVisible() && superview().get() == &window)
        return;
    // Keeps the pad alive while removeFromSuperview() may drop the old window's reference to it.
    auto protector = shared_from_this();
    // A new window, or a first show, starts the slide from below the bottom edge; re-showing in
    // the same window while hiding starts from the current mid-slide frame instead.
    if (superview().get() != &window) {
        removeFromSuperview();
        m_state = State::Hidden;
        setFrame(hiddenFrame(window));
    }
    auto begin = frame();
    auto end = shownFrame(window);
    // Lay out the keys for this width before the slide.
    setFrame({ begin.origin, end.size });
    window.addSubview(sharedAs<View>());
    m_state = State::Showing;
    // Bumping the counter makes any pending completion of an earlier slide stale.
    auto slide = ++m_slide;
    post(KeyboardWillShowNotification, begin, end);
    auto weak = weakAs<Keyboard>();
    View::animate(core::seconds(animationDuration()), [this, end] { setFrame(end); }, [weak, slide, begin, end](bool) {
        auto self = weak.lock();
        if (!self || self->m_slide != slide)
            return;
        self->m_state = State::Shown;
        self->post(KeyboardDidShowNotification, begin, end);
    });
}

void Keyboard::hide()
{
    if (!isVisible())
        return;
    // If the pad sits in something other than a Window, it is marked hidden without a slide or any
    // notification and stays where it is.
    auto window = std::dynamic_pointer_cast<Window>(superview());
    if (!window) {
        m_state = State::Hidden;
        return;
    }
    auto protector = shared_from_this();
    // Hiding makes isVisible() false, so a second hide() returns at once.
    m_state = State::Hiding;
    auto slide = ++m_slide;
    auto begin = frame();
    auto end = hiddenFrame(*window);
    post(KeyboardWillHideNotification, begin, end);
    auto weak = weakAs<Keyboard>();
    View::animate(core::seconds(animationDuration()), [this, end] { setFrame(end); }, [weak, slide, begin, end](bool) {
        auto self = weak.lock();
        if (!self || self->m_slide != slide)
            return;
        self->m_state = State::Hidden;
        // The pad leaves the window only when the slide finishes, so a show() that turns round
        // during the slide finds it still in this window.
        self->removeFromSuperview();
        self->post(KeyboardDidHideNotification, begin, end);
    });
}

std::string Keyboard::stringFromRect(Rect const& rect)
{
    return textFromRect(rect);
}

std::optional<Rect> Keyboard::rectFromString(std::string const& text)
{
    // "{{x, y}, {width, height}}", blanks allowed around each part; anything may follow.
    std::string_view rest = text;
    auto mark = [&rest](char c) { return core::readMark(rest, c); };
    std::optional<double> x, y, w, h;
    // For example "{{0, 808}, {768, 216}}" reads as x 0, y 808, width 768, height 216; any part
    // missing or out of order gives nothing.
    if (!mark('{') || !mark('{') || !(x = core::readNumber(rest)) || !mark(',') || !(y = core::readNumber(rest)) || !mark('}')
        || !mark(',') || !mark('{') || !(w = core::readNumber(rest)) || !mark(',') || !(h = core::readNumber(rest)) || !mark('}')
        || !mark('}'))
        return std::nullopt;
    return Rect { *x, *y, *w, *h };
}

std::shared_ptr<Button> Keyboard::keyFor(char key) const
{
    // Linear search over the built keys; a character with no key, such as one for the empty
    // bottom-left slot, gives null.
    for (auto const& [k, button] : m_keys) {
        if (k == key)
            return button;
    }
    return nullptr;
}

void Keyboard::buildKeys()
{
    // Four rows of three: 1 2 3 / 4 5 6 / 7 8 9 / - 0 backspace. The keys stretch with the pad.
    char const layout[4][3] = { { '1', '2', '3' }, { '4', '5', '6' }, { '7', '8', '9' }, { 0, '0', '\b' } };
    // Example on a 768-wide tablet: keys are 256 wide and rows 66 high, so the key in row 1,
    // column 2 gets frame 515, 69, 250, 60 after the 3-point inset.
    double width = core::Device::current().screenSize().width;
    double rowHeight = height() / 4;
    double keyWidth = width / 3;
    auto weak = weakAs<Keyboard>();
    setFrame({ 0, 0, width, height() });
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            char key = layout[row][column];
            if (!key)
                continue;
            Rect frame { column * keyWidth + 3, row * rowHeight + 3, keyWidth - 6, rowHeight - 6 };
            auto button = Button::make(frame);
            button->setBackgroundColor(key == '\b' ? Color::rgba(0.68, 0.71, 0.74) : Color::whiteColor());
            button->setAutoresizingMask(FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleTopMargin | FlexibleHeight | FlexibleBottomMargin);
            auto label = Label::make({ 0, 0, frame.size.width, frame.size.height });
            label->setText(key == '\b' ? "⌫" : std::string(1, key));
            label->setFont(Font::systemFont(26));
            label->setTextAlignment(TextAlignment::Center);
            label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            button->addSubview(label);
            // Captures the pad weakly so that pad, button and action do not keep each other alive.
            button->addAction(ControlEvent::TouchUpInside, [weak, key](Button&) {
                if (auto self = weak.lock())
                    self->press(key);
            });
            addSubview(button);
            m_keys.emplace_back(key, button);
        }
    }
}

void Keyboard::press(char key)
{
    // Presses are ignored unless the pad is in a Window that has a focused text field.
    auto window = std::dynamic_pointer_cast<Window>(superview());
    auto field = window ? window->focusedTextField() : nullptr;
    if (!field)
        return;
    if (key == '\b')
        field->deleteBackward();
    else
        field->insertText(std::string(1, key));
}

void Keyboard::post(char const* name, Rect begin, Rect end)
{
    core::Value info;
    // Frames travel as text so observers can read them back with rectFromString().
    info[KeyboardFrameBeginUserInfoKey] = stringFromRect(begin);
    info[KeyboardFrameEndUserInfoKey] = stringFromRect(end);
    info[KeyboardAnimationDurationUserInfoKey] = animationDuration();
    info[KeyboardAnimationCurveUserInfoKey] = 0;
    core::NotificationCenter::defaultCenter().post(name, shared_from_this(), std::move(info));
}

} // namespace ui
