#pragma once
// KDTileViewController: a small tappable picture that the kit lays over the host's screen in one of its
// corners. The tile is a child controller of the key window's root view controller, its view the
// topmost subview of the root controller's view; a button fills the view and, on a tap, sends the
// tile's callback name to the host (receiver "KeluBrimble", empty message). The corner point (anchor)
// is computed once, when the tile is attached: top corners sit inside the root view's safe area, bottom
// corners take no insets. Subclasses (the promotion and the parents tile) add their own show and hide.
//
// A tile is made and attached once and then stays for the life of the process; only its visibility
// changes. Without a key window or root view controller it is not attached and nothing shows. Main
// thread only.

#include "ui/Geometry.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class Button;
}

class KDParentsTileViewController;
class KDPromoTileViewController;

enum KDTileAlignment : std::int64_t {
    KDTileAlignmentTopLeft = 0,
    KDTileAlignmentTopRight = 1,
    KDTileAlignmentBottomLeft = 2,
    KDTileAlignmentBottomRight = 3,
};

class KDTileViewController : public ui::ViewController {
public:
    static constexpr char const* kHostReceiver = "KeluBrimble";

    // Adds `tile` as a child of the key window's root view controller and its view as the topmost
    // subview of the root controller's view (which loads the view). No did-move notice follows.
    static void setupTileViewController(std::shared_ptr<KDTileViewController> const& tile);
    // A new tile, attached with setupTileViewController().
    static std::shared_ptr<KDParentsTileViewController> createParentsTile();
    static std::shared_ptr<KDPromoTileViewController> createPromoTile();

    KDTileViewController() = default;

    std::string const& callback() const { return m_callback; }
    void setCallback(std::string callback) { m_callback = std::move(callback); }
    KDTileAlignment tileAlignment() const { return m_tileAlignment; }
    void setTileAlignment(KDTileAlignment alignment) { m_tileAlignment = alignment; }
    std::shared_ptr<ui::Button> const& button() const { return m_button; }
    void setButton(std::shared_ptr<ui::Button> button) { m_button = std::move(button); }
    ui::Point anchor() const { return m_anchor; }
    void setAnchor(ui::Point anchor) { m_anchor = anchor; }

    // The screen area the app may use, in points (the whole screen: there is no status bar over it).
    ui::Size applicationSize() const;

    // The view starts with a zero frame, hidden, holding the button (which takes no touches yet).
    void viewDidLoad() override;
    // Computes the anchor for the tile's alignment.
    void willMoveToParentViewController(std::shared_ptr<ui::ViewController> const& parent) override;
    // Sends the callback name to the host.
    void buttonTapped();

protected:
    // Whether the status bar lies along a long edge of the screen (the device held sideways).
    static bool isStatusBarLandscape();

private:
    std::string m_callback;
    KDTileAlignment m_tileAlignment = KDTileAlignmentTopLeft;
    std::shared_ptr<ui::Button> m_button;
    ui::Point m_anchor;
};
