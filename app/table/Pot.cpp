/*
 * A pot starts as a table-mode pot, and its type selects the spout tip and the design. setMode
 * pauses the looping pour sound on leaving pouring mode and resumes it on entering again.
 */
#include "table/Pot.h"

#include "table/Cup.h"

#include "catalogue/QMSoundManager.h"

namespace {
constexpr char kPourSound[] = "pourtea.caf";
}

Pot::Pot(Token token) : Accessory(token)
{
    setType(AccessoryTypePot);
    storeMode(AccessoryModeTable);
}

void Pot::setPotType(std::int32_t type)
{
    m_potType = type;
    if (type == 0 || type == 1) {
        m_pourPoint = type == 0 ? ui::Point { 25, 54 } : ui::Point { 25, 52 };
        setAssetIndex(type);
    }
    setNeedsLayout();
}

void Pot::setMode(AccessoryMode mode)
{
    if (mode == this->mode())
        return;
    auto protector = sharedAs<Pot>();
    auto& sounds = QMSoundManager::sharedSoundManager();
    if (this->mode() == AccessoryModePouring)
        sounds.pauseSoundEffect(m_soundContext);
    Accessory::setMode(mode);
    // If resume reports failure, a new looping play starts under the same token.
    if (this->mode() == AccessoryModePouring && !sounds.resumeSoundEffect(m_soundContext))
        sounds.playSoundEffect(kPourSound, true, m_soundContext);
}
