#include "table/Cup.h"

#include <algorithm>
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

void Cup::setContentLevel(double level)
{
    m_contentLevel = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
}
