#include "app/SceneTestSupport.h"

using scenetest::SceneTest;

TEST_F(SceneTest, TheSceneIsPresentedFullScreenOnLaunch)
{
    launchScene();
    EXPECT_EQ(scene()->view()->frame(), (ui::Rect { 0, 0, 768, 1024 }));
}
