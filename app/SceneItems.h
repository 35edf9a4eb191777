#pragma once
// Small questions about the table items that the play scene's state machine and its routing both
// ask: which stage lays which kind of piece, where a piece lies, and a design's catalogue picture.
// Main thread only.

#include "table/GameTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class Accessory;

namespace ui {
class Image;
class View;
}

namespace scene {

// Plates, cups and cookies are laid in the stages of the same number; no other stage lays a piece.
bool isLayingStage(GameState state);
// The kind of piece the stage lays: the cloth stage and the three laying stages lay the type of the
// same number, every other stage none.
AccessoryType stageType(GameState state);

bool liesOnMat(Accessory const& item);
// A cookie whose last bite is taken.
bool isEatenUp(Accessory const& item);
// Whether `item` lies directly in `view` (never in a missing view).
bool isIn(Accessory const& item, std::shared_ptr<ui::View> const& view);

// The picture at `design` of the catalogue list `keyPath` ("cookies.lifted"); nothing outside it.
std::shared_ptr<ui::Image const> picture(std::string const& keyPath, std::int64_t design);

// Posts the place mats' hint notification `name` (show or hide) for `item`.
void postHints(char const* name, std::shared_ptr<Accessory> const& item);

} // namespace scene
