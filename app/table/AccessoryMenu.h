#pragma once
// AccessoryMenu: the item tray at the bottom of the play scene, an image view whose picture is the
// tray. It fills itself with the pieces of a game state (cloths, plates and cups in stacks, cookies in
// two rows), lets only the top of each plate or cup stack be dragged, gives a returning piece its
// home slot, orders its pieces front to back, and slides out of sight below the screen and back in.
// A slide cut short by the app resigning active is played again when the app returns.
//
// The pieces lying in the tray are its children; pieces sliding back into it are held in `placing`
// until they arrive. An item moved into the tray takes menu mode, and a lifted one snaps back into it.
// Its two delegates are held weakly: the tray's delegate hears of finished slides (exactly once per
// slide that is not replaced or stopped), the accessory delegate is given to every piece it makes.
// Main thread only, except preloadGraphicsForGameState(), which only loads pictures (any thread).

#include "table/AccessoryDelegate.h"
#include "table/AccessoryMenuDelegate.h"
#include "table/GameTypes.h"

#include "core/NotificationCenter.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Accessory;

class AccessoryMenu : public ui::ImageView, public ui::AnimationDelegate {
public:
    AccessoryMenu();
    ~AccessoryMenu() override;
    static std::shared_ptr<AccessoryMenu> make() { return std::make_shared<AccessoryMenu>(); }

    std::shared_ptr<AccessoryMenuDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<AccessoryMenuDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<AccessoryDelegate> accessoryDelegate() const { return m_accessoryDelegate.lock(); }
    void setAccessoryDelegate(std::weak_ptr<AccessoryDelegate> delegate) { m_accessoryDelegate = std::move(delegate); }

    // The target of the latest slide: true while out of sight or sliding away. (The view itself is
    // never hidden, only moved.)
    bool isTrayHidden() const { return m_hidden; }
    // Slides the tray away (down by its height plus 50 points) or back in over 1.0 s, replacing a
    // slide still running; unanimated it jumps and tells the delegate at once.
    void setHidden(bool hidden, bool animated);
    // The view's own hidden flag, unrelated to the slide.
    using ui::View::setHidden;

    // --- Filling and order ---
    // Removes every piece, then lays out the pieces of `state` (1 to 4; other states leave it empty).
    void populateForGameState(GameState state);
    // Loads design 0 of the pictures the pieces of `state` would show, so they are cached before the
    // stage comes. Makes nothing and changes nothing of the tray; any thread.
    void preloadGraphicsForGameState(GameState state) const;
    // Puts higher stack levels (plates, cups) in front, cookies by their rows; states 2 to 4 only.
    void layoutForGameState(GameState state);
    // The top-of-stack rule: a plate or cup can be dragged exactly when it tops its column's stack.
    void checkActiveAccessories();

    // --- Pieces sliding back ---
    void beginPlacingAccessory(std::shared_ptr<Accessory> const& piece);
    void endPlacingAccessory(Accessory const& piece);
    std::vector<std::shared_ptr<Accessory>> const& placing() const { return m_placing; }
    // The home slot of a returning plate or cup: on top of what lies in or is on its way to its column.
    void resetMenuPropertiesForPlate(Accessory& plate);
    void resetMenuPropertiesForCup(Accessory& cup);

    std::size_t numberOfItems() const { return subviews().size(); }

    // --- ui::AnimationDelegate: the end of a slide ---
    void animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished) override;

private:
    static constexpr int kColumns = 4;

    void applicationWillResignActive();
    void applicationWillEnterForeground();
    ui::AffineTransform transformForHidden(bool hidden) const;
    void tellDelegate();
    // The number of pieces in the tray and on their way into it, other than `piece`, with its design.
    std::int64_t stackLevelFor(Accessory const& piece) const;
    ui::Point plateSlot(std::int64_t column, std::int64_t level) const;
    ui::Point cupSlot(std::int64_t column, std::int64_t level) const;

    std::weak_ptr<AccessoryMenuDelegate> m_delegate;
    std::weak_ptr<AccessoryDelegate> m_accessoryDelegate;
    bool m_hidden = false;
    bool m_enteredBackgroundAnimating = false;
    std::array<std::int64_t, kColumns> m_numberOfAccessoriesInRow {};
    std::vector<std::shared_ptr<Accessory>> m_placing;
    core::NotificationCenter::Token m_resignObservation;
    core::NotificationCenter::Token m_foregroundObservation;
};
