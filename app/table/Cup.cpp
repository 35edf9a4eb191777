#include "table/Cup.h"

#include "catalogue/GameAssetManager.h"

#include <algorithm>
#include <limits>
#include <cmath>

void Cup::addChildViews()
{
    Accessory::addChildViews();
    auto spill = ui::ImageView::make();
    spill->setFrame(bounds());
    spill->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    spill->setContentMode(ui::ContentMode::Center);
    spill->setUserInteractionEnabled(true);
    spill->setHidden(true);
    auto liquid = ui::ImageView::make();
    liquid->setContentMode(ui::ContentMode::Center);
    auto front = ui::ImageView::make();
    front->setFrame(bounds());
    front->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    View::addSubview(spill);
    View::addSubview(liquid);
    View::addSubview(front);
    setLayerViews(std::move(spill), std::move(liquid), std::move(front));
}

void Cup::setLiquidType(LiquidType type)
{
    if (type == m_liquidType)
        return;
    m_liquidType = type;
    if (type != LiquidTypeTea && type != LiquidTypeLemonade)
        return;
    auto const design = assetIndex();
    if (design < 0 || design > std::numeric_limits<std::int32_t>::max() || !liquidImageView())
        return;
    liquidImageView()->setImage(GameAssetManager::sharedAssetManager().imageForTypeAndMode(
        type == LiquidTypeTea ? "cups.liquidTea" : "cups.liquidLemonade", std::int32_t(design)));
}

void Cup::setContentLevel(double level)
{
    m_contentLevel = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
}
