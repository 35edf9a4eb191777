/*
 * Turns touches and pans on the dispenser into tissues. A touch-down makes a tissue as a child,
 * and a lift without dragging fades it out. Each pan recognizer moves the newest child into the
 * panning view, drags it there and checks for spills under it. When the pan ends, the tissue
 * fades, then the dispenser drops both the tissue and the recognizer. All fades go through
 * fadeOut, and m_swipeCheck is the one flag all pans share.
 */
#include "table/TissueDispenser.h"

#include "catalogue/QMSoundManager.h"
#include "table/Cup.h"
#include "table/Tissue.h"
#include "table/TissuePanGestureRecognizer.h"

#include "ui/Touch.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kTissueFade = 200ms;

// Fades `tissue` (if any) out, then `done` runs with the context, which the fade keeps alive.
void fadeOut(ui::View* tissue, std::shared_ptr<core::Object> context, ui::View::DidStopCallback done)
{
    ui::View::beginAnimations({}, std::move(context));
    ui::View::setAnimationDuration(kTissueFade);
    ui::View::setAnimationDidStopCallback(std::move(done));
    // A null tissue animates nothing, but the block is still committed with `done`; a pan that
    // carried nothing takes this path.
    if (tissue)
        tissue->setAlpha(0);
    ui::View::commitAnimations();
}

} // namespace

TissueDispenser::TissueDispenser(std::shared_ptr<ui::Image const> image) : ImageView(std::move(image))
{
    // Touches must reach touchesBegan, and fingers may land separately, so that several fingers
    // can each make a tissue.
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
}

std::shared_ptr<TissueDispenser> TissueDispenser::make(std::shared_ptr<ui::Image const> image)
{
    auto dispenser = std::make_shared<TissueDispenser>(std::move(image));
    // Added only once the dispenser is held by a shared pointer, because the recognizer set-up
    // takes shared and weak pointers to it.
    dispenser->addTissuePanGestureRecognizer();
    return dispenser;
}

bool TissueDispenser::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "panningView")
        return assign(m_panningView, object);
    return InterfaceConnectable::setOutlet(name, object);
}

void TissueDispenser::addTissuePanGestureRecognizer()
{
    auto recognizer = TissuePanGestureRecognizer::make();
    recognizer->setMinimumNumberOfTouches(1);
    recognizer->setMaximumNumberOfTouches(1);
    // Not cancelling touches lets touchesBegan and touchesEnded keep running while a pan is under
    // way.
    recognizer->setCancelsTouchesInView(false);
    recognizer->setDelegate(sharedAs<ui::GestureRecognizerDelegate>());
    // The action keeps only a weak pointer, so the recognizer does not keep the dispenser alive;
    // once the dispenser is gone, the action does nothing.
    std::weak_ptr<TissueDispenser> weakSelf = sharedAs<TissueDispenser>();
    recognizer->addAction([weakSelf](ui::TouchGestureRecognizer& r) {
        if (auto self = weakSelf.lock())
            self->pan(static_cast<TissuePanGestureRecognizer&>(r));
    });
    addGestureRecognizer(recognizer);
}

void TissueDispenser::touchesBegan(ui::TouchSet const& touches, ui::Event const*)
{
    if (touches.size() != 1)
        return; // fingers that land together pull nothing
    auto tissue = Tissue::make();
    tissue->setCenter(touches.front()->locationInView(this));
    // The touch id lets touchesEnded find this tissue when the same finger lifts.
    tissue->setTouchId(touches.front()->id());
    addSubview(tissue);
    QMSoundManager::sharedSoundManager().playRandomSoundEffectForCategory("takeTissue");
}

void TissueDispenser::touchesEnded(ui::TouchSet const& touches, ui::Event const*)
{
    for (auto const& touch : touches) {
        auto const children = subviews();
        for (auto const& child : children) {
            auto tissue = std::dynamic_pointer_cast<Tissue>(child);
            // Skips tissues of other fingers and any tissue whose alpha is not exactly 1, so a
            // tissue whose alpha was already set to 0 is not faded again.
            if (!tissue || tissue->touchId() != touch->id() || tissue->alpha() != 1.0)
                continue;
            // The tissue is the fade's context, so the callback gets it back and takes it out of
            // the dispenser after the fade.
            fadeOut(tissue.get(), tissue, [](std::string const&, bool, std::shared_ptr<core::Object> const& context) {
                if (auto faded = std::dynamic_pointer_cast<Tissue>(context))
                    faded->removeFromSuperview();
            });
            // At most one tissue is faded for each lifted touch.
            break;
        }
    }
}

void TissueDispenser::pan(TissuePanGestureRecognizer& recognizer)
{
    // Disabling stops every state here, Ended included, so the fade and cleanup happen only for
    // pans that end while the dispenser is enabled.
    if (!m_enabled)
        return;
    auto protector = sharedAs<TissueDispenser>();
    auto panning = panningView();
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began: {
        std::shared_ptr<Tissue> newest;
        // The last Tissue in subviews() order is the one carried.
        for (auto const& child : subviews()) {
            if (auto tissue = std::dynamic_pointer_cast<Tissue>(child))
                newest = tissue;
        }
        // With no tissue or no panning view, the pan carries nothing and adds no successor; it
        // still ends through the fade path below.
        if (!newest || !panning)
            return;
        // The tissue is now in the panning view and no longer among the dispenser's children, so
        // touchesEnded and later pans no longer see it.
        panning->addSubview(newest);
        newest->setCenter(recognizer.locationInView(panning.get()));
        recognizer.setTissue(newest);
        // This recognizer is now busy with its tissue, so a fresh one waits for the next finger.
        addTissuePanGestureRecognizer();
        break;
    }
    case ui::GestureRecognizerState::Changed:
        if (!panning)
            return;
        if (auto const& tissue = recognizer.tissue())
            tissue->setCenter(recognizer.locationInView(panning.get()));
        // swipe runs even for a pan with no tissue: the spill still counts, but no tissue gets
        // dirtier.
        swipe(recognizer.tissue().get(), recognizer.locationInView(panning.get()), *panning);
        break;
    case ui::GestureRecognizerState::Ended:
    case ui::GestureRecognizerState::Cancelled:
    case ui::GestureRecognizerState::Failed: {
        // Kept until its tissue is gone, but no longer a candidate for new fingers: otherwise a
        // finger landing within the fade would start it again and lose its new tissue with the old.
        recognizer.setEnabled(false);
        // Weak, so the pending fade does not keep the dispenser alive; the recognizer, as context,
        // stays alive until the callback.
        std::weak_ptr<TissueDispenser> weakSelf = protector;
        fadeOut(recognizer.tissue().get(), recognizer.sharedAs<TissuePanGestureRecognizer>(),
            [weakSelf](std::string const&, bool, std::shared_ptr<core::Object> const& context) {
                auto gone = std::dynamic_pointer_cast<TissuePanGestureRecognizer>(context);
                if (!gone)
                    return;
                if (auto dispenser = weakSelf.lock())
                    dispenser->tissueGestureFadeOutAnimationDidStop(gone);
                else if (gone->tissue())
                    gone->tissue()->removeFromSuperview();
            });
        break;
    }
    case ui::GestureRecognizerState::Possible:
        break;
    }
}

void TissueDispenser::swipe(Tissue* tissue, ui::Point location, ui::View& panning)
{
    auto hit = panning.hitTest(location, nullptr);
    // Tissues take no touches, so the hit view lies beneath the carried tissue; its superview
    // being a Cup means the finger is over that cup.
    auto cup = hit ? std::dynamic_pointer_cast<Cup>(hit->superview()) : nullptr;
    if (!cup) {
        m_swipeCheck = true; // off every spill: the next entry onto one counts
        return;
    }
    // Over an upright cup the arm is left as it is; only a place with no cup re-arms it.
    if (!m_swipeCheck || cup->animation() != CupAnimationTippedOver)
        return;
    // The drink is set before the dirt grows, so the stronger dirt shows in this cup's colour.
    if (tissue)
        tissue->setLiquidType(cup->liquidType());
    cup->tissueSwipe();
    m_swipeCheck = false;
    if (tissue)
        tissue->setDirtyAlpha(tissue->dirtyAlpha() + 0.2);
}

void TissueDispenser::tissueGestureFadeOutAnimationDidStop(std::shared_ptr<TissuePanGestureRecognizer> const& recognizer)
{
    if (auto const& tissue = recognizer->tissue())
        tissue->removeFromSuperview();
    removeGestureRecognizer(*recognizer);
    recognizer->setTissue(nullptr);
    // A pan that began on an empty dispenser added no successor, so removing it could leave none;
    // a new one keeps the dispenser pannable.
    if (gestureRecognizers().empty())
        addTissuePanGestureRecognizer();
}
