#pragma once
// TableClothView: the cloth on the play scene's table. It shows its tile picture repeated across the
// whole view (a pattern background, drawn from the view's bounds origin), nothing until a tile is
// set. The scene's interface file makes it; the controller gives it the chosen cloth's tile and
// shrinks it away or grows it back. Main thread only.

#include "ui/View.h"

#include <memory>
#include <string_view>

namespace ui {
class Image;
}

class TableClothView : public ui::View {
public:
    explicit TableClothView(ui::Rect frame = {});
    static std::shared_ptr<TableClothView> make(ui::Rect frame = {}) { return std::make_shared<TableClothView>(frame); }

    std::shared_ptr<ui::Image const> const& tableClothTile() const { return m_tableClothTile; }
    // A different tile becomes the view's background pattern; the same one again changes nothing;
    // null clears the cloth.
    void setTableClothTile(std::shared_ptr<ui::Image const> tile);
    // The picture of that name (nothing when there is none).
    void setTableClothTile(std::string_view pictureName);

private:
    std::shared_ptr<ui::Image const> m_tableClothTile;
};
