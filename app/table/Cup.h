#pragma once
// Cup: the table item that holds a drink, an Accessory of type cup. Over its own picture it has,
// back to front, the spill (shown only while tipped over), the liquid, the front, the steam and the
// puff; the spill, liquid and front pictures follow the cup's design (setFrontAndLiquidForAsset).
//  - The fill level (0 to 1) shrinks and sinks the liquid layer with geometry tuned per design
//    (0 to 3) and fades it out below 0.2.
//  - Tipping over shows the design's tipped-over picture and a spill beside the cup, empties and
//    locks it, turns it to face its guest's place and plays a spill sound and the guest's reaction.
//  - Five wipes of the spill (tissueSwipe) stand it up again, unlocked, and hide its guest's bubble.
//  - Pouring shows steam or a puff above the cup, each played once per start.
//  - The first cup made in the process (in its core::Context) plays both animations once, invisibly,
//    so that their frames are loaded before the first pour.
// The cup belongs to its superview. Main thread only.

#include "table/Accessory.h"

#include <string>
#include <vector>

class Cup : public Accessory {
public:
    explicit Cup(Token token) : Accessory(token) {}
    static std::shared_ptr<Cup> make() { return create<Cup>(); }

    // --- Drink and level ---
    LiquidType liquidType() const { return m_liquidType; }
    // A new drink shows the design's liquid picture of that drink (the layer keeps its frame).
    void setLiquidType(LiquidType type);
    // Always within 0 to 1.
    double contentLevel() const { return m_contentLevel; }
    // Clamps and stores the level, then places the liquid layer (in a 0.2 s animation when
    // `animated`). A design above 3 only stores it.
    void setContentLevel(double level, bool animated = true);
    bool isEmpty() const { return m_contentLevel < 0.001; }

    // --- Posture ---
    CupAnimation animation() const { return m_animation; }
    // Tips the cup over or stands it up; the posture it has already, or an unknown one, changes
    // nothing but the stored value.
    void setAnimation(CupAnimation animation);
    // Wipes counted since the cup tipped over.
    std::int64_t swipeCount() const { return m_swipeCount; }
    // One wipe over the spill of a tipped-over cup; the fifth stands it up. Upright: nothing.
    void tissueSwipe();
    // Whether the guest's bubble may go: the spill is not showing.
    bool shouldHideBubble() const;

    // --- Steam and puff ---
    std::shared_ptr<ui::ImageView> const& smoke() const { return m_smoke; }
    std::shared_ptr<ui::ImageView> const& puff() const { return m_puff; }
    // Kind 1: the steam, any other kind: the puff, made opaque and played once (a running one goes on).
    void startAnimatingSmoke(std::int64_t kind);
    void stopAnimatingSmoke(std::int64_t kind);
    // The frame names of the two animations, in playing order (number 9 is not among them).
    static std::vector<std::string> steamFrameNames();
    static std::vector<std::string> puffFrameNames();
    // Whether a cup has been made in this process already.
    static bool firstCupMade();

    // --- Accessory ---
    // The base's change (with its veto); outside washing, liquid and front show only in table mode.
    void setMode(AccessoryMode mode) override;
    void setAssetIndex(std::int64_t index) override;
    // Tray order: the smaller menuPosition y first; equal y answers 1.
    int menuPositionCompare(Accessory const& other) const override;
    // A tipped-over cup also takes touches on its spill; in the tray a locked cup takes none and an
    // unlocked one at stack level 1 or 2 takes its whole column.
    bool pointInside(ui::Point point, ui::Event const* event) const override;

protected:
    void addChildViews() override;
    LiquidType pictureLiquidType() const override { return m_liquidType; }

private:
    void tipOver();
    void standUp();

    CupAnimation m_animation = CupAnimationUpright;
    std::int64_t m_swipeCount = 0;
    std::shared_ptr<ui::ImageView> m_smoke;
    std::shared_ptr<ui::ImageView> m_puff;
    LiquidType m_liquidType = LiquidTypeTea;
    double m_contentLevel = 1;
};
