/*
 * Builds a tissue from a clean picture, with a dirt layer that make() adds on top. The dispenser's
 * wiping raises that layer's opacity, and setLiquidType swaps its picture for the drink.
 */
#include "table/Tissue.h"

#include "ui/Image.h"

#include <algorithm>

Tissue::Tissue() : ImageView(ui::Image::named("servett_ren.png"))
{
}

std::shared_ptr<Tissue> Tissue::make()
{
    auto tissue = std::make_shared<Tissue>();
    // The dirt is added only here, after construction, so a Tissue built directly has no dirt
    // layer: dirtyAlpha stays 0 and no dirt picture changes.
    tissue->addDirt();
    return tissue;
}

void Tissue::addDirt()
{
    m_dirtyImage = ui::ImageView::make(ui::Image::named("servett_smutsig.png"));
    m_dirtyImage->setFrame(bounds());
    m_dirtyImage->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    m_dirtyImage->setAlpha(0);
    addSubview(m_dirtyImage);
}

void Tissue::setDirtyAlpha(double alpha)
{
    // The dirt reads as a share of a fully dirty tissue, however many spills it has wiped.
    if (m_dirtyImage)
        m_dirtyImage->setAlpha(std::clamp(alpha, 0.0, 1.0));
}

void Tissue::setLiquidType(LiquidType type)
{
    m_liquidType = type;
    if (!m_dirtyImage)
        return;
    if (type == LiquidTypeTea)
        m_dirtyImage->setImage(ui::Image::named("servett_te.png"));
    else if (type == LiquidTypeLemonade)
        m_dirtyImage->setImage(ui::Image::named("servett_saft.png"));
}
