/*
 * Base for corner tiles laid over the host's screen. The factories build a subclass and attach it
 * to the key window's root controller. viewDidLoad creates the hidden view and its full-size
 * button. willMoveToParentViewController turns the alignment into an anchor point that the
 * subclasses' show methods use. A tap travels from the button's action through buttonTapped to
 * KDUnity.
 */
#include "KeluBrimble/KDTileViewController.h"

#include "KeluBrimble/KDDeviceInfo.h"
#include "KeluBrimble/KDParentsTileViewController.h"
#include "KeluBrimble/KDPromoTileViewController.h"
#include "KeluBrimble/KDUnity.h"

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/View.h"
#include "ui/Window.h"

void KDTileViewController::setupTileViewController(std::shared_ptr<KDTileViewController> const& tile)
{
    // Without a key window or root controller the tile is returned unattached, and it never shows.
    auto window = ui::Window::keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;
    root->addChildViewController(tile);
    // Reading view() loads the view, which runs viewDidLoad and creates the button.
    root->view()->addSubview(tile->view());
}

std::shared_ptr<KDParentsTileViewController> KDTileViewController::createParentsTile()
{
    auto tile = std::make_shared<KDParentsTileViewController>();
    setupTileViewController(tile);
    return tile;
}

std::shared_ptr<KDPromoTileViewController> KDTileViewController::createPromoTile()
{
    auto tile = std::make_shared<KDPromoTileViewController>();
    setupTileViewController(tile);
    return tile;
}

ui::Size KDTileViewController::applicationSize() const
{
    auto screen = KDDeviceInfo::facts().screenSize();
    return { screen.width, screen.height };
}

bool KDTileViewController::isStatusBarLandscape()
{
    int const orientation = KDDeviceInfo::facts().statusBarOrientation();
    // Only the values 3 and 4 count as landscape; any other value reads as portrait.
    return orientation == 3 || orientation == 4;
}

void KDTileViewController::viewDidLoad()
{
    auto tileView = view();
    tileView->setFrame({});
    tileView->setHidden(true);

    m_button = ui::Button::make();
    // The button follows the view's size as the show methods set the frame.
    m_button->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    m_button->setBackgroundColor(ui::Color::clear());
    // Touches stay off until a show enables them.
    m_button->setUserInteractionEnabled(false);
    // The weak capture avoids an ownership cycle from controller to view to button to action and
    // back; a tap after the controller is gone does nothing.
    m_button->addAction(ui::ControlEvent::TouchUpInside, [weakSelf = weakAs<KDTileViewController>()](ui::Button&) {
        if (auto self = weakSelf.lock())
            self->buttonTapped();
    });
    tileView->addSubview(m_button);
    ui::ViewController::viewDidLoad();
}

void KDTileViewController::willMoveToParentViewController(std::shared_ptr<ui::ViewController> const& parent)
{
    ui::ViewController::willMoveToParentViewController(parent);
    // Detaching (a null parent) leaves the previous anchor in place.
    if (!parent)
        return;
    KDSafeAreaInsets const insets = KDDeviceInfo::facts().safeAreaInsets();
    ui::Size const size = applicationSize();
    // On a 1024 by 768 screen with insets of 44 left, 20 top and 44 right: top-left is (44, 20),
    // top-right (980, 20), bottom-left (0, 768) and bottom-right (1024, 768).
    switch (m_tileAlignment) {
    case KDTileAlignmentTopLeft:
        m_anchor = { insets.left, insets.top };
        break;
    case KDTileAlignmentTopRight:
        m_anchor = { size.width - insets.right, insets.top };
        break;
    case KDTileAlignmentBottomLeft:
        m_anchor = { 0, size.height };
        break;
    case KDTileAlignmentBottomRight:
        m_anchor = { size.width, size.height };
        break;
    }
}

void KDTileViewController::buttonTapped()
{
    // The host receives only the callback name; the message is always empty.
    KDUnity::sendMessageToGameObject(kHostReceiver, m_callback, "");
}
