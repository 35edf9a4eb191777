/*
 * Holds the tile image and mirrors it into the view's background: a pattern colour made from the
 * tile, or clear when there is none.
 */
#include "table/TableClothView.h"

#include "ui/Color.h"
#include "ui/Image.h"

TableClothView::TableClothView(ui::Rect frame) : View(frame)
{
}

void TableClothView::setTableClothTile(std::shared_ptr<ui::Image const> tile)
{
    if (tile == m_tableClothTile)
        return;
    m_tableClothTile = std::move(tile);
    setBackgroundColor(m_tableClothTile ? ui::Color::patternImage(m_tableClothTile) : ui::Color::clear());
}

void TableClothView::setTableClothTile(std::string_view pictureName)
{
    setTableClothTile(ui::Image::named(pictureName));
}
