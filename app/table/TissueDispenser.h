#pragma once
// TissueDispenser: the box of tissues on the play scene's table, an image view made by the scene's
// interface file (its picture and frame come from there).
//  - A single finger that touches down on it makes a clean tissue under the finger (with the
//    "takeTissue" sound); fingers that land together in one touch event make none. Lifting the
//    finger without dragging fades that tissue away in 0.2 s.
//  - A one-finger pan takes the newest tissue out into panningView, where it follows the finger,
//    and fades it away 0.2 s after the finger lifts. Every pan that takes a tissue leaves a fresh
//    pan waiting, so several fingers can pull tissues at once. A pan that has ended takes no new
//    finger until its tissue is gone.
//  - Wiping: each entry of a carried tissue onto a tipped-over cup's spill, after having been off
//    every spill, is one swipe (Cup::tissueSwipe) and makes the tissue dirtier in the cup's drink.
//    The arm ("off a spill since the last swipe") is shared by all tissues and starts unarmed.
// panningView is held weakly because that view holds the dispenser. Main thread only.

#include "ui/ImageView.h"
#include "ui/InterfaceConnectable.h"
#include "ui/TouchGestureRecognizer.h"

#include <memory>

class Tissue;
class TissuePanGestureRecognizer;

class TissueDispenser : public ui::ImageView, public ui::InterfaceConnectable, public ui::GestureRecognizerDelegate {
public:
    explicit TissueDispenser(std::shared_ptr<ui::Image const> image = nullptr);
    // A dispenser with its first pan waiting.
    static std::shared_ptr<TissueDispenser> make(std::shared_ptr<ui::Image const> image = nullptr);

    std::shared_ptr<ui::View> panningView() const { return m_panningView.lock(); }
    void setPanningView(std::weak_ptr<ui::View> view) { m_panningView = std::move(view); }
    // While off, pans do nothing (touches still make tissues).
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Whether the next entry onto a tipped-over cup's spill counts as a swipe.
    bool swipeCheck() const { return m_swipeCheck; }

    // The interface file's outlet "panningView".
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;

    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesEnded(ui::TouchSet const& touches, ui::Event const* event) override;

    // ui::GestureRecognizerDelegate: tissue pans run beside each other and beside everything else.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&, ui::GestureRecognizer&) override
    {
        return true;
    }

private:
    void addTissuePanGestureRecognizer();
    void pan(TissuePanGestureRecognizer& recognizer);
    void swipe(Tissue* tissue, ui::Point location, ui::View& panning);
    void tissueGestureFadeOutAnimationDidStop(std::shared_ptr<TissuePanGestureRecognizer> const& recognizer);

    std::weak_ptr<ui::View> m_panningView;
    bool m_enabled = true;
    bool m_swipeCheck = false;
};
