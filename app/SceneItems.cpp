/*
 * Answers small questions about table pieces and game stages, using the enums' numeric order and
 * the shared asset catalogue.
 */
#include "SceneItems.h"

#include "table/Accessory.h"

#include "catalogue/GameAssetManager.h"

#include "core/NotificationCenter.h"

#include <limits>

namespace scene {

bool isLayingStage(GameState state)
{
    // Depends on GameStatePlates through GameStateCookies being one contiguous run of values.
    return state >= GameStatePlates && state <= GameStateCookies;
}

AccessoryType stageType(GameState state)
{
    // The cast depends on each of these states having the same number as its accessory type.
    return state >= GameStateTableCloth && state <= GameStateCookies ? AccessoryType(state) : AccessoryTypeUnknown;
}

bool liesOnMat(Accessory const& item)
{
    return item.currentPlaceMat() != PlaceMatDirectionNone;
}

bool isEatenUp(Accessory const& item)
{
    // A cookie is eaten up once its current stage reaches the stage count, e.g. stage 3 of 3.
    return item.type() == AccessoryTypeCookie && item.currentAnimationStage() == item.animationStages();
}

bool isIn(Accessory const& item, std::shared_ptr<ui::View> const& view)
{
    return view && item.superview() == view;
}

std::shared_ptr<ui::Image const> picture(std::string const& keyPath, std::int64_t design)
{
    // Values outside the 32-bit range, such as -1 or 2^31, give nothing instead of wrapping when
    // narrowed.
    if (design < 0 || design > std::numeric_limits<std::int32_t>::max())
        return nullptr;
    return GameAssetManager::sharedAssetManager().imageForTypeAndMode(keyPath, std::int32_t(design));
}

void postHints(char const* name, std::shared_ptr<Accessory> const& item)
{
    core::NotificationCenter::defaultCenter().post(name, item);
}

} // namespace scene
