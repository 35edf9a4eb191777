#pragma once
// ui::ViewController: owns one screen's root view and takes the touches that view does not handle
// (the view's nextResponder is its controller, then the view's superview).
//
// The view is loaded on first use of view(): from the interface file named after the class
// (className() + ".json" at the top of the main bundle, or the bundle and name given at
// construction), else loadView() builds it (a plain view the size of the screen). viewDidLoad() comes
// once, after the interface file's objects are built and connected.
//
// Appearance: viewWillAppear / viewDidAppear / viewWillDisappear / viewDidDisappear come exactly once
// per appearance, will-appear before the view is put on screen and did-appear after the transition;
// a controller that is already appearing gets no second will-appear. Children (containment) get their
// parent's callbacks after the parent's own, in the order they were added.
//
// Modal presentation: present() shows `controller` over the whole window (above the presenter's view
// and everything added to it later), with the cover-vertical (slide up from below) or cross-dissolve
// transition, animated or not; the presenter holds the presented controller until it is dismissed.
// dismiss() on the presenter or on the presented controller removes it (the presented one's
// presented controller too). Order: presenter willDisappear, presented willAppear, (transition),
// presenter didDisappear, presented didAppear, completion; dismissal: presented willDisappear,
// presenter willAppear, (transition), presented didDisappear, presenter didAppear, completion. The
// callbacks after the transition and the completion always come later on the run loop, also without
// animation. A present or dismiss asked for while a transition runs is ignored, as is presenting from a
// controller that presents already. A child controller presents through its topmost parent. While
// the window is not visible yet nothing appears; makeKeyAndVisible() then shows the topmost
// presented controller.

#include "ui/InterfaceConnectable.h"
#include "ui/Responder.h"

#include "core/Clock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class Bundle;
}

namespace ui {

class NavigationController;
class View;
class Window;

enum class ModalTransitionStyle { CoverVertical, CrossDissolve };
enum class ModalPresentationStyle { FullScreen };

class ViewController : public Responder, public InterfaceConnectable {
public:
    ViewController();
    // A controller whose view comes from the interface file `interfaceName` of `bundle` (null: the
    // main bundle).
    ViewController(std::string interfaceName, std::shared_ptr<core::Bundle const> bundle);
    ~ViewController() override;

    // --- The view ---
    // Loads the view on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded() { view(); }
    // Replaces the view (before it is on screen); the loader and loadView() use it.
    void setView(std::shared_ptr<View> view);
    std::string const& interfaceName() const { return m_interfaceName; }

    // --- Modal presentation ---
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    void presentViewController(std::shared_ptr<ViewController> const& controller, bool animated, std::function<void()> completion = nullptr);
    // On the presenter: dismisses what it presents. On a presented controller without one of its
    // own: asks its presenter to dismiss it.
    void dismissViewController(bool animated, std::function<void()> completion = nullptr);
    // On the presenter: puts `controller` in the place of the controller it presents, without
    // animation and without the presenter appearing in between (a screen restarted afresh). Order:
    // old willDisappear, new willAppear, (the new view takes the old one's place at once), then on a
    // later turn old didDisappear, new didAppear, completion. The presenter then holds only the new
    // controller. Ignored, like a present, while a transition runs, when nothing is presented, or
    // when `controller` is shown already.
    void replacePresentedViewController(std::shared_ptr<ViewController> const& controller, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }
    // Whether a presentation or dismissal of this controller's is running.
    bool isTransitioning() const { return m_transitioning; }

    // --- Containment ---
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    std::vector<std::shared_ptr<ViewController>> const& childViewControllers() const { return m_children; }
    // Adds the child (calls its willMoveToParent). The caller then adds the child's view where it
    // wants it and calls the child's didMoveToParent(this), which makes it appear when the parent is on
    // screen.
    void addChildViewController(std::shared_ptr<ViewController> const& child);
    // The caller calls willMoveToParent(null) first; this leaves the parent (disappearing when on
    // screen) and calls didMoveToParent(null).
    void removeFromParentViewController();
    // The navigation controller this controller is in (itself included), or null.
    std::shared_ptr<NavigationController> navigationController() const;
    // The window the view is in, or null.
    std::shared_ptr<Window> window() const;

    // --- Hooks (subclasses call the base version first) ---
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void willMoveToParentViewController(std::shared_ptr<ViewController> const& parent);
    virtual void didMoveToParentViewController(std::shared_ptr<ViewController> const& parent);

    // The interface file's "view" outlet.
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;

    // Unhandled touches go on to the view's superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // Whether the view is on screen (between will-appear and will-disappear).
    bool isAppearing() const { return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared; }

    // --- Appearance driving (containers, the window, presentation) ---
    // Sends will-appear / did-appear / will-disappear / did-disappear when the controller is in the
    // matching state, to this controller and then its children; extra calls do nothing.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance();

    // How long the animated transitions take.
    static constexpr core::Duration transitionDuration() { return std::chrono::milliseconds(400); }

protected:
    void setParent(std::weak_ptr<ViewController> parent) { m_parent = std::move(parent); }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void loadViewFromInterface();
    // The controller whose presentations this one makes (its topmost parent).
    std::shared_ptr<ViewController> presentationContext();
    void finishPresentation(std::shared_ptr<ViewController> const& presented, bool presenterWasOnScreen, std::function<void()> const& completion);
    void finishDismissal(std::shared_ptr<ViewController> const& presented, bool wasOnScreen, std::function<void()> const& completion);
    // Takes away at once what `presented` presents itself (its own presentation ends first).
    void dismissAbove(ViewController& presented);

    std::string m_interfaceName;
    std::shared_ptr<core::Bundle const> m_bundle;
    bool m_explicitInterface = false;
    std::shared_ptr<View> m_view;
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearingAnimated = false;
    bool m_transitioning = false;
    bool m_loadingView = false;
};

} // namespace ui
