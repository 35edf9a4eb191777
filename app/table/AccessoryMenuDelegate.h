#pragma once
// AccessoryMenuDelegate: what the item tray tells the play-scene controller (which holds the tray
// and is held by it weakly): a slide in or out has ended, and which table-cloth group was chosen so
// the plates can match it. Calls come on the main thread with the tray kept alive for the call.

#include <cstdint>
#include <memory>

class AccessoryMenu;

class AccessoryMenuDelegate {
public:
    virtual ~AccessoryMenuDelegate() = default;

    // A slide in has ended, or an unanimated show has been done.
    virtual void accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const& menu) = 0;
    // A slide away has ended, or an unanimated hide has been done.
    virtual void accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const& menu) = 0;
    // The first design of the chosen cloth's group of three: 0, 3 or 6.
    virtual std::int64_t clothNumber() const = 0;
    // Part of the protocol; the tray never sends it.
    virtual void setClothNumber(std::int64_t) {}
};
