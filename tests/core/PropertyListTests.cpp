#include "core/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <unistd.h>

using core::Date;
using core::Value;
namespace PropertyList = core::PropertyList;

namespace {

// A value of every kind a property list holds, with dates on whole seconds (XML keeps no fraction).
Value everyKind()
{
    Value nested;
    Value* level = &nested;
    for (int i = 0; i < 40; ++i)
        level = &(*level)["level"];
    *level = "bottom";

    return Value::makeDictionary({
        { "yes", true },
        { "no", false },
        { "zero", 0 },
        { "negative", -5 },
        { "largest", std::numeric_limits<std::int64_t>::max() },
        { "smallest", std::numeric_limits<std::int64_t>::min() },
        { "tenth", 0.1 },
        { "tiny", -2.5e-300 },
        { "huge", 1e300 },
        { "two", 2.0 },
        { "text", "h\xC3\xA9 <&> \"quoted\"" },
        { "empty text", "" },
        { "data", Value::Bytes { 0, 1, 2, 0xFE, 0xFF } },
        { "empty data", Value::Bytes {} },
        { "date", Date { 818933415 } },
        { "before 1933", Date { -3174204304 } },
        { "after 2069", Date { 63113904000 } },
        { "list", Value::makeArray({ 1, "two", 3.5, Value::makeArray({}), Value::makeDictionary({}) }) },
        { "nested", nested },
    });
}

std::string nestedXML(int depth, std::string const& inner = "")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? "<array>" : "<dict><key>k</key>";
    text += inner;
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? "</array>" : "</dict>";
    return text + "</plist>";
}

void appendBigEndian(std::string& out, std::uint64_t value, int width)
{
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// A binary list of `depth` arrays, each holding the next; `cycle` makes the last one hold the first.
std::string nestedBinary(std::uint64_t depth, bool cycle = false)
{
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t i = 0; i < depth; ++i) {
        offsets.push_back(out.size());
        bool last = i + 1 == depth;
        if (last && !cycle) {
            out += char(0xA0);
        } else {
            out += char(0xA1);
            appendBigEndian(out, last ? 0 : i + 1, 4);
        }
    }
    std::uint64_t table = out.size();
    for (auto offset : offsets)
        appendBigEndian(out, offset, 4);
    out += std::string(6, '\0');
    out += char(4);
    out += char(4);
    appendBigEndian(out, depth, 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

std::string asText(Value::Bytes const& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

TEST(PropertyList, XMLAndBinaryRoundTripEveryKind)
{
    Value original = everyKind();

    auto fromXML = PropertyList::parse(PropertyList::toXML(original));
    ASSERT_TRUE(fromXML);
    EXPECT_EQ(*fromXML, original) << fromXML->description();

    auto fromBinary = PropertyList::parse(PropertyList::toBinary(original));
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, original) << fromBinary->description();

    // Kinds stay apart: a flag is no number, an integral real stays real.
    EXPECT_TRUE(fromXML->find("yes")->isBool());
    EXPECT_TRUE(fromXML->find("zero")->isInteger());
    EXPECT_TRUE(fromXML->find("two")->isReal());
    EXPECT_TRUE(fromBinary->find("two")->isReal());
}

TEST(PropertyList, ScalarRootsRoundTrip)
{
    Value roots[] = { true, 42, 1.5, "text", Value::Bytes { 9 }, Date { 60 }, Value::makeArray({}) };
    for (auto const& root : roots) {
        EXPECT_EQ(PropertyList::parse(PropertyList::toXML(root)), root) << root.description();
        EXPECT_EQ(PropertyList::parse(PropertyList::toBinary(root)), root) << root.description();
    }
}

TEST(PropertyList, BinaryKeepsFractionalAndNegativeDatesExactly)
{
    for (double seconds : { -0.5, -99.25, 0.001, 818933415.125, -1e10, 1e11 }) {
        auto back = PropertyList::parse(PropertyList::toBinary(Value(Date { seconds })));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->asDate(), Date { seconds }) << seconds;
    }
}

TEST(PropertyList, ReadsHandWrittenXML)
{
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- settings of the app, <dict> in a comment is no element -->
<dict>
	<key>CFBundleShortVersionString</key>
	<string>1.2</string>
	<key>Guests</key>
	<integer>3</integer>
	<key>Offset</key>
	<integer>-7</integer>
	<key>Volume</key>
	<real>0.75</real>
	<key>Music</key>
	<true/>
	<key>Hints</key>
	<false/>
	<key>Fetched</key>
	<date>2026-12-14T09:30:15Z</date>
	<key>Blob</key>
	<data>
	AAEC/v8=
	</data>
	<key>Hosts</key>
	<array>
		<string>a.example</string>
		<dict>
			<key>port</key>
			<integer>8080</integer>
			<key>empty</key>
			<dict/>
		</dict>
	</array>
</dict>
</plist>
)";
    auto value = PropertyList::parse(text);
    ASSERT_TRUE(value);
    auto expected = Value::makeDictionary({
        { "CFBundleShortVersionString", "1.2" },
        { "Guests", 3 },
        { "Offset", -7 },
        { "Volume", 0.75 },
        { "Music", true },
        { "Hints", false },
        { "Fetched", Date { 818933415 } },
        { "Blob", Value::Bytes { 0, 1, 2, 0xFE, 0xFF } },
        { "Hosts", Value::makeArray({ "a.example", Value::makeDictionary({ { "port", 8080 }, { "empty", Value::makeDictionary() } }) }) },
    });
    EXPECT_EQ(*value, expected) << value->description();
}

TEST(PropertyList, HugeUnsignedIntegerReadsAsRealNotNegative)
{
    auto value = PropertyList::parse(std::string_view("<plist version=\"1.0\"><integer>18446744073709551615</integer></plist>"));
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->isReal());
    EXPECT_DOUBLE_EQ(*value->asReal(), 18446744073709551615.0);
    EXPECT_EQ(PropertyList::parse(std::string_view("<plist version=\"1.0\"><integer>-1</integer></plist>")), Value(-1));
}

TEST(PropertyList, AnythingElseAnswersNothing)
{
    std::string binary = asText(PropertyList::toBinary(everyKind()));
    std::string xml = PropertyList::toXML(everyKind());
    std::string cases[] = {
        "",
        "hello",
        "{\"a\": 1}",
        "<foo/>",
        "<plist version=\"1.0\"></plist>",
        "bplist00",
        binary.substr(0, binary.size() / 2),
        binary.substr(0, binary.size() - 1),
        std::string("bplist00\xFF\xFF\xFF", 11) + std::string(32, '\xFF'),
        xml.substr(0, xml.size() / 2),
    };
    for (auto const& text : cases)
        EXPECT_FALSE(PropertyList::parse(text)) << text.substr(0, 40);
    EXPECT_FALSE(PropertyList::parse(Value::Bytes {}));
    EXPECT_FALSE(PropertyList::readFile(std::filesystem::temp_directory_path() / "zorbel-no-such-file.plist"));
}

TEST(PropertyList, NestingUpToTheLimitReadsAndDeeperIsRefused)
{
    int limit = PropertyList::kMaxDepth;
    auto atLimit = PropertyList::parse(nestedXML(limit, "<string>bottom</string>"));
    ASSERT_TRUE(atLimit);
    Value const* bottom = &*atLimit;
    for (int i = 0; i < limit; ++i)
        bottom = i % 2 ? &bottom->array()->front() : bottom->find("k");
    EXPECT_EQ(*bottom, Value("bottom"));
    EXPECT_TRUE(PropertyList::parse(nestedBinary(limit)));
    EXPECT_FALSE(PropertyList::parse(nestedXML(limit + 1)));
    EXPECT_FALSE(PropertyList::parse(nestedXML(limit + 1, "<string>bottom</string>")));
    EXPECT_FALSE(PropertyList::parse(nestedBinary(limit + 1)));

    // The parser underneath would run out of stack on these.
    EXPECT_FALSE(PropertyList::parse(nestedXML(100000)));
    std::string unknownElements = "<plist>";
    for (int i = 0; i < 100000; ++i)
        unknownElements += "<foo>";
    EXPECT_FALSE(PropertyList::parse(unknownElements));
    EXPECT_FALSE(PropertyList::parse(nestedBinary(100000)));
    // A reference cycle never ends.
    EXPECT_FALSE(PropertyList::parse(nestedBinary(3, true)));
}

TEST(PropertyList, NullsAreLeftOutAndANullRootWritesNothing)
{
    auto value = Value::makeDictionary({ { "kept", 1 }, { "gone", nullptr }, { "list", Value::makeArray({ nullptr, 2 }) } });
    auto back = PropertyList::parse(PropertyList::toXML(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value::makeDictionary({ { "kept", 1 }, { "list", Value::makeArray({ 2 }) } }));
    EXPECT_EQ(PropertyList::toXML(Value()), "");
    EXPECT_TRUE(PropertyList::toBinary(Value()).empty());
}

TEST(PropertyList, ReadsFiles)
{
    auto path = std::filesystem::temp_directory_path() / ("zorbel-plist-test-" + std::to_string(::getpid()) + ".plist");
    {
        std::ofstream out(path, std::ios::binary);
        auto bytes = PropertyList::toBinary(everyKind());
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    }
    auto value = PropertyList::readFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, everyKind());
}

namespace {

// `bytes` with the first `find` after `from` replaced by `replacement` (same length).
std::string replaced(std::string bytes, std::string_view find, std::string_view replacement, std::size_t from = 0)
{
    auto at = bytes.find(find, from);
    EXPECT_NE(at, std::string::npos) << "fixture lacks the bytes to replace";
    if (at != std::string::npos)
        bytes.replace(at, find.size(), replacement);
    return bytes;
}

} // namespace

TEST(PropertyList, NulInsideAStringOrKeyIsRefusedWithAReason)
{
    using namespace std::string_literals;
    // The parser underneath aborts the process on reading any of these strings.
    std::string xml = PropertyList::toXML(Value::makeDictionary({ { "name", "Mia" } }));
    std::string binary = asText(PropertyList::toBinary(Value::makeDictionary({ { "name", "Mia" } })));
    std::string wide = asText(PropertyList::toBinary(Value::makeArray({ "h\u00e9j" }))); // written as UTF-16
    struct Case {
        char const* what;
        std::string bytes;
    } cases[] = {
        { "XML string", replaced(xml, "Mia", "M\0a"s) },
        { "XML key", replaced(xml, "name", "na\0e"s) },
        { "XML CDATA", "<plist version=\"1.0\"><string><![CDATA[a\0b]]></string></plist>"s },
        { "XML torn write", replaced(xml, "name</key>", std::string(10, '\0')) },
        { "binary string", replaced(binary, "Mia", "M\0a"s) },
        { "binary key", replaced(binary, "name", "na\0e"s) },
        { "binary UTF-16 string", replaced(wide, "\0h\0\xE9"s, "\0\0\0\xE9"s) },
        { "binary torn write", replaced(binary, "nameSMia", std::string(8, '\0')) },
    };
    for (auto const& c : cases) {
        auto value = PropertyList::parse(c.bytes);
        EXPECT_FALSE(value) << c.what;
        EXPECT_NE(value.error().find("NUL"), std::string::npos) << c.what << ": " << value.error();
    }
}

TEST(PropertyList, RefusalsSayWhy)
{
    auto folder = std::filesystem::temp_directory_path();
    struct Case {
        char const* what;
        core::Result<Value> result;
        char const* reason;
    } cases[] = {
        { "no bytes", PropertyList::parse(std::string_view()), "no bytes" },
        { "text", PropertyList::parse(std::string_view("hello")), "not a property list" },
        { "deep XML", PropertyList::parse(nestedXML(PropertyList::kMaxDepth + 1)), "nested deeper than 512 levels" },
        { "deep binary", PropertyList::parse(nestedBinary(PropertyList::kMaxDepth + 1)), "nested deeper than 512 levels" },
        { "cycle", PropertyList::parse(nestedBinary(3, true)), "contains itself" },
        { "missing file", PropertyList::readFile(folder / "zorbel-no-such-file.plist"), "no such file" },
        // A stream reading a folder throws from its buffer; the reader must answer instead.
        { "folder", PropertyList::readFile(folder), "a folder" },
    };
    for (auto const& c : cases) {
        EXPECT_FALSE(c.result) << c.what;
        EXPECT_NE(c.result.error().find(c.reason), std::string::npos) << c.what << ": " << c.result.error();
    }
}
