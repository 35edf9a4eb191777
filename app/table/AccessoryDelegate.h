#pragma once
// AccessoryDelegate: what a table item reports to the one who routes it (the play-scene controller).
// The item holds its delegate weakly. Every report names the item; only the mode veto answers.
//
// Order of the reports, per item:
//   touch-down:  (accessoryShouldTransitionToMode when it lifts) -> accessoryWasTouched
//   each pan callback: accessoryDidBecomeGestureControlled (when it began) ->
//                (accessoryShouldTransitionToMode when the mode would change) -> accessoryDidPan;
//                a locked item (panning off) reports only the start of its pan
//   lift:        (accessoryShouldTransitionToMode for the snap back into the tray) -> accessoryTouchEnded
//   cancel:      (the same) -> accessoryTouchCancelled, unless the item's pan is running
// Every call comes on the main thread with the item kept alive for the call.

#include "table/GameTypes.h"

#include <memory>
#include <optional>

class Accessory;

namespace ui {
class PanGestureRecognizer;
class TapGestureRecognizer;
}

class AccessoryDelegate {
public:
    virtual ~AccessoryDelegate() = default;

    virtual void accessoryWasTouched(std::shared_ptr<Accessory> const& accessory) = 0;
    virtual void accessoryDidBecomeGestureControlled(std::shared_ptr<Accessory> const& accessory) = 0;
    virtual void accessoryDidPan(std::shared_ptr<Accessory> const& accessory, ui::PanGestureRecognizer& pan) = 0;
    virtual void accessoryTouchEnded(std::shared_ptr<Accessory> const& accessory) = 0;
    virtual void accessoryTouchCancelled(std::shared_ptr<Accessory> const& accessory) = 0;
    // Whether the item may change its look to `mode`; asked before every change of mode.
    virtual bool accessoryShouldTransitionToMode(std::shared_ptr<Accessory> const& accessory, AccessoryMode mode) = 0;
    // Part of the protocol, but never sent: no item carries a tap recognizer.
    virtual void accessoryWasTapped(std::shared_ptr<Accessory> const& accessory, ui::TapGestureRecognizer& tap) = 0;

    // Optional: the party's stage. Nothing means the delegate does not say (read as not washing).
    virtual std::optional<GameState> currentGameState() const { return std::nullopt; }
};
