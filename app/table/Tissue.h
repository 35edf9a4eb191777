#pragma once
// Tissue: one tissue pulled from the tissue dispenser, an image view showing the clean tissue and
// sized to it, with its dirt as a child image view over the whole tissue (transparent at first).
// Wiping a spill makes the dirt show more and take the spilled drink's colour. A tissue takes no
// touches, so a hit test under a carried tissue finds what lies beneath it. It remembers the id of
// the touch that made it. It belongs to its superview (the dispenser, then the scene's view while
// carried). Main thread only.

#include "table/GameTypes.h"

#include "ui/ImageView.h"

#include <cstdint>
#include <memory>

class Tissue : public ui::ImageView {
public:
    Tissue();
    static std::shared_ptr<Tissue> make();

    // The dirt's opacity, 0 when clean.
    double dirtyAlpha() const { return m_dirtyImage ? m_dirtyImage->alpha() : 0; }
    void setDirtyAlpha(double alpha);
    LiquidType liquidType() const { return m_liquidType; }
    // Tea and lemonade colour the dirt with their own picture; any other value keeps the picture.
    void setLiquidType(LiquidType type);
    // The id of the touch that made the tissue (0: none).
    std::uint64_t touchId() const { return m_touchId; }
    void setTouchId(std::uint64_t id) { m_touchId = id; }

    std::shared_ptr<ui::ImageView> const& dirtyImage() const { return m_dirtyImage; }

private:
    void addDirt();

    std::shared_ptr<ui::ImageView> m_dirtyImage;
    LiquidType m_liquidType = LiquidTypeTea;
    std::uint64_t m_touchId = 0;
};
