/*
 * Checks the dynamic value type: booleans stay distinct from integers, key paths descend only
 * through dictionaries, and the lenient accessors convert texts, numbers and flags.
 */
#include "core/Value.h"

#include <gtest/gtest.h>

using core::Value;

TEST(Value, BooleansAreNotNumbers)
{
    EXPECT_TRUE(Value(true).isBool());
    EXPECT_FALSE(Value(true).isNumber());
    // The strict accessors refuse to convert across kinds, and true does not compare equal to 1.
    EXPECT_FALSE(Value(true).asInteger());
    EXPECT_TRUE(Value(1).isInteger());
    EXPECT_FALSE(Value(1).asBool());
    EXPECT_NE(Value(true), Value(1));
}

TEST(Value, KeyPathStepsOnlyIntoDictionaries)
{
    Value root;
    root["a"]["b"]["c"] = 3;
    root["a"]["list"] = Value::makeArray({ Value::makeDictionary({ { "x", 1 } }) });
    root["a"]["text"] = "abc";

    ASSERT_NE(root.valueForKeyPath("a.b.c"), nullptr);
    EXPECT_EQ(*root.valueForKeyPath("a.b.c"), Value(3));
    EXPECT_TRUE(root.valueForKeyPath("a.b")->isDictionary());

    struct Case {
        char const* path;
    } misses[] = { { "a.b.c.d" }, { "a.list.0" }, { "a.list.x" }, { "a.text.length" }, { "z" }, { "a..b" }, { "" }, { "a.b." } };
    for (auto const& c : misses)
        EXPECT_EQ(root.valueForKeyPath(c.path), nullptr) << c.path;
}

TEST(Value, LenientReadsConvertNumbersFlagsAndTexts)
{
    EXPECT_TRUE(Value("YES").boolValue());
    EXPECT_TRUE(Value("1").boolValue());
    EXPECT_FALSE(Value("no").boolValue());
    // Only the leading digits are read, the real number 2.9 truncates toward zero, and a container
    // gives the fallback passed in.
    EXPECT_EQ(Value("12abc").integerValue(), 12);
    EXPECT_DOUBLE_EQ(Value("1.5").realValue(), 1.5);
    EXPECT_EQ(Value(2.9).integerValue(), 2);
    EXPECT_EQ(Value(true).integerValue(), 1);
    EXPECT_EQ(Value::makeArray().integerValue(7), 7);
}
