#pragma once
// Cup: the table item that holds a drink, an Accessory of type cup with three layers over its own
// picture - the spill (hidden while upright), the liquid and the front - whose pictures follow the
// cup's design (setFrontAndLiquidForAsset). It keeps its drink, its fill level (0 to 1) and its
// posture, which the place mats read to know whether a guest wants more. Main thread only.

#include "table/Accessory.h"

class Cup : public Accessory {
public:
    explicit Cup(Token token) : Accessory(token) {}
    static std::shared_ptr<Cup> make() { return create<Cup>(); }

    LiquidType liquidType() const { return m_liquidType; }
    // A new drink shows the design's liquid picture of that drink (the layer keeps its frame).
    void setLiquidType(LiquidType type);
    // Always within 0 to 1.
    double contentLevel() const { return m_contentLevel; }
    void setContentLevel(double level);
    bool isEmpty() const { return m_contentLevel < 0.001; }
    CupAnimation animation() const { return m_animation; }
    void setAnimation(CupAnimation animation) { m_animation = animation; }

protected:
    void addChildViews() override;
    LiquidType pictureLiquidType() const override { return m_liquidType; }

private:
    CupAnimation m_animation = CupAnimationUpright;
    LiquidType m_liquidType = LiquidTypeTea;
    double m_contentLevel = 1;
};
