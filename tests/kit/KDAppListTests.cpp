/*
 * Tests that the installed-apps query turns an array answer into compact JSON, keeping each usable
 * element and probing its URL scheme through the device facts. SetUp installs a canOpenURL fake
 * that records every address it is asked about, and TearDown puts the system facts back and turns
 * debug output off. Results are compared after parsing, so the order of members inside each object
 * does not matter. The kd_ variant writes "installed" as a boolean, the other variant writes it as
 * text, and both give one fixed text for answers that are not arrays.
 */
#include "KeluBrimble/KDDeviceInfo.h"

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDUtils.h"
#include "KitTestSupport.h"

#include <gtest/gtest.h>

using core::Value;

namespace {

class KDAppListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KDDeviceFacts facts = KDDeviceFacts::system();
        facts.canOpenURL = [this](std::string const& address) {
            asked.push_back(address);
            return address == "teaparty://" || address == "zoo-keeper+1.x://";
        };
        // The facts are process-wide, so this fake stays active until TearDown replaces it.
        KDDeviceInfo::setFacts(std::move(facts));
    }
    void TearDown() override
    {
        // Restores the system facts so later tests in the same process do not see the recording
        // fake, and turns off the debug switch that the last test turns on.
        KDDeviceInfo::setFacts(KDDeviceFacts::system());
        KDDebug::setEnabled(false);
    }

    // Uses the kit's own deserializer; a failed parse records a failure that shows the text, then
    // returns an empty Value so the comparison fails instead of dereferencing nothing.
    static Value parsed(std::string const& text)
    {
        auto value = KDUtils::kd_deserializeMessageJSON(text);
        EXPECT_TRUE(value) << text;
        return value.value_or(Value());
    }

    // Addresses passed to canOpenURL, in call order, one entry per call.
    std::vector<std::string> asked;
};

// The elements, in order: a full entry with an extra member, one with no bundle_id, a number, a
// bare string, one with no name, one with no url_scheme, one with no company_name, a full entry
// with an unopenable scheme, and entries whose bundle_id is empty or a number.
constexpr char kAnswer[] = R"([
    {"bundle_id": "com.kelu.teaparty", "name": "Tea Party", "url_scheme": "teaparty", "company_name": "Kelu Dulo", "extra": 1},
    {"name": "No Identifier", "url_scheme": "teaparty"},
    5,
    "com.kelu.loose",
    {"bundle_id": "com.kelu.nameless", "url_scheme": "teaparty"},
    {"bundle_id": "com.kelu.schemeless", "name": "Schemeless", "company_name": "Kelu Dulo"},
    {"bundle_id": "com.kelu.zoo", "name": "Zoo", "url_scheme": "zoo-keeper+1.x"},
    {"bundle_id": "com.kelu.other", "name": "Other", "url_scheme": "other", "company_name": "Kelu Dulo"},
    {"bundle_id": "", "name": "Empty Identifier"},
    {"bundle_id": 12, "name": "Numeric Identifier"}
])";

} // namespace

TEST_F(KDAppListTest, KeepsUsableElementsInOrderWithMembersUpToTheFirstMissingOne)
{
    std::string text = KDDeviceInfo::kd_getInstalledAppsWithUrlSchemesJSON(kAnswer);

    // Compact: no blanks between tokens (the names themselves hold blanks).
    for (char const* loose : { "\n", ": ", ", ", "{ ", " }", "[ " })
        EXPECT_EQ(text.find(loose), std::string::npos) << text;
    // Members are copied in the order bundle_id, name, installed, url_scheme, company_name,
    // stopping at the first one that is missing. "nameless" therefore keeps only its bundle_id.
    // "schemeless" stops after installed, which is false because there is no scheme, so its
    // company_name is dropped. Unknown members such as "extra" never appear.
    EXPECT_EQ(parsed(text), Value::makeArray({
        Value::makeDictionary({ { "bundle_id", "com.kelu.teaparty" }, { "name", "Tea Party" }, { "installed", true }, { "url_scheme", "teaparty" }, { "company_name", "Kelu Dulo" } }),
        Value::makeDictionary({ { "bundle_id", "com.kelu.nameless" } }),
        Value::makeDictionary({ { "bundle_id", "com.kelu.schemeless" }, { "name", "Schemeless" }, { "installed", false } }),
        Value::makeDictionary({ { "bundle_id", "com.kelu.zoo" }, { "name", "Zoo" }, { "installed", true }, { "url_scheme", "zoo-keeper+1.x" } }),
        Value::makeDictionary({ { "bundle_id", "com.kelu.other" }, { "name", "Other" }, { "installed", false }, { "url_scheme", "other" }, { "company_name", "Kelu Dulo" } }),
    }));
    // Only elements that reach the url_scheme step are probed, each once, as scheme + "://";
    // "nameless" shares the teaparty scheme but is never asked about.
    EXPECT_EQ(asked, (std::vector<std::string> { "teaparty://", "zoo-keeper+1.x://", "other://" }));
}

// Same filtering as the kd_ variant, but "installed" comes back as the text "true" or "false", and
// the bundle-id-only element has no such member at all.
TEST_F(KDAppListTest, TheKitTwinWritesInstalledAsText)
{
    std::string text = KDDeviceInfo::getInstalledAppsWithUrlSchemesJSON(kAnswer);
    Value list = parsed(text);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(*list.array()->at(0).find("installed"), Value("true"));
    EXPECT_EQ(list.array()->at(1).find("installed"), nullptr);
    EXPECT_EQ(*list.array()->at(2).find("installed"), Value("false"));
    EXPECT_EQ(*list.array()->at(4).find("installed"), Value("false"));
}

TEST_F(KDAppListTest, AnEmptyArrayGivesAnEmptyList)
{
    EXPECT_EQ(KDDeviceInfo::kd_getInstalledAppsWithUrlSchemesJSON("[]"), "[]");
    EXPECT_EQ(KDDeviceInfo::getInstalledAppsWithUrlSchemesJSON(" [ ] "), "[]");
    // Elements that are skipped leave nothing behind, so an array of only unusable elements also
    // gives "[]".
    EXPECT_EQ(KDDeviceInfo::kd_getInstalledAppsWithUrlSchemesJSON(R"([1, "x", {"name": "n"}])"), "[]");
}

TEST_F(KDAppListTest, AnswersThatAreNotArraysGiveTheFixedTextAfterOneDebugLine)
{
    // The fallback holds blanks, unlike the compact output, so it is compared as a fixed literal.
    std::string const fixed = R"([{ "bundle_id": "invalid", "installed": false }])";
    struct Case {
        // std::nullopt stands for no answer at all and is handled like unreadable text.
        std::optional<std::string_view> answer;
        char const* line;
    };
    Case const cases[] = {
        { R"({"bundle_id": "com.kelu.teaparty"})", "Received a dictionary, but expected a json array." },
        { R"("abc")", "Received string or invalid data" },
        { "12", "Received string or invalid data" },
        { "null", "Received string or invalid data" },
        { "<html>busy</html>", "Received string or invalid data" },
        { "", "Received string or invalid data" },
        { std::nullopt, "Received string or invalid data" },
    };
    // Debug lines are written only while the switch is on; TearDown turns it off again.
    KDDebug::setEnabled(true);
    for (auto const& c : cases) {
        // A new capture for each case, so each case must produce exactly its own two lines.
        kittest::LogCapture capture;
        EXPECT_EQ(KDDeviceInfo::kd_getInstalledAppsWithUrlSchemesJSON(c.answer), fixed);
        EXPECT_EQ(KDDeviceInfo::getInstalledAppsWithUrlSchemesJSON(c.answer), fixed);
        // Each variant writes the same one line, so a case yields two identical lines.
        EXPECT_EQ(capture.lines(), (std::vector<std::string> { std::string("KeluBrimble.Native -> ") + c.line, std::string("KeluBrimble.Native -> ") + c.line }));
    }
    // Answers that are not arrays never reach canOpenURL.
    EXPECT_TRUE(asked.empty());
}
