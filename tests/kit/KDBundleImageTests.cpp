#include "KeluBrimble/KDBundleImage.h"

#include <gtest/gtest.h>

// The test program's resources (KitTestSupport.cpp): the app has "header_tile" (3 x 3); the kit bundle
// has "header_tile.png" (5 x 5), "arrow.png" (7 x 7), "plain" (9 x 9, no extension) and "notes.txt".

TEST(KDBundleImage, TheAppsOwnPictureWins)
{
    auto image = bundleImageNamed("header_tile");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
}

TEST(KDBundleImage, TheKitPictureAnswersWhenTheAppHasNone)
{
    auto arrow = bundleImageNamed("arrow");
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->pixelWidth(), 7);

    auto byFullName = bundleImageNamed("arrow.png");
    ASSERT_TRUE(byFullName);
    EXPECT_EQ(byFullName->pixelWidth(), 7);

    auto plain = bundleImageNamed("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixelWidth(), 9);
}

TEST(KDBundleImage, AnswersNothingForMissingFilesOrFilesThatAreNoPictures)
{
    for (char const* name : { "footer_tile", "notes.txt", "notes", "../KeluBrimble.bundle/arrow.png", "" })
        EXPECT_FALSE(bundleImageNamed(name)) << name;
}
