// The table cloth: its tile repeated as the view's background; the same tile again changes nothing;
// a design without a tile picture clears the cloth.

#include "TableTestSupport.h"

#include "table/TableClothView.h"

#include "ui/Color.h"

#include <gtest/gtest.h>

namespace {

using tabletest::picture;

TEST(TableClothViewTest, ShowsItsTileRepeatedAndADesignWithoutATileClearsIt)
{
    auto cloth = TableClothView::make({ 0, 0, 768, 1024 });
    EXPECT_EQ(cloth->tableClothTile(), nullptr);
    EXPECT_TRUE(cloth->backgroundColor().isClear());

    cloth->setTableClothTile("cloth_menu_1.png");
    EXPECT_EQ(cloth->tableClothTile(), picture("cloth_menu_1.png"));
    EXPECT_EQ(cloth->backgroundColor(), ui::Color::patternImage(picture("cloth_menu_1.png")));

    // The same tile again leaves the view alone (a colour set meanwhile stays).
    cloth->setBackgroundColor(ui::Color::rgba(1, 0, 0));
    cloth->setTableClothTile(picture("cloth_menu_1.png"));
    EXPECT_EQ(cloth->backgroundColor(), ui::Color::rgba(1, 0, 0));

    cloth->setTableClothTile(picture("cloth_menu_2.png"));
    EXPECT_EQ(cloth->backgroundColor(), ui::Color::patternImage(picture("cloth_menu_2.png")));

    cloth->setTableClothTile("no_such_tile.png");
    EXPECT_EQ(cloth->tableClothTile(), nullptr);
    EXPECT_TRUE(cloth->backgroundColor().isClear());
}

} // namespace
