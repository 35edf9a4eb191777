#pragma once
// ui::NavigationController: a container that shows the top controller of its stack filling its own
// view. The app uses a one-screen stack: setViewControllers() replaces the stack, the new top's view
// takes the old top's place (appearing when the container is on screen) and the controllers become
// its children. It is the usual root of the window and presents the app's modal screens.

#include "ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(std::shared_ptr<ViewController> const& root);
    static std::shared_ptr<NavigationController> make() { return std::make_shared<NavigationController>(); }

    std::vector<std::shared_ptr<ViewController>> const& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }

    void loadView() override;
    void viewDidLoad() override;
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;

private:
    void showTop();

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<ViewController> m_shown;
};

} // namespace ui
