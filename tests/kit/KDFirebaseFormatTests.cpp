/*
 * Tests the formatting helpers: names are cut into lower-case words joined by single underscores,
 * text property values are cut to 100 UTF-16 units without splitting a surrogate pair, keys are
 * sanitised the same way, and the remote-config type of a value follows its kind.
 */
#include "KeluBrimble/KDFirebase.h"

#include <gtest/gtest.h>

using core::Value;

namespace {

// Builds piece repeated count times; a count of zero or less gives "".
std::string repeated(std::string_view piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// U+1F375, a cup: four UTF-8 bytes, two UTF-16 units.
constexpr std::string_view kTeacup = "\xF0\x9F\x8D\xB5";
// U+00E9: two UTF-8 bytes, one UTF-16 unit.
constexpr std::string_view kEAcute = "\xC3\xA9";

TEST(KDFirebaseNames, AreSanitisedIntoLowerCaseWordsJoinedByUnderscores)
{
    struct Case {
        std::string_view name;
        std::string_view expected;
    };
    // Any run of characters that are not ASCII letters or digits becomes one separator, and
    // leading and trailing separators vanish. A non-ASCII letter such as é therefore splits "Café"
    // into "caf", and a name of only punctuation becomes "".
    Case const cases[] = {
        { "[Adjust]-Network", "adjust_network" },
        { "App Closed", "app_closed" },
        { "iOS Search Ad Info Received", "ios_search_ad_info_received" },
        { "[In App] - Theme Selected", "in_app_theme_selected" },
        { "__Already__split__", "already_split" },
        { "X-Promo 2", "x_promo_2" },
        { "Caf\xC3\xA9 au lait", "caf_au_lait" },
        { "!!! ---", "" },
        { "", "" },
    };
    for (auto const& [name, expected] : cases)
        EXPECT_EQ(KDFirebase::formatStringForFirebaseAnalytics(name), expected) << name;
}

TEST(KDFirebaseProperties, CutTextsToOneHundredUtf16UnitsAndLeaveOtherValuesAlone)
{
    // 99 single-unit letters put the two-unit cup at units 100 and 101, past the limit; with 98
    // letters the cup ends exactly at unit 100 and stays.
    std::string const emojiAtTheBoundary = repeated("a", 99) + std::string(kTeacup) + "b";
    std::string const emojiJustInside = repeated("a", 98) + std::string(kTeacup) + "b";
    auto formatted = KDFirebase::formatDictionaryForFirebaseAnalytics({
        { "long", Value(repeated("x", 150)) },
        { "exact", Value(repeated("y", 100)) },
        { "boundary", Value(emojiAtTheBoundary) },
        { "inside", Value(emojiJustInside) },
        { "accented", Value(repeated(kEAcute, 120)) },
        { "count", Value(150) },
        { "ratio", Value(0.5) },
        { "list", Value::makeArray({ Value(repeated("z", 150)) }) },
    });

    EXPECT_EQ(formatted["long"], Value(repeated("x", 100)));
    EXPECT_EQ(formatted["exact"], Value(repeated("y", 100)));
    // The pair would straddle unit 100: it goes whole, leaving 99 units and valid UTF-8.
    EXPECT_EQ(formatted["boundary"], Value(repeated("a", 99)));
    EXPECT_EQ(formatted["inside"], Value(repeated("a", 98) + std::string(kTeacup)));
    // A character of the basic plane is one unit however many bytes it takes.
    EXPECT_EQ(formatted["accented"], Value(repeated(kEAcute, 100)));
    // Numbers pass unchanged, and text inside an array is not cut, only top-level text.
    EXPECT_EQ(formatted["count"], Value(150));
    EXPECT_EQ(formatted["ratio"], Value(0.5));
    EXPECT_EQ(formatted["list"], Value::makeArray({ Value(repeated("z", 150)) }));
}

TEST(KDFirebaseProperties, KeysAreSanitisedAndCollidingKeysKeepOneValue)
{
    auto formatted = KDFirebase::formatDictionaryForFirebaseAnalytics({
        { "[Adjust]-Network", Value("Organic") },
        { "Name", Value("first") },
        { "name!", Value("second") },
        { "???", Value("punctuation") },
    });

    EXPECT_EQ(formatted, (Value::Dictionary {
        { "adjust_network", Value("Organic") },
        // "Name" comes before "name!" in the dictionary's order; the later key wins.
        { "name", Value("second") },
        { "", Value("punctuation") },
    }));
    // An empty dictionary gives an empty result.
    EXPECT_TRUE(KDFirebase::formatDictionaryForFirebaseAnalytics({}).empty());
}

TEST(KDFirebaseRemoteConfigTypes, FollowTheDefaultValue)
{
    struct Case {
        Value value;
        KDRemoteConfigValueType expected;
    };
    // Text equal to "true" or "false" in any letter case is Bool; any other text, including empty
    // text or text with a leading blank, is String. A boolean value counts as Number, like
    // integers and doubles. Dates, bytes, arrays and dictionaries are Unknown.
    Case const cases[] = {
        { Value("TRUE"), KDRemoteConfigValueTypeBool },
        { Value("false"), KDRemoteConfigValueTypeBool },
        { Value("fAlSe"), KDRemoteConfigValueTypeBool },
        { Value("yes"), KDRemoteConfigValueTypeString },
        { Value(""), KDRemoteConfigValueTypeString },
        { Value(" true"), KDRemoteConfigValueTypeString },
        { Value(true), KDRemoteConfigValueTypeNumber },
        { Value(42), KDRemoteConfigValueTypeNumber },
        { Value(2.5), KDRemoteConfigValueTypeNumber },
        { Value(core::Date { 10 }), KDRemoteConfigValueTypeUnknown },
        { Value(Value::Bytes { 1, 2 }), KDRemoteConfigValueTypeUnknown },
        { Value::makeArray({ Value(1) }), KDRemoteConfigValueTypeUnknown },
        { Value::makeDictionary({ { "a", 1 } }), KDRemoteConfigValueTypeUnknown },
    };
    for (auto const& [value, expected] : cases)
        EXPECT_EQ(KDFirebase::typeForObject(value), expected) << value.description();
}

} // namespace
