/*
 * Provides a view that is the root of one screen: it covers the screen by default, holds a root
 * view controller and drives that controller's appearance. The key window is kept in a weak static
 * slot, so it never keeps a window alive. Raw touches go to a TouchDispatcher owned by the window.
 * Text and keys go to the focused text field. Window marking is deferred until the window is first
 * used.
 */
#include "ui/Window.h"

#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"
#include "ui/ViewController.h"

#include "core/Device.h"

#include <utility>

namespace ui {

namespace {

// Weak, so keyWindow() turns null once the window is destroyed.
std::weak_ptr<Window>& keyWindowSlot()
{
    static std::weak_ptr<Window> key;
    return key;
}

Rect screenRect()
{
    auto size = core::Device::current().screenSize();
    return { 0, 0, size.width, size.height };
}

} // namespace

Window::Window()
    : Window(screenRect())
{
}

Window::Window(Rect frame)
    : View(frame)
    , m_dispatcher(std::make_unique<TouchDispatcher>(*this))
{
}

void Window::addSubview(std::shared_ptr<View> const& view)
{
    markAsWindow();
    View::addSubview(view);
}

void Window::markAsWindow()
{
    // Marking needs the window to be owned already (it tells the subtree), so it happens on first use
    // rather than in the constructor.
    if (!isWindow())
        setIsWindow(true);
}

Window::~Window() = default;

std::shared_ptr<Window> Window::keyWindow()
{
    return keyWindowSlot().lock();
}

// Shows the topmost controller of the presentation chain, without animation, unless it is already
// appearing.
void Window::makeKeyAndVisible()
{
    markAsWindow();
    keyWindowSlot() = sharedAs<Window>();
    setHidden(false);
    // What shows is the root, or the last controller presented over it.
    auto shown = m_rootViewController;
    while (shown && shown->presentedViewController())
        shown = shown->presentedViewController();
    if (shown && !shown->isAppearing()) {
        shown->beginAppearance(true, false);
        shown->endAppearance();
    }
}

bool Window::isKeyWindow() const
{
    return keyWindowSlot().lock().get() == this;
}

// Appearance callbacks are sent only while this window is key and not hidden. The old controller
// disappears around its view's removal.
void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    if (controller == m_rootViewController)
        return;
    auto protector = shared_from_this();
    markAsWindow();
    auto old = std::exchange(m_rootViewController, controller);
    bool visible = isKeyWindow() && !isHidden();
    if (old && old->isViewLoaded()) {
        if (visible)
            old->beginAppearance(false, false);
        old->view()->removeFromSuperview();
        if (visible)
            old->endAppearance();
    }
    if (!controller)
        return;
    auto view = controller->view();
    view->setFrame(bounds());
    if (visible)
        controller->beginAppearance(true, false);
    // Index 0 puts the root view below every other subview, such as presented views added with
    // addSubview().
    insertSubview(view, 0);
    if (visible)
        controller->endAppearance();
}

// Each raw touch is reduced to its finger id, phase and location for the dispatcher.
void Window::sendTouches(std::vector<RawTouch> const& touches, core::TimePoint timestamp)
{
    auto protector = shared_from_this();
    std::vector<TouchDispatcher::Input> input;
    input.reserve(touches.size());
    for (auto const& touch : touches)
        input.push_back({ touch.fingerId, touch.phase, touch.location });
    m_dispatcher->dispatch(input, timestamp);
}

void Window::cancelAllTouches(core::TimePoint timestamp)
{
    auto protector = shared_from_this();
    m_dispatcher->cancelAll(timestamp);
}

void Window::sendText(std::string const& utf8)
{
    if (auto field = focusedTextField())
        field->insertText(utf8);
}

// Without a focused text field the key is dropped. Enter and Escape both end editing.
void Window::sendKey(Key key)
{
    auto field = focusedTextField();
    if (!field)
        return;
    switch (key) {
    case Key::Backspace:
        field->deleteBackward();
        break;
    case Key::Enter:
    case Key::Escape:
        field->resignFirstResponder();
        break;
    }
}

std::size_t Window::activeTouchCount() const
{
    return m_dispatcher->activeCount();
}

} // namespace ui
