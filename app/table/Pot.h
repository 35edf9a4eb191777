#pragma once
// Pot: the tea pot (potType 0) or the lemonade pot (1), a table item that pours. It starts in table
// mode without asking anyone; while in pouring mode it plays one looping pour sound under its own
// sound token, paused when it leaves pouring and resumed (not restarted) when it pours again.
// fillingCup is the cup it fills now, kept by the pouring loop. Main thread only.

#include "table/Accessory.h"

#include "catalogue/QMAudioPlayer.h"

#include <cstdint>
#include <memory>

class Cup;

class Pot : public Accessory {
public:
    explicit Pot(Token);
    static std::shared_ptr<Pot> make() { return create<Pot>(); }

    std::int32_t potType() const { return m_potType; }
    // 0 and 1 also choose the design and the spout tip; other values are only stored.
    void setPotType(std::int32_t type);
    // The spout tip in the pot's own coordinates.
    ui::Point pourPoint() const { return m_pourPoint; }
    std::shared_ptr<Cup> const& fillingCup() const { return m_fillingCup; }
    void setFillingCup(std::shared_ptr<Cup> cup) { m_fillingCup = std::move(cup); }
    SoundContext soundContext() const { return m_soundContext; }

    // The item's mode change with the pour sound paused on leaving and resumed on entering pouring.
    void setMode(AccessoryMode mode) override;

private:
    std::int32_t m_potType = 0;
    std::shared_ptr<Cup> m_fillingCup;
    ui::Point m_pourPoint;
    SoundContext const m_soundContext = SoundContext::make();
};
