#pragma once
// The play scene's shared integer types: the stage of the party, the kinds and looks of table items,
// the guests' places, the drinks and a cup's posture. They are plain integers (their numbers index
// catalogue lists and arrays and are stored in 32-bit fields), so they are unscoped enums with fixed
// underlying types and their names are used as they stand (GameStateServing, AccessoryTypeCup).

#include <cstdint>

// The stage of the party. In states 1 to 4 the stage lays the AccessoryType of the same number.
enum GameState : std::int32_t {
    GameStateNone = 0,
    GameStateTableCloth = 1,
    GameStatePlates = 2,
    GameStateCups = 3,
    GameStateCookies = 4,
    GameStateInstructions = 5,
    GameStateServing = 6,
    GameStateWashing = 7,
    GameStateGameOver = 8,
};

// The kind of a table item; also the first part of its catalogue lists ("plates.table").
enum AccessoryType : std::int32_t {
    AccessoryTypeUnknown = 0,
    AccessoryTypeTableCloth = 1,
    AccessoryTypePlate = 2,
    AccessoryTypeCup = 3,
    AccessoryTypeCookie = 4,
    AccessoryTypePot = 5,
};
inline constexpr int kAccessoryTypeCount = 6;

// The look of a table item; the second part of its catalogue lists. Mini is never an item's mode,
// only the name of the list "cookies.mini".
enum AccessoryMode : std::int32_t {
    AccessoryModeMenu = 0,
    AccessoryModeTable = 1,
    AccessoryModeLifted = 2,
    AccessoryModePouring = 3,
    AccessoryModeMini = 4,
};

// A guest's place at the table; None also means "on no mat" for an item.
enum PlaceMatDirection : std::int32_t {
    PlaceMatDirectionNone = 0,
    PlaceMatDirectionTop = 1,
    PlaceMatDirectionLeft = 2,
    PlaceMatDirectionRight = 3,
};

// The drink in a cup.
enum LiquidType : std::int32_t {
    LiquidTypeTea = 0,
    LiquidTypeLemonade = 1,
};

// A cup's posture.
enum CupAnimation : std::int32_t {
    CupAnimationUpright = 0,
    CupAnimationTippedOver = 1,
};
