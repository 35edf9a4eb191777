/*
 * Checks the kit's JSON helpers and its bundle lookup. Reading message text answers a core value,
 * or an empty optional for absent or broken input. Writing answers compact text, or nothing when a
 * value has no JSON form. The kit bundle is looked up as a folder inside a resources folder, here
 * the fixture one built by the shared test environment.
 */
#include "KeluBrimble/KDUtils.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>

using core::Value;

TEST(KDUtilsJSON, ReadsTopLevelFragmentsAsTheirValues)
{
    // A bare literal at the top level reads as a value; isBool checks its kind as well as its
    // equality.
    auto flag = KDUtils::kd_deserializeMessageJSON("true");
    ASSERT_TRUE(flag);
    EXPECT_EQ(*flag, Value(true));
    EXPECT_TRUE(flag->isBool());

    auto text = KDUtils::kd_deserializeMessageJSON("\"abc\"");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, Value("abc"));

    auto object = KDUtils::kd_deserializeMessageJSON(R"({"a":[1,null]})");
    ASSERT_TRUE(object);
    EXPECT_EQ(*object, Value::makeDictionary({ { "a", Value::makeArray({ 1, nullptr }) } }));
}

TEST(KDUtilsJSON, AnswersNothingForAbsentOrBrokenText)
{
    // Each text stops mid-token or mid-structure; the streamed text names the failing case.
    for (char const* broken : { "", "{", "[1,", "tru", "\"open" })
        EXPECT_FALSE(KDUtils::kd_deserializeMessageJSON(broken)) << broken;
    EXPECT_FALSE(KDUtils::kd_deserializeMessageJSON(std::nullopt));
}

TEST(KDUtilsJSON, WritesCompactText)
{
    EXPECT_EQ(KDUtils::kd_serializeMessageJSON(Value::makeDictionary({ { "a", 1 } })), "{\"a\":1}");
    EXPECT_EQ(KDUtils::kd_serializeMessageJSON(Value::makeArray({ "x", true, nullptr })), "[\"x\",true,null]");
}

TEST(KDUtilsJSON, AnswersNothingForValuesJSONCannotHold)
{
    // A date and raw bytes have no JSON form; even nested in an array, the bytes empty the whole
    // result.
    EXPECT_FALSE(KDUtils::kd_serializeMessageJSON(Value(core::Date { 10 })));
    EXPECT_FALSE(KDUtils::kd_serializeMessageJSON(Value::makeArray({ Value(Value::Bytes { 1, 2 }) })));
}

TEST(KDUtilsFrameworkBundle, IsTheKitFolderOfTheMainBundleOpenedOnce)
{
    auto first = KDUtils::frameworkBundle();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->resourcePath(), kittest::fixtureResources() / "KeluBrimble.bundle");
    // Equal pointers show that the second call answers the object the first call made.
    EXPECT_EQ(KDUtils::frameworkBundle(), first);
}

TEST(KDUtilsFrameworkBundle, IsNothingWhenTheResourcesHaveNoKitFolder)
{
    kittest::TempFolder resources;
    resources.write("arrow.png", "x");
    EXPECT_FALSE(KDUtils::frameworkBundleIn(resources.path()));
    EXPECT_FALSE(KDUtils::frameworkBundleIn(resources.path()));
    // A file of that name is not a bundle either.
    resources.write("KeluBrimble.bundle", "x");
    EXPECT_FALSE(KDUtils::frameworkBundleIn(resources.path()));
}
