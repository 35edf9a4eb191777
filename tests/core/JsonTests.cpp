/*
 * Tests core::Json::parse and serialize against core::Value: which texts read and as which value
 * kind, which are refused and with what reason, how deep nesting may go, and what compact text
 * values write to. parse returns something that tests false on refusal and carries an error()
 * string. serialize likewise fails for values JSON cannot hold.
 */
#include "core/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using core::Date;
using core::Value;
namespace Json = core::Json;

namespace {

// For depth 3 and inner "1" this gives "[[[1]]]".
std::string nestedArrays(int depth, std::string const& inner = "")
{
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

} // namespace

// Checks type as well as equality, so integers stay integers and 12.0 stays a double; the int64
// bounds read as integers, a larger integer becomes a double, and an escaped surrogate pair joins
// into one four-byte UTF-8 sequence.
TEST(Json, ReadsTopLevelFragmentsWithTheirKinds)
{
    struct Case {
        char const* text;
        Value expected;
    } cases[] = {
        { "true", true },
        { "false", false },
        { "null", nullptr },
        { "\"abc\"", "abc" },
        { " 12 ", 12 },
        { "-7", -7 },
        { "0", 0 },
        { "9223372036854775807", std::numeric_limits<std::int64_t>::max() },
        { "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
        { "18446744073709551615", 18446744073709551615.0 },
        { "1.5", 1.5 },
        { "12.0", 12.0 },
        { "1e2", 100.0 },
        { "-0.25e-2", -0.0025 },
        { "\"\\u00e9\\n\\\"\"", "\xC3\xA9\n\"" },
        { "\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80" },
        { "\"caf\xC3\xA9 \xE2\x82\xAC\"", "caf\xC3\xA9 \xE2\x82\xAC" },
    };
    for (auto const& c : cases) {
        auto value = Json::parse(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.expected) << c.text << " read as " << value->description();
        EXPECT_EQ(value->type(), c.expected.type()) << c.text;
    }
}

TEST(Json, ReadsNestedDocuments)
{
    auto value = Json::parse(R"( { "name": "tea", "cups": [1, 2.5, true, null, {"x": "y"}], "empty": {}, "none": [] } )");
    ASSERT_TRUE(value);
    auto expected = Value::makeDictionary({
        { "name", "tea" },
        { "cups", Value::makeArray({ 1, 2.5, true, nullptr, Value::makeDictionary({ { "x", "y" } }) }) },
        { "empty", Value::makeDictionary() },
        { "none", Value::makeArray() },
    });
    EXPECT_EQ(*value, expected) << value->description();
    // With a repeated key the later value wins.
    EXPECT_EQ(Json::parse(R"({"a": 1, "a": 2})"), Value::makeDictionary({ { "a", 2 } }));
}

TEST(Json, TextThatIsNotJsonAnswersNothing)
{
    // Strict JSON only: no leading zeros, plus signs or bare decimal points, no trailing commas or
    // trailing values, and no comments, NaN or Infinity. Raw control characters, unknown escapes
    // and lone or reversed surrogates are refused, and so are numbers beyond double range rather
    // than being made infinite.
    char const* cases[] = {
        "", " ", "{", "}", "[1,", "[1,]", "{\"a\":}", "{\"a\" 1}", "{a: 1}", "{'a': 1}", "tru", "nul", "01",
        "[1] 2", "1 2", "NaN", "Infinity", "+1", ".5", "// note\n1", "/* c */ 1", "\"unterminated",
        "\"tab\tinside\"", "\"\\x41\"", "\"\\ud800\"", "\"\\udc00\\ud800\"", "1e400", "-1e400",
    };
    for (auto const* text : cases)
        EXPECT_FALSE(Json::parse(text)) << text;
    // The view's length counts the embedded NUL, which is refused wherever it falls.
    EXPECT_FALSE(Json::parse(std::string_view("\"a\0b\"", 5)));
    // The parser underneath would stop at a NUL byte and take what came before.
    EXPECT_FALSE(Json::parse(std::string_view("1\0", 2)));
    EXPECT_FALSE(Json::parse(std::string_view("{}\0{", 4)));
}

TEST(Json, InvalidUTF8AnswersNothing)
{
    char const* cases[] = {
        "\"\xFF\"",             // never in UTF-8
        "\"\xC0\xAF\"",         // overlong "/"
        "\"\xE0\x80\xAF\"",     // overlong, three bytes
        "\"\xED\xA0\x80\"",     // encoded surrogate
        "\"\xF4\x90\x80\x80\"", // above U+10FFFF
        "\"\xE2\x82\"",         // cut short
        "\"\x80\"",             // lone continuation byte
        "{\"k\xE9y\": 1}",      // Latin-1 in a key
    };
    for (auto const* text : cases)
        EXPECT_FALSE(Json::parse(text)) << text;
    EXPECT_TRUE(Json::parse("\"\xF4\x8F\xBF\xBF\"")); // U+10FFFF, the last one
}

TEST(Json, NestingUpToTheLimitReadsAndDeeperIsRefused)
{
    // Each array or object adds one level and a scalar adds none, so maxDepth 0 takes "1" but not
    // "[]", and sibling containers share a level: "[[], [], {"b": 1}]" is two deep.
    int limit = Json::kDefaultMaxDepth;
    auto atLimit = Json::parse(nestedArrays(limit, "1"));
    ASSERT_TRUE(atLimit);
    EXPECT_FALSE(Json::parse(nestedArrays(limit + 1, "1")));

    struct Case {
        char const* text;
        int maxDepth;
        bool accepted;
    } cases[] = {
        { "1", 0, true },
        { "[]", 0, false },
        { "[[1]]", 2, true },
        { "[[[1]]]", 2, false },
        { "{\"a\":[1]}", 2, true },
        { "{\"a\":[{}]}", 2, false },
        { "[[], [], {\"b\": 1}]", 2, true },
        { "[[], [], {\"b\": []}]", 2, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Json::parse(c.text, c.maxDepth).has_value(), c.accepted) << c.text << " limit " << c.maxDepth;

    // Refused as it is read: neither the parse nor the result recurses this deep.
    EXPECT_FALSE(Json::parse(nestedArrays(100000)));
    // Unclosed brackets are refused too, once the limit is passed.
    EXPECT_FALSE(Json::parse(std::string(100000, '[')));
    std::string deepObjects;
    for (int i = 0; i < 100000; ++i)
        deepObjects += "{\"a\":";
    EXPECT_FALSE(Json::parse(deepObjects + "1" + std::string(100000, '}')));
}

TEST(Json, WritesCompactText)
{
    // Output has no spaces and no trailing newline, seven bytes here.
    EXPECT_EQ(Json::serialize(Value::makeDictionary({ { "a", 1 } })), "{\"a\":1}");
    EXPECT_EQ(Json::serialize(Value::makeDictionary({ { "a", 1 } }))->size(), 7u);

    struct Case {
        Value value;
        char const* text;
    } cases[] = {
        { Value::makeDictionary({ { "b", Value::makeArray({ true, nullptr, "x" }) }, { "c", 0.5 }, { "a", Value::makeDictionary() } }),
            "{\"a\":{},\"b\":[true,null,\"x\"],\"c\":0.5}" },
        { 3, "3" },
        { -42, "-42" },
        { 2.0, "2.0" },
        { 0.1, "0.1" },
        { 1e30, "1e+30" },
        { false, "false" },
        { nullptr, "null" },
        { "say \"hi\"\\\n\x01", "\"say \\\"hi\\\"\\\\\\n\\u0001\"" },
        { "caf\xC3\xA9", "\"caf\xC3\xA9\"" },
        { Value::makeArray(), "[]" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Json::serialize(c.value), c.text) << c.value.description();
}

TEST(Json, WritingRoundTripsExactly)
{
    // Doubles such as a third, the smallest subnormal and the largest finite value, plus the
    // lowest int64, must read back equal to what was written.
    auto value = Value::makeDictionary({
        { "third", 1.0 / 3.0 },
        { "tiny", 5e-324 },
        { "big", 1.7976931348623157e308 },
        { "integer", std::numeric_limits<std::int64_t>::min() },
        { "flag", true },
        { "list", Value::makeArray({ 0.1, 2.0, -0.0, "\xF0\x9F\x98\x80" }) },
    });
    auto text = Json::serialize(value);
    ASSERT_TRUE(text);
    EXPECT_EQ(Json::parse(*text), value) << *text;
}

TEST(Json, ValuesJsonCannotHoldAnswerNothing)
{
    // Bytes, dates, non-finite doubles and invalid UTF-8 in a string or key have no JSON form; the
    // refusal holds however deep the value sits.
    Value cases[] = {
        Value::Bytes { 1, 2 },
        Date { 10 },
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        Value::makeArray({ 1, -std::numeric_limits<double>::infinity() }),
        Value::makeDictionary({ { "deep", Value::makeDictionary({ { "when", Date { 0 } } }) } }),
        "\xFF invalid",
        Value::makeDictionary({ { "k\xE9y", 1 } }),
    };
    for (auto const& value : cases)
        EXPECT_FALSE(Json::serialize(value)) << value.description();
}

TEST(Json, RefusalsSayWhy)
{
    struct Case {
        std::string text;
        char const* reason;
    } cases[] = {
        { std::string("[1,\0 2]", 7), "NUL byte at byte 3" },
        { "\"\xFF\"", "not valid UTF-8" },
        { "[[[1]]]", "nested deeper than 2 levels" },
        { "{\"a\" 1}", "syntax error at byte" },
        { "", "not JSON" },
    };
    for (auto const& c : cases) {
        auto value = Json::parse(c.text, 2);
        EXPECT_FALSE(value) << c.text;
        EXPECT_NE(value.error().find(c.reason), std::string::npos) << c.text << ": " << value.error();
    }
}
