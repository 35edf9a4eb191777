/*
 * Gives a screen's root view a controller. The view is loaded lazily from an interface file, else
 * from loadView(), else as a plain view. An appearance state machine (beginAppearance then
 * endAppearance) sends the will/did callbacks once per change and passes them on to child
 * controllers. Modal presentation links presenter and presented through a strong m_presented and a
 * weak m_presenting. m_transitioning on both sides refuses overlapping transitions until a
 * finishing step clears it, either from an animation completion or from a zero-delay run-loop
 * task. Containment keeps strong children and a weak parent.
 */
#include "ui/ViewController.h"

#include "ui/InterfaceLoader.h"
#include "ui/NavigationController.h"
#include "ui/View.h"
#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <algorithm>

namespace ui {

ViewController::ViewController() = default;

ViewController::ViewController(std::string interfaceName, std::shared_ptr<core::Bundle const> bundle)
    : m_interfaceName(std::move(interfaceName))
    , m_bundle(std::move(bundle))
    , m_explicitInterface(true)
{
}

ViewController::~ViewController() = default;

// m_loadingView stops re-entry. A view() call made during loading, for example by the interface
// loader, returns the current m_view (possibly null) instead of loading again. viewDidLoad() runs
// after the flag is cleared, so it may call view().
std::shared_ptr<View> ViewController::view()
{
    if (m_view || m_loadingView)
        return m_view;
    auto protector = shared_from_this();
    m_loadingView = true;
    loadViewFromInterface();
    if (!m_view)
        loadView();
    if (!m_view)
        setView(View::make());
    m_loadingView = false;
    viewDidLoad();
    return m_view;
}

// The old view is detached only if it still names this controller as its controller, so a view
// already taken over by another controller keeps that link.
void ViewController::setView(std::shared_ptr<View> view)
{
    if (m_view == view)
        return;
    if (m_view && m_view->viewController().get() == this)
        m_view->setViewController({});
    m_view = std::move(view);
    if (m_view)
        m_view->setViewController(weakAs<Responder>());
}

void ViewController::loadView()
{
    auto size = core::Device::current().screenSize();
    setView(View::make({ 0, 0, size.width, size.height }));
}

// A missing file is logged only for an explicitly named interface. A class without a file silently
// falls back to loadView(). The loader gets this controller so that its outlets arrive through
// setOutlet().
void ViewController::loadViewFromInterface()
{
    auto name = m_explicitInterface ? m_interfaceName : className();
    if (name.empty())
        return;
    std::shared_ptr<core::Bundle const> bundle = m_bundle ? m_bundle : core::Bundle::main();
    if (!bundle || !bundle->pathForResource(name, "json")) {
        if (m_explicitInterface)
            core::Log::system("No interface file named " + name);
        return;
    }
    m_interfaceName = name;
    auto loaded = InterfaceLoader::load(*bundle, name, shared_from_this());
    if (!loaded) {
        core::Log::system("Interface file " + name + " could not be loaded: " + loaded.error());
        return;
    }
    // The file's first top-level view is the view unless the file connected the "view" outlet.
    if (!m_view && !loaded->topLevelViews.empty())
        setView(loaded->topLevelViews.front());
}

// dynamic_pointer_cast gives null for a non-View object, so such a "view" outlet clears the view.
// It is still reported as handled.
bool ViewController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "view") {
        setView(std::dynamic_pointer_cast<View>(object));
        return true;
    }
    return false;
}

// --- Appearance ---

void ViewController::viewWillAppear(bool) { }
void ViewController::viewDidAppear(bool) { }
void ViewController::viewWillDisappear(bool) { }
void ViewController::viewDidDisappear(bool) { }

// Repeated calls in the same direction return early. The animated flag is kept for the matching
// did-callback in endAppearance().
void ViewController::beginAppearance(bool appearing, bool animated)
{
    auto protector = shared_from_this();
    if (appearing) {
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        m_appearance = Appearance::Appearing;
        m_appearingAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearingAnimated = animated;
        viewWillDisappear(animated);
    }
    // The children list is copied, so callbacks that add or remove children do not disturb the
    // loop.
    auto children = m_children;
    for (auto const& child : children) {
        // Only children whose views are shown inside this controller's view take part.
        if (child->parentViewController().get() == this && child->isViewLoaded() && m_view && child->view()->isDescendantOf(*m_view))
            child->beginAppearance(appearing, animated);
    }
}

// This does nothing unless a beginAppearance() is pending, so an extra call is harmless. Children
// are filtered only by parent here; their own state decides whether they finish.
void ViewController::endAppearance()
{
    auto protector = shared_from_this();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearingAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearingAnimated);
    } else {
        return;
    }
    auto children = m_children;
    for (auto const& child : children) {
        if (child->parentViewController().get() == this)
            child->endAppearance();
    }
}

// --- Modal presentation ---

std::shared_ptr<ViewController> ViewController::presentationContext()
{
    // Walks up the parent chain to the topmost controller, which makes the modal presentations.
    auto context = sharedAs<ViewController>();
    while (auto parent = context->parentViewController())
        context = parent;
    return context;
}

// Presentation is refused while any controller further down the presenting chain is still
// transitioning.
void ViewController::presentViewController(std::shared_ptr<ViewController> const& controller, bool animated, std::function<void()> completion)
{
    auto presenter = presentationContext();
    if (presenter.get() != this) {
        presenter->presentViewController(controller, animated, std::move(completion));
        return;
    }
    if (!controller || controller.get() == this)
        return;
    if (m_transitioning || m_presented || controller->presentingViewController() || controller->parentViewController()) {
        core::Log::debug("A presentation was ignored: another one runs or the controller is shown already");
        return;
    }
    for (auto above = presentingViewController(); above; above = above->presentingViewController()) {
        if (above->m_transitioning)
            return;
    }
    auto protector = shared_from_this();
    auto window = this->window();
    if (!window)
        window = Window::keyWindow();

    m_presented = controller;
    controller->m_presenting = sharedAs<ViewController>();
    m_transitioning = true;
    controller->m_transitioning = true;

    // The appearance callbacks are sent only if the presenter is on screen. Otherwise the
    // presented controller appears later, for example through makeKeyAndVisible().
    bool onScreen = isAppearing();
    auto view = controller->view();
    Rect target = window ? window->bounds() : view->frame();
    view->setFrame(target);
    if (onScreen) {
        beginAppearance(false, animated);
        controller->beginAppearance(true, animated);
    }
    if (window)
        window->addSubview(view);
    else
        core::Log::system("Presenting a controller outside any window");

    // finish keeps only a weak reference to the presenter but a strong one to the presented
    // controller. Even without animation it runs on a later run-loop turn, so the did-callbacks
    // never come before present returns.
    auto weakSelf = weakAs<ViewController>();
    auto finish = [weakSelf, controller, onScreen, completion](bool) {
        if (auto self = weakSelf.lock())
            self->finishPresentation(controller, onScreen, completion);
    };
    if (!animated) {
        core::RunLoop::main().after(core::Duration::zero(), [finish] { finish(true); }).detach();
        return;
    }
    if (controller->modalTransitionStyle() == ModalTransitionStyle::CrossDissolve) {
        view->setAlpha(0);
        View::animate(transitionDuration(), [view] { view->setAlpha(1); }, finish);
    } else {
        // Cover-vertical starts one height below the target. For target (0,0,320,480) the center
        // goes from (160,720) to (160,240).
        view->setCenter({ target.midX(), target.midY() + target.height() });
        View::animate(transitionDuration(), [view, target] { view->setCenter(target.center()); }, finish);
    }
}

// Clears both transition flags, then sends the did-callbacks (presenter first) and finally the
// completion.
void ViewController::finishPresentation(std::shared_ptr<ViewController> const& presented, bool presenterWasOnScreen, std::function<void()> const& completion)
{
    auto protector = shared_from_this();
    m_transitioning = false;
    presented->m_transitioning = false;
    if (presenterWasOnScreen) {
        endAppearance();
        presented->endAppearance();
    }
    if (completion)
        completion();
}

// A controller that presents nothing passes the request on: to its presenter, which dismisses it,
// or, for a child of a presented controller, to that parent.
void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    if (!m_presented) {
        if (auto presenter = presentingViewController())
            presenter->dismissViewController(animated, std::move(completion));
        else if (auto parent = parentViewController(); parent && parent->presentingViewController())
            parent->dismissViewController(animated, std::move(completion));
        return;
    }
    auto presented = m_presented;
    if (m_transitioning || presented->m_transitioning) {
        core::Log::debug("A dismissal was ignored: a transition runs");
        return;
    }
    auto protector = shared_from_this();
    // Whatever the presented controller presents itself is removed first, without animation.
    dismissAbove(*presented);
    bool onScreen = presented->isAppearing();
    m_transitioning = true;
    presented->m_transitioning = true;
    if (onScreen) {
        presented->beginAppearance(false, animated);
        beginAppearance(true, animated);
    }
    auto weakSelf = weakAs<ViewController>();
    // The closure keeps the presented controller alive until it is gone from the screen.
    auto finish = [weakSelf, presented, onScreen, completion](bool) {
        if (auto self = weakSelf.lock())
            self->finishDismissal(presented, onScreen, completion);
    };
    // With animation, the view stays in place until finishDismissal() removes it.
    auto view = presented->view();
    if (!animated) {
        // Off the screen at once; the did-callbacks and the completion follow on a later turn.
        view->removeFromSuperview();
        core::RunLoop::main().after(core::Duration::zero(), [finish] { finish(true); }).detach();
        return;
    }
    if (presented->modalTransitionStyle() == ModalTransitionStyle::CrossDissolve) {
        View::animate(transitionDuration(), [view] { view->setAlpha(0); }, finish);
    } else {
        auto frame = view->frame();
        View::animate(transitionDuration(), [view, frame] { view->setCenter({ frame.midX(), frame.midY() + frame.height() }); }, finish);
    }
}

// After the nested dismissal, above's disappearance runs at once. Both links are then cut, so
// presented presents nothing anymore.
void ViewController::dismissAbove(ViewController& presented)
{
    // Whatever the presented controller presents goes at once, without animation.
    if (auto above = presented.m_presented) {
        above->dismissViewController(false);
        // Clears the flag that the nested call may have set on presented while dismissing above
        // through it.
        presented.m_transitioning = false;
        above->beginAppearance(false, false);
        if (above->isViewLoaded())
            above->view()->removeFromSuperview();
        above->endAppearance();
        above->m_presenting.reset();
        presented.m_presented.reset();
    }
}

// Redirected to the topmost parent, as in presentViewController().
void ViewController::replacePresentedViewController(std::shared_ptr<ViewController> const& controller, std::function<void()> completion)
{
    auto presenter = presentationContext();
    if (presenter.get() != this) {
        presenter->replacePresentedViewController(controller, std::move(completion));
        return;
    }
    auto old = m_presented;
    if (!old || !controller || controller == old || controller.get() == this)
        return;
    if (m_transitioning || old->m_transitioning || controller->presentingViewController() || controller->parentViewController()) {
        core::Log::debug("A replacement was ignored: a transition runs or the controller is shown already");
        return;
    }
    auto protector = shared_from_this();
    dismissAbove(*old);

    m_presented = controller;
    controller->m_presenting = sharedAs<ViewController>();
    m_transitioning = true;
    old->m_transitioning = true;
    controller->m_transitioning = true;

    // Appearance is decided by the old controller, which is on screen in place of the presenter.
    bool onScreen = old->isAppearing();
    // The window is taken from the old view first, then from the presenter's view, then from the
    // key window.
    auto oldView = old->isViewLoaded() ? old->view() : nullptr;
    auto window = oldView ? oldView->window() : nullptr;
    if (!window)
        window = this->window();
    if (!window)
        window = Window::keyWindow();
    auto view = controller->view();
    view->setFrame(window ? window->bounds() : (oldView ? oldView->frame() : view->frame()));
    if (onScreen) {
        old->beginAppearance(false, false);
        controller->beginAppearance(true, false);
    }
    // The new view takes the old one's place in the stack of views.
    if (auto place = oldView ? oldView->superview() : nullptr)
        place->insertSubviewAbove(view, *oldView);
    else if (window)
        window->addSubview(view);
    else
        core::Log::system("Presenting a controller outside any window");
    if (oldView)
        oldView->removeFromSuperview();

    auto weakSelf = weakAs<ViewController>();
    // The closure keeps the old controller alive until its did-disappear has come.
    core::RunLoop::main().after(core::Duration::zero(), [weakSelf, old, controller, onScreen, completion] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_transitioning = false;
        old->m_transitioning = false;
        controller->m_transitioning = false;
        if (onScreen) {
            old->endAppearance();
            controller->endAppearance();
        }
        old->m_presenting.reset();
        if (completion)
            completion();
    }).detach();
}

// Removes the view, which an animated dismissal left in place. Then it clears the flags and sends
// the did-callbacks, presented before presenter. m_presented is cleared only if it still points to
// presented.
void ViewController::finishDismissal(std::shared_ptr<ViewController> const& presented, bool wasOnScreen, std::function<void()> const& completion)
{
    auto protector = shared_from_this();
    if (presented->isViewLoaded())
        presented->view()->removeFromSuperview();
    m_transitioning = false;
    presented->m_transitioning = false;
    if (wasOnScreen) {
        presented->endAppearance();
        endAppearance();
    }
    if (m_presented == presented)
        m_presented.reset();
    presented->m_presenting.reset();
    if (completion)
        completion();
}

// --- Containment ---

void ViewController::addChildViewController(std::shared_ptr<ViewController> const& child)
{
    if (!child || child.get() == this)
        return;
    if (child->parentViewController().get() == this)
        return;
    auto protector = shared_from_this();
    if (child->parentViewController())
        child->removeFromParentViewController();
    child->willMoveToParentViewController(sharedAs<ViewController>());
    m_children.push_back(child);
    child->setParent(weakAs<ViewController>());
}

void ViewController::removeFromParentViewController()
{
    auto parent = parentViewController();
    if (!parent)
        return;
    auto protector = shared_from_this();
    // A child on screen disappears at once, without animation, before it is unlinked.
    if (isAppearing()) {
        beginAppearance(false, false);
        endAppearance();
    }
    std::erase_if(parent->m_children, [this](auto const& c) { return c.get() == this; });
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(std::shared_ptr<ViewController> const&)
{
}

// Appears without animation only when the new parent is on screen and the view is already in a
// window. A null parent, as from removeFromParentViewController(), does nothing.
void ViewController::didMoveToParentViewController(std::shared_ptr<ViewController> const& parent)
{
    if (!parent || !parent->isAppearing() || !isViewLoaded() || !m_view->window())
        return;
    beginAppearance(true, false);
    endAppearance();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // shared_from_this() is reached through Responder and cast back to ViewController so the
    // parent walk can start at this controller.
    auto self = std::const_pointer_cast<ViewController>(std::static_pointer_cast<ViewController const>(
        std::static_pointer_cast<Responder const>(shared_from_this())));
    for (auto controller = self; controller; controller = controller->parentViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller))
            return navigation;
    }
    return nullptr;
}

// Null when the view is not loaded or its window is not a Window.
std::shared_ptr<Window> ViewController::window() const
{
    if (!m_view)
        return nullptr;
    return std::dynamic_pointer_cast<Window>(m_view->window());
}

// Null while the view is not loaded.
std::shared_ptr<Responder> ViewController::nextResponder() const
{
    if (!m_view)
        return nullptr;
    return m_view->superview();
}

} // namespace ui
