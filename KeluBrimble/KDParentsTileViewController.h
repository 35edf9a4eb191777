#pragma once
// KDParentsTileViewController: the corner tile in the top-left corner that shows the kit's
// "for_parents_button" picture, centred in a button 30 points wider and 20 points taller than the
// picture, and fades in and out in 0.2 s. A tap sends "OnParentsTap" to the host. Main thread only.

#include "KeluBrimble/KDTileViewController.h"

class KDParentsTileViewController final : public KDTileViewController {
public:
    static constexpr char const* kCallback = "OnParentsTap";
    static constexpr char const* kPictureName = "for_parents_button";

    KDParentsTileViewController();

    // Both fade whatever `animated` says. The hide hides the view and stops the button's touches once
    // the fade has finished (not when a show cut it short).
    void showParents(bool animated);
    void hideParents(bool animated);
};
