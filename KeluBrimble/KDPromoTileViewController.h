#pragma once
// KDPromoTileViewController: the corner tile in the bottom-right corner that shows a promotion picture
// fetched from an address and slides up into the corner in 0.2 s; it slides down out of sight to hide.
// A tap sends "OnPromoTap" to the host.
//
// States: not shown (stateVisible false, view hidden) -> loading (stateVisible true, view still
// hidden, picture requested) -> sliding in and shown -> sliding out (stateVisible false) -> not
// shown. A hide while loading wins: the load's completion then only writes a debug line. A picture
// that cannot be loaded writes the system line "Couldnt load promo image, not showing button: ..." and
// the tile stays hidden. The load's completion holds the tile until it has run. Main thread only.

#include "KeluBrimble/KDTileViewController.h"

#include <string>

class KDPromoTileViewController final : public KDTileViewController {
public:
    static constexpr char const* kCallback = "OnPromoTap";

    KDPromoTileViewController();

    bool stateVisible() const { return m_stateVisible; }
    void setStateVisible(bool visible) { m_stateVisible = visible; }

    // Loads the picture at `url` into the button and, unless hidden meanwhile, slides the tile up.
    void showPromoWithURL(std::string const& url);
    // Moves the tile down by its own height: animated in 0.2 s (then hidden, unless cut short), or at
    // once.
    void hidePromoAnimated(bool animated);

private:
    void pictureLoaded(bool failed, std::string const& error);

    bool m_stateVisible = false;
};
