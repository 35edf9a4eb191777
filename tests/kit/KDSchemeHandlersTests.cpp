/*
 * Checks the pure helpers of KDSchemeHandlers: which texts count as URL schemes, how the scheme is
 * cut from an address, and that canOpenURL refuses both malformed schemes and a scheme that has no
 * handler.
 */
#include "KeluBrimble/KDSchemeHandlers.h"

#include <gtest/gtest.h>

TEST(KDSchemeHandlers, ASchemeIsALetterThenLettersDigitsPlusMinusOrPoint)
{
    for (char const* good : { "a", "http", "zoo-keeper+1.x", "H323", "com.kelu.zorbel" })
        EXPECT_TRUE(KDSchemeHandlers::isValidScheme(good)) << good;
    // Rejected: empty text, a leading digit or sign, and any space, slash, semicolon, underscore,
    // colon, byte above ASCII or shell character.
    for (char const* bad : { "", "1abc", "-a", "a b", "a/b", "a;rm", "a_b", "tea\xc3\xa9", "a:b", "$(x)" })
        EXPECT_FALSE(KDSchemeHandlers::isValidScheme(bad)) << bad;
}

TEST(KDSchemeHandlers, TheSchemeOfAnAddressIsTheTextBeforeItsFirstColon)
{
    EXPECT_EQ(KDSchemeHandlers::schemeOf("teaparty://"), "teaparty");
    EXPECT_EQ(KDSchemeHandlers::schemeOf("mailto:a@b"), "mailto");
    EXPECT_EQ(KDSchemeHandlers::schemeOf("no colon"), std::nullopt);
    // The text before the colon must itself be a valid scheme, so an empty or spaced prefix yields
    // no scheme at all.
    EXPECT_EQ(KDSchemeHandlers::schemeOf("://"), std::nullopt);
    EXPECT_EQ(KDSchemeHandlers::schemeOf("a b://"), std::nullopt);
}

TEST(KDSchemeHandlers, MalformedOrUnhandledSchemesCannotBeOpened)
{
    for (char const* address : { "", "://", "1abc://", "`touch x`://", "zorbel-scheme-nobody-handles-7f3a://" })
        EXPECT_FALSE(KDSchemeHandlers::canOpenURL(address)) << address;
}
