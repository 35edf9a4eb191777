/*
 * Holds a stack of view controllers and shows only the top one inside its own screen-sized view.
 * setViewControllers() swaps the stack and detaches dropped controllers other than the shown one.
 * showTop() runs when the view loads, or when the stack changes after loading. It detaches the
 * previously shown controller and adopts every stack member as a child, then puts the top's view,
 * sized to the container, beneath the other subviews.
 */
#include "ui/NavigationController.h"

#include "ui/View.h"

#include "core/Device.h"

#include <algorithm>
#include <utility>

namespace ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> const& root)
{
    if (root)
        m_stack.push_back(root);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    // Keeps the container alive while the old controllers are detached.
    auto protector = shared_from_this();
    std::erase(controllers, nullptr);
    auto old = std::exchange(m_stack, std::move(controllers));
    for (auto const& controller : old) {
        if (std::find(m_stack.begin(), m_stack.end(), controller) == m_stack.end() && controller->parentViewController().get() == this) {
            // The shown controller is left to showTop(), which also takes its view out of the view
            // hierarchy.
            if (controller != m_shown) {
                controller->willMoveToParentViewController(nullptr);
                controller->removeFromParentViewController();
            }
        }
    }
    if (isViewLoaded())
        showTop();
}

void NavigationController::loadView()
{
    auto size = core::Device::current().screenSize();
    setView(View::make({ 0, 0, size.width, size.height }));
}

void NavigationController::viewDidLoad()
{
    ViewController::viewDidLoad();
    showTop();
}

bool NavigationController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "rootViewController") {
        // A value that is not a ViewController leaves the stack as it was, yet the outlet still
        // counts as handled.
        if (auto controller = std::dynamic_pointer_cast<ViewController>(object))
            m_stack = { controller };
        return true;
    }
    return ViewController::setOutlet(name, object);
}

void NavigationController::showTop()
{
    auto top = topViewController();
    // Nothing happens when the top is already the shown controller, including when both are null.
    if (top == m_shown)
        return;
    auto old = std::exchange(m_shown, top);
    if (old) {
        if (old->parentViewController().get() == this) {
            old->willMoveToParentViewController(nullptr);
            if (old->isViewLoaded())
                old->view()->removeFromSuperview();
            old->removeFromParentViewController();
        }
    }
    for (auto const& controller : m_stack) {
        if (controller->parentViewController().get() != this)
            addChildViewController(controller);
    }
    if (!top)
        return;
    auto topView = top->view();
    topView->setFrame(view()->bounds());
    topView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Index 0 puts the top's view beneath any other subviews of the container.
    view()->insertSubview(topView, 0);
    top->didMoveToParentViewController(sharedAs<ViewController>());
}

} // namespace ui
