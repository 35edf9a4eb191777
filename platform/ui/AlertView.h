#pragma once
// ui::AlertView: a modal message drawn by our own views - a dimmed backdrop over the whole key window
// that swallows every touch, and a white card in the middle with the title, the message and a row of
// buttons (the cancel button first, index 0; the other buttons follow, 1, 2, ...). show() puts it in
// front of everything in the key window; while shown the window keeps it alive. A button tap tells
// the delegate alertViewClickedButtonAtIndex, fades the alert out and then tells it
// alertViewDidDismissWithButtonIndex (once). The delegate is weak. Main thread only.

#include "ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;
class Button;
class Label;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int) {}
};

class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
        std::vector<std::string> otherButtonTitles = {});
    static std::shared_ptr<AlertView> make(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
        std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {})
    {
        return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate), std::move(cancelButtonTitle), std::move(otherButtonTitles));
    }

    std::string const& title() const { return m_title; }
    std::string const& message() const { return m_message; }
    std::vector<std::string> const& buttonTitles() const { return m_buttonTitles; }
    int cancelButtonIndex() const { return m_cancelButtonTitle.empty() ? -1 : 0; }
    std::shared_ptr<AlertViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isVisible() const { return m_visible; }
    void show();
    // As if the button at `index` was tapped (animated: the alert fades out first).
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The card and its button for `index` (tests and the headless host tap them).
    std::shared_ptr<View> card() const { return m_card; }
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    static constexpr double fadeDuration() { return 0.2; }

    // Swallows touches on the backdrop.
    void touchesBegan(TouchSet const&, Event const*) override {}
    void touchesMoved(TouchSet const&, Event const*) override {}
    void touchesEnded(TouchSet const&, Event const*) override {}
    void touchesCancelled(TouchSet const&, Event const*) override {}

private:
    void build(Rect screen);
    void finishDismissal(int index);

    std::string m_title;
    std::string m_message;
    std::string m_cancelButtonTitle;
    std::vector<std::string> m_buttonTitles;
    std::weak_ptr<AlertViewDelegate> m_delegate;
    std::shared_ptr<View> m_card;
    std::vector<std::shared_ptr<Button>> m_buttons;
    bool m_visible = false;
    bool m_dismissing = false;
};

} // namespace ui
