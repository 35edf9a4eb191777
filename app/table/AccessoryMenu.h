#pragma once
// AccessoryMenu: the item tray at the bottom of the play scene, an image view whose picture is the
// tray. Table items lying in it are its children; a lifted item snaps back into it and an item moved
// into it takes menu mode. Main thread only.

#include "ui/ImageView.h"

#include <memory>

class AccessoryMenu : public ui::ImageView {
public:
    AccessoryMenu();
    static std::shared_ptr<AccessoryMenu> make() { return std::make_shared<AccessoryMenu>(); }
};
