#include "KeluBrimble/CustomPlayerController.h"

void CustomPlayerController::viewWillDisappear(bool animated)
{
    media::MoviePlayerViewController::viewWillDisappear(animated);
    // The delegate may drop this screen from inside the call.
    auto protector = shared_from_this();
    if (auto delegate = m_customDelegate.lock())
        delegate->didDismissCustomPlayerController();
}
