// The play scene's routing of the table items' touches and drags. Not built yet: every report is
// ignored.

#include "ZorbelViewController.h"

#include "table/Accessory.h"
#include "table/PlaceMat.h"

void ZorbelViewController::accessoryWasTouched(std::shared_ptr<Accessory> const&) {}
void ZorbelViewController::accessoryDidBecomeGestureControlled(std::shared_ptr<Accessory> const&) {}
void ZorbelViewController::accessoryDidPan(std::shared_ptr<Accessory> const&, ui::PanGestureRecognizer&) {}
void ZorbelViewController::accessoryTouchEnded(std::shared_ptr<Accessory> const&) {}
void ZorbelViewController::accessoryTouchCancelled(std::shared_ptr<Accessory> const&) {}
bool ZorbelViewController::accessoryShouldTransitionToMode(std::shared_ptr<Accessory> const&, AccessoryMode) { return true; }
void ZorbelViewController::accessoryWasTapped(std::shared_ptr<Accessory> const&, ui::TapGestureRecognizer&) {}
std::int64_t ZorbelViewController::randomCookiePlateAssetIndex() { return -1; }
std::vector<std::shared_ptr<PlaceMat>> ZorbelViewController::placeMatsOverlappingAccessory(Accessory const&) const { return {}; }
void ZorbelViewController::tableClothDidPan(std::shared_ptr<Accessory> const&, ui::PanGestureRecognizer&) {}
void ZorbelViewController::tableClothCenterAnimationDidStop(bool, std::shared_ptr<Accessory> const&) {}
void ZorbelViewController::tableClothFadeAnimationDidStop(bool, std::shared_ptr<Accessory> const&) {}
void ZorbelViewController::placeableAccessoryDidPan(std::shared_ptr<Accessory> const&, ui::PanGestureRecognizer&) {}
void ZorbelViewController::resetAccessoryAnimationDidStop(bool, std::shared_ptr<Accessory> const&) {}
