#include "KeluBrimble/KDParentalLock.h"

#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Device.h"

std::shared_ptr<KDParentalLock> KDParentalLock::view()
{
    auto const screen = core::Device::current().screenSize();
    return std::make_shared<KDParentalLock>(ui::Rect { 0, 0, screen.width, screen.height });
}

KDParentalLock::KDParentalLock(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white(0, 0.5));
}

void KDParentalLock::displayWithCompletion(Block completion, Block failure)
{
    if (m_displayed || m_answered)
        return;
    auto window = ui::Window::keyWindow();
    if (!window)
        return;
    m_completionBlock = std::move(completion);
    m_failureBlock = std::move(failure);
    std::shared_ptr<ui::View> host = window;
    if (auto root = window->rootViewController())
        host = root->view();
    setFrame(host->bounds());
    host->addSubview(sharedAs<KDParentalLock>());
    m_displayed = true;
}

void KDParentalLock::answer(bool accepted)
{
    if (!m_displayed || m_answered)
        return;
    m_answered = true;
    auto protector = shared_from_this();
    removeFromSuperview();
    auto const block = accepted ? m_completionBlock : m_failureBlock;
    if (block)
        block();
}

void KDParentalLock::touchesBegan(ui::TouchSet const&, ui::Event const*)
{
}

void KDParentalLock::touchesMoved(ui::TouchSet const&, ui::Event const*)
{
}

void KDParentalLock::touchesEnded(ui::TouchSet const&, ui::Event const*)
{
    answer(false);
}

void KDParentalLock::touchesCancelled(ui::TouchSet const&, ui::Event const*)
{
}
