/*
 * Shows and hides the parents tile by fading its button's alpha. showParents sizes the view around
 * the bundled picture at the anchor, unhides it, enables touches and fades the button from
 * transparent to opaque. hideParents fades the button out, and only a completion reporting
 * `finished` then hides the view and disables touches. Each method first clears the view layer's
 * running animations before starting its own fade.
 */
#include "KeluBrimble/KDParentsTileViewController.h"

#include "KeluBrimble/KDBundleImage.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/View.h"

#include <chrono>

namespace {

constexpr auto kFadeDuration = std::chrono::milliseconds(200);

} // namespace

KDParentsTileViewController::KDParentsTileViewController()
{
    setTileAlignment(KDTileAlignmentTopLeft);
    setCallback(kCallback);
}

void KDParentsTileViewController::showParents(bool)
{
    auto picture = bundleImageNamed(kPictureName);
    // A missing picture gives a zero size, so the view still becomes 30 by 20 points; a 100 by 40
    // picture gives a 130 by 60 frame with its top-left at the anchor.
    ui::Size const pictureSize = picture ? picture->size() : ui::Size {};
    auto tileView = view();
    tileView->setFrame({ anchor(), { pictureSize.width + 30, pictureSize.height + 20 } });

    auto const& tileButton = button();
    tileButton->setImage(picture, ui::ControlState::Normal);
    tileView->setHidden(false);
    tileButton->setUserInteractionEnabled(true);
    tileButton->setContentMode(ui::ContentMode::Center);
    // Starting from zero makes every show fade in from transparent, even when the tile was already
    // visible.
    tileButton->setAlpha(0);

    tileView->layer().removeAllAnimations();
    ui::View::animate(kFadeDuration, [&] { tileButton->setAlpha(1); });
}

void KDParentsTileViewController::hideParents(bool)
{
    auto tileView = view();
    tileView->layer().removeAllAnimations();
    ui::View::animate(kFadeDuration, [&] { button()->setAlpha(0); },
        [self = sharedAs<KDParentsTileViewController>()](bool finished) {
            if (!finished)
                return;
            self->view()->setHidden(true);
            self->button()->setUserInteractionEnabled(false);
        });
}
