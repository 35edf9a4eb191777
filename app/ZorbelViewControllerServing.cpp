// The play scene's serving and washing loops: the per-frame pouring, the guests' request timer, the
// tilt and the dish bowl. Not built yet: they do nothing.

#include "ZorbelViewController.h"

void ZorbelViewController::tic() {}
void ZorbelViewController::displayLinkUpdate() {}
void ZorbelViewController::dishableAccessoryDidPan(std::shared_ptr<Accessory> const&, ui::PanGestureRecognizer&) {}
void ZorbelViewController::potAccessoryDidPan(std::shared_ptr<Accessory> const&, ui::PanGestureRecognizer&) {}
void ZorbelViewController::triggerPossibleAccident(std::shared_ptr<PlaceMat> const&) {}
void ZorbelViewController::showTissueDispenserBubbleForPlaceMat(std::shared_ptr<PlaceMat> const&) {}
void ZorbelViewController::checkPotCollision(Pot&) {}
void ZorbelViewController::accelerometerDidAccelerate(double, double, double) {}
void ZorbelViewController::dishBowlWillAppear(std::shared_ptr<DishBowl> const&) {}
void ZorbelViewController::dishBowlDidAppear(std::shared_ptr<DishBowl> const&) {}
void ZorbelViewController::dishBowlWillDisappear(std::shared_ptr<DishBowl> const&) {}
void ZorbelViewController::dishBowlDidDisappear(std::shared_ptr<DishBowl> const&) {}
