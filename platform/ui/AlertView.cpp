/*
 * Builds and runs the alert. The constructor gathers the button titles, and show() covers the key
 * window with the backdrop, builds the card on the first show and fades it in. A button tap goes
 * through dismissWithClickedButtonIndex() to finishDismissal(), which removes the alert and tells
 * the delegate. m_visible and m_dismissing keep these steps in order: show() does nothing while
 * the alert is visible, and a dismissal in progress ignores further taps.
 */
#include "ui/AlertView.h"

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Window.h"

#include "core/Device.h"

#include <algorithm>

namespace ui {

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
    std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_cancelButtonTitle(std::move(cancelButtonTitle))
    , m_delegate(std::move(delegate))
{
    // The cancel title is added only when it is non-empty, so index 0 is the cancel button exactly
    // when cancelButtonIndex() answers 0.
    if (!m_cancelButtonTitle.empty())
        m_buttonTitles.push_back(m_cancelButtonTitle);
    for (auto& title : otherButtonTitles)
        m_buttonTitles.push_back(std::move(title));
    setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const
{
    // Buttons exist only after build(), so before the first show() every index answers null.
    if (index < 0 || std::size_t(index) >= m_buttons.size())
        return nullptr;
    return m_buttons[std::size_t(index)];
}

void AlertView::show()
{
    if (m_visible)
        return;
    auto window = Window::keyWindow();
    // With no key window nothing happens, and the alert stays not visible.
    if (!window)
        return;
    auto protector = shared_from_this();
    setFrame(window->bounds());
    // The card is built only once, from the first window's bounds; later shows reuse it and its
    // buttons.
    if (!m_card)
        build(window->bounds());
    // Setting alpha to 0 before joining the window makes the fade-in start from invisible.
    setAlpha(0);
    window->addSubview(sharedAs<View>());
    m_visible = true;
    m_dismissing = false;
    View::animate(core::seconds(fadeDuration()), [this] { setAlpha(1); });
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated)
{
    // Ignores a second tap during the fade, so each delegate callback comes once per dismissal.
    if (!m_visible || m_dismissing)
        return;
    auto protector = shared_from_this();
    m_dismissing = true;
    // The delegate hears about the click before the fade starts. The index is passed on as given,
    // without checking it against the buttons.
    if (auto delegate = m_delegate.lock())
        delegate->alertViewClickedButtonAtIndex(*this, index);
    if (!animated) {
        finishDismissal(index);
        return;
    }
    auto self = sharedAs<AlertView>();
    // The completion holds a strong reference, so the alert lives until the fade ends and
    // finishDismissal() runs.
    View::animate(core::seconds(fadeDuration()), [this] { setAlpha(0); }, [self, index](bool) { self->finishDismissal(index); });
}

void AlertView::finishDismissal(int index)
{
    // removeFromSuperview() may drop the window's reference, which is what keeps the alert alive
    // while shown; the protector keeps it alive long enough to tell the delegate.
    auto protector = shared_from_this();
    m_visible = false;
    m_dismissing = false;
    removeFromSuperview();
    if (auto delegate = m_delegate.lock())
        delegate->alertViewDidDismissWithButtonIndex(*this, index);
}

void AlertView::build(Rect screen)
{
    // The card is at most 300 wide and leaves 20 points on each side: a 320-wide screen gives
    // min(300, 280) = 280.
    double width = std::min(300.0, screen.size.width - 40);
    double padding = 16;
    double y = padding;
    auto card = View::make();
    card->setBackgroundColor(Color::white(0.97));
    card->setClipsToBounds(true);

    if (!m_title.empty()) {
        auto title = Label::make({ padding, y, width - 2 * padding, 24 });
        title->setText(m_title);
        title->setFont(Font::boldSystemFont(17));
        title->setTextAlignment(TextAlignment::Center);
        title->setNumberOfLines(0);
        auto size = title->sizeThatFits({ width - 2 * padding, 0 });
        // A wrapped title grows to its fitted height but never shrinks below one 24-point line.
        title->setFrame({ padding, y, width - 2 * padding, std::max(24.0, size.height) });
        card->addSubview(title);
        y += title->frame().size.height + 6;
    }
    if (!m_message.empty()) {
        auto message = Label::make({ padding, y, width - 2 * padding, 20 });
        message->setText(m_message);
        message->setFont(Font::systemFont(14));
        message->setTextAlignment(TextAlignment::Center);
        message->setNumberOfLines(0);
        auto size = message->sizeThatFits({ width - 2 * padding, 0 });
        message->setFrame({ padding, y, width - 2 * padding, std::max(20.0, size.height) });
        card->addSubview(message);
        y += message->frame().size.height;
    }
    y += padding;

    double buttonHeight = 44;
    // Two buttons share a row; more stand one under the other.
    bool row = m_buttonTitles.size() <= 2;
    auto count = m_buttonTitles.size();
    auto weak = weakAs<AlertView>();
    for (std::size_t i = 0; i < count; ++i) {
        // In a row each button gets an equal share: two buttons on a 280-wide card are 140 wide,
        // at x 0 and 140. Three or more buttons stack 44 points apart.
        Rect frame = row ? Rect { i * width / double(count), y, width / double(count), buttonHeight }
                         : Rect { 0, y + double(i) * buttonHeight, width, buttonHeight };
        auto button = Button::make(frame);
        button->setBackgroundColor(Color::white(0.97));
        // A one-point line across the top of each button separates it from the text or from the
        // button above.
        auto separator = View::make({ 0, 0, frame.size.width, 1 });
        separator->setBackgroundColor(Color::white(0.8));
        separator->setUserInteractionEnabled(false);
        button->addSubview(separator);
        auto label = Label::make({ 0, 0, frame.size.width, frame.size.height });
        label->setText(m_buttonTitles[i]);
        label->setFont(int(i) == cancelButtonIndex() ? Font::boldSystemFont(17) : Font::systemFont(17));
        label->setTextColor(Color::rgba(0, 0.48, 1));
        label->setTextAlignment(TextAlignment::Center);
        button->addSubview(label);
        int index = int(i);
        // Captures the alert weakly because the alert holds its buttons, and a strong capture
        // would keep both alive forever.
        button->addAction(ControlEvent::TouchUpInside, [weak, index](Button&) {
            if (auto self = weak.lock())
                self->dismissWithClickedButtonIndex(index, true);
        });
        card->addSubview(button);
        m_buttons.push_back(button);
    }
    // No buttons add no height, a row adds one 44-point height, and a stack adds one per button,
    // so three buttons add 132.
    double height = y + (count == 0 ? 0 : row ? buttonHeight : buttonHeight * double(count));
    card->setFrame({ (screen.size.width - width) / 2, (screen.size.height - height) / 2, width, height });
    // Flexible margins on all four sides keep the card centred when the backdrop is resized with
    // the window.
    card->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
    m_card = card;
    addSubview(card);
}

} // namespace ui
