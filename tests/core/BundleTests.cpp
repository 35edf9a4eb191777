/*
 * Tests core::Bundle: finding resources by name and type or by exact relative name, refusing names
 * that lead outside the bundle, reading whole files, opening sub-bundles and reading Info.plist
 * once. They also check how the main bundle is chosen: an override first, then the
 * ZORBEL_RESOURCES variable, then a resources folder above the program. Further tests cover
 * parsing strings tables written as text or as property lists, and localized lookups that fall
 * back through the preferred languages, en and Base while reading each table once. Log checks
 * capture System lines through a sink while those lines are kept off standard error.
 */
#include "core/Bundle.h"
#include "core/Device.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using core::Bundle;
using core::Value;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder,
        // so the pattern's buffer becomes the path.
        std::string pattern = (fs::temp_directory_path() / "zorbel-bundle-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    fs::path const& path() const { return m_path; }

    void write(fs::path const& relative, std::string_view contents) const
    {
        // Creates any missing parent folders first, so nested paths such as images/cup.png need no
        // setup.
        fs::create_directories((m_path / relative).parent_path());
        std::ofstream(m_path / relative, std::ios::binary) << contents;
    }

private:
    fs::path m_path;
};

// Sets the device's languages for the rest of the test (the next test's context has the environment's).
class ScopedLanguages {
public:
    explicit ScopedLanguages(std::vector<std::string> languages) { core::Device::current().setPreferredLanguages(std::move(languages)); }
};

// lines is declared before handle, so it already exists when the sink that writes into it is
// registered; the sink captures this.
struct CapturedSystemLines {
    CapturedSystemLines() { core::Log::setSystemToStandardError(false); }
    ~CapturedSystemLines() { core::Log::setSystemToStandardError(true); }
    std::vector<std::string> lines;
    core::Log::SinkHandle handle = core::Log::addSink([this](core::LogLevel level, std::string const& line) {
        if (level == core::LogLevel::System)
            lines.push_back(line);
    });
};

class BundleFixture : public testing::Test {
protected:
    BundleFixture()
    {
        folder.write("resources/intro.m4v", "movie");
        folder.write("resources/bord.png", "table");
        folder.write("resources/noext", "plain");
        folder.write("resources/images/cup.png", "cup");
        folder.write("resources/KeluBrimble.bundle/close.png", "close");
        // Lies beside the resources folder, as a target for names that try to climb out of it.
        folder.write("secret.txt", "outside");
        // Opened on the resources subfolder, not on the temp folder itself.
        bundle = Bundle::open(folder.path() / "resources");
    }

    TempFolder folder;
    std::shared_ptr<Bundle> bundle;
};

} // namespace

TEST_F(BundleFixture, FindsResourcesByNameAndTypeOrExactName)
{
    ASSERT_NE(bundle, nullptr);
    auto root = folder.path() / "resources";
    EXPECT_EQ(bundle->resourcePath(), root);

    // The cases show these rules: a type equal to the name's extension is not added twice, and an
    // empty type takes the name exactly. A type can also find a folder such as KeluBrimble.bundle.
    // An empty name, a name that is only an extension, or a type that disagrees with the extension
    // finds nothing.
    struct Case {
        char const* name;
        char const* type;
        std::optional<fs::path> expected;
    } cases[] = {
        { "intro", "m4v", root / "intro.m4v" },
        { "intro.m4v", "m4v", root / "intro.m4v" },
        { "intro.m4v", "", root / "intro.m4v" },
        { "noext", "", root / "noext" },
        { "images/cup", "png", root / "images/cup.png" },
        { "KeluBrimble", "bundle", root / "KeluBrimble.bundle" },
        { "intro", "", std::nullopt },
        { "intro", "mp4", std::nullopt },
        { "intro.m4v", "png", std::nullopt },
        { "", "m4v", std::nullopt },
        { "", "", std::nullopt },
        { ".m4v", "m4v", std::nullopt },
        { "missing", "png", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(bundle->pathForResource(c.name, c.type), c.expected) << c.name << " / " << c.type;

    EXPECT_EQ(bundle->pathForFile("bord.png"), root / "bord.png");
    EXPECT_EQ(bundle->pathForFile("images/cup.png"), root / "images/cup.png");
    // A path is refused when it has . or .. components, even if it would resolve inside the
    // bundle.
    EXPECT_EQ(bundle->pathForFile("./images/../bord.png"), std::nullopt);
    // pathForFile takes names exactly and adds no extension.
    EXPECT_EQ(bundle->pathForFile("bord"), std::nullopt);
}

TEST_F(BundleFixture, RefusesNamesThatLeadOutOfTheBundle)
{
    auto outside = (folder.path() / "secret.txt").string();
    // Relative climbs, the outside file's absolute path, a system absolute path, a bare and a
    // trailing .., and a name with an embedded NUL; the length 10 keeps the NUL and the x after it
    // in the string.
    for (std::string name : { std::string("../secret.txt"), std::string("images/../../secret.txt"), outside,
             std::string("/etc/hostname"), std::string(".."), std::string("images/.."), std::string("bord.png\0x", 10) }) {
        EXPECT_EQ(bundle->pathForFile(name), std::nullopt) << name;
        EXPECT_EQ(bundle->readFile(name), std::nullopt) << name;
    }
    EXPECT_EQ(bundle->pathForResource("../secret", "txt"), std::nullopt);
    EXPECT_EQ(bundle->pathForResource(outside.substr(0, outside.size() - 4), "txt"), std::nullopt);
}

TEST_F(BundleFixture, ReadsWholeFilesButNotFoldersOrMissingFiles)
{
    EXPECT_EQ(bundle->readFile("bord.png"), "table");
    EXPECT_EQ(bundle->readFile("images/cup.png"), "cup");
    // Written after the bundle was opened, so reads look at the disk each time; an empty file
    // reads as an empty text, not as nothing.
    folder.write("resources/empty.txt", "");
    EXPECT_EQ(bundle->readFile("empty.txt"), "");
    // Four bytes including a NUL and 0xFF, to check that reading is binary and does not stop at
    // any byte.
    std::string binary("a\0b\xff", 4);
    folder.write("resources/binary.dat", binary);
    EXPECT_EQ(bundle->readFile("binary.dat"), binary);
    EXPECT_EQ(bundle->readFile("images"), std::nullopt);
    EXPECT_EQ(bundle->readFile("missing.png"), std::nullopt);
}

TEST_F(BundleFixture, OpensSubBundlesThatExistOnly)
{
    auto kit = Bundle::open(*bundle->pathForResource("KeluBrimble", "bundle"));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->readFile("close.png"), "close");
    // A sub-bundle is a root of its own: climbing back into the parent is refused although the
    // file exists.
    EXPECT_EQ(kit->readFile("../bord.png"), std::nullopt);

    EXPECT_EQ(Bundle::open(folder.path() / "resources/Missing.bundle"), nullptr);
    // open succeeds only on an existing folder.
    EXPECT_EQ(Bundle::open(folder.path() / "resources/bord.png"), nullptr) << "a file is not a bundle";
}

TEST_F(BundleFixture, InfoDictionaryComesFromInfoPlistOrIsEmpty)
{
    auto info = Value::makeDictionary({ { "CFBundleIdentifier", "se.zorbel.test" }, { "CFBundleVersion", "12" } });
    folder.write("resources/Info.plist", core::PropertyList::toXML(info));
    EXPECT_EQ(bundle->infoDictionary(), info);
    auto const* first = &bundle->infoDictionary();
    // The second call returns the same address, because the dictionary is parsed once and then
    // kept.
    EXPECT_EQ(&bundle->infoDictionary(), first) << "read once, then kept";

    auto binary = core::PropertyList::toBinary(info);
    // A binary property list is read as well as XML.
    folder.write("resources/KeluBrimble.bundle/Info.plist", std::string(binary.begin(), binary.end()));
    EXPECT_EQ(Bundle::open(folder.path() / "resources/KeluBrimble.bundle")->infoDictionary(), info);

    CapturedSystemLines log;
    folder.write("other/Info.plist", "not a property list");
    // Bundle is constructed directly for these folders; a file that is not a property list and one
    // whose root is an array each give an empty dictionary and one System line.
    EXPECT_EQ(Bundle(folder.path() / "other").infoDictionary(), Value(Value::Dictionary {}));
    folder.write("array/Info.plist", core::PropertyList::toXML(Value::makeArray({ 1, 2 })));
    EXPECT_EQ(Bundle(folder.path() / "array").infoDictionary(), Value(Value::Dictionary {}));
    EXPECT_EQ(log.lines.size(), 2u);
    // A missing Info.plist also gives an empty dictionary, but without a log line.
    EXPECT_EQ(Bundle(folder.path() / "missing").infoDictionary(), Value(Value::Dictionary {}));
    EXPECT_EQ(log.lines.size(), 2u) << "a bundle without Info.plist is not an error";
}

TEST(MainBundle, OverrideThenEnvironmentThenResourcesFolderAboveTheProgram)
{
    TempFolder folder;
    folder.write("override/a.txt", "override");
    folder.write("environment/a.txt", "environment");
    char const* oldVariable = std::getenv("ZORBEL_RESOURCES");
    // The variable's old value is saved so it can be put back at the end.
    std::optional<std::string> saved = oldVariable ? std::optional<std::string>(oldVariable) : std::nullopt;

    ::setenv("ZORBEL_RESOURCES", (folder.path() / "environment").c_str(), 1);
    // With both set, the override wins; main returns the same object as long as the path is
    // unchanged.
    Bundle::setMainBundlePath(folder.path() / "override");
    EXPECT_EQ(Bundle::main()->readFile("a.txt"), "override");
    EXPECT_EQ(Bundle::main(), Bundle::main()) << "one main bundle until the path changes";

    // An empty path clears the override, so the environment variable decides.
    Bundle::setMainBundlePath({});
    EXPECT_EQ(Bundle::main()->readFile("a.txt"), "environment");

    ::unsetenv("ZORBEL_RESOURCES");
    Bundle::setMainBundlePath({});
    // With neither set, the search runs upward from the program's own folder, found through
    // /proc/self/exe; it is checked only when such a folder exists.
    auto program = fs::read_symlink("/proc/self/exe").parent_path();
    auto expected = Bundle::resourcesFolderAbove(program);
    if (expected) {
        EXPECT_EQ(Bundle::main()->resourcePath(), *expected);
    }

    if (saved)
        ::setenv("ZORBEL_RESOURCES", saved->c_str(), 1);
    // Clears the override again so later tests resolve the main bundle afresh.
    Bundle::setMainBundlePath({});
}

TEST(MainBundle, ResourcesFolderIsLookedForInEachParentFolder)
{
    TempFolder folder;
    // build/tests/resources is a file, so the search from build/tests/deeper passes it by and goes
    // on up to build/resources; the start folder itself is also searched, and a trailing slash
    // changes nothing.
    fs::create_directories(folder.path() / "build/tests/deeper");
    fs::create_directories(folder.path() / "build/resources");
    folder.write("build/tests/resources", "a file, not a folder");

    EXPECT_EQ(Bundle::resourcesFolderAbove(folder.path() / "build/tests/deeper"), folder.path() / "build/resources");
    EXPECT_EQ(Bundle::resourcesFolderAbove(folder.path() / "build"), folder.path() / "build/resources");
    EXPECT_EQ(Bundle::resourcesFolderAbove(folder.path() / "build/tests/"), folder.path() / "build/resources");
}

// Strings tables ----------------------------------------------------------------------------------

TEST(StringsFile, ParsesEntriesWithCommentsAndEscapes)
{
    // Covers block and line comments and \U escapes of four hex digits, where a surrogate pair
    // forms one code point and a lone high surrogate becomes U+FFFD. Also covered: a later
    // duplicate key winning, a key without a value mapping to itself, unquoted words, unknown
    // escapes keeping their character, and // inside quotes staying text.
    auto parsed = core::parseStringsFile(R"(/* A table
   over several lines */
"Hi there!" = "Hej!";   // greeting
"quote" /* between */ = "say \"hi\"\\now";
"lines" = "one\ntwo\tthree\rfour";
"unicode" = "\U00E5\u00C5 \UD83C\UDF6A \U20AC";
"lone" = "\UD83C!";
"same" = "first";
"same" = "second";
"only key";
plain = value.with-dots;
"unknown escape" = "\q\'";
"url" = "http://example.test/a//b";
)");
    ASSERT_TRUE(parsed);
    Value::Dictionary expected {
        { "Hi there!", Value("Hej!") },
        { "quote", Value("say \"hi\"\\now") },
        { "lines", Value("one\ntwo\tthree\rfour") },
        { "unicode", Value("\u00e5\u00c5 \U0001F36A \u20ac") },
        { "lone", Value("\ufffd!") },
        { "same", Value("second") },
        { "only key", Value("only key") },
        { "plain", Value("value.with-dots") },
        { "unknown escape", Value("q'") },
        { "url", Value("http://example.test/a//b") },
    };
    EXPECT_EQ(*parsed, expected);
}

TEST(StringsFile, AcceptsEmptyTextBracesAndByteOrderMarks)
{
    // Empty text, and text made only of comments, give an empty table rather than a failure.
    EXPECT_EQ(core::parseStringsFile(""), Value::Dictionary {});
    EXPECT_EQ(core::parseStringsFile("  // nothing here\n/* at all */ "), Value::Dictionary {});
    EXPECT_EQ(core::parseStringsFile("{ \"a\" = \"b\"; }"), (Value::Dictionary { { "a", Value("b") } }));
    // A byte order mark before UTF-8 text is skipped.
    EXPECT_EQ(core::parseStringsFile("\xEF\xBB\xBF\"a\" = \"\xC3\xA5\";"), (Value::Dictionary { { "a", Value("\u00e5") } }));

    // Builds little-endian UTF-16 by hand: the mark, then each code unit low byte first, with two
    // units for the character beyond the basic plane.
    std::string utf16le("\xFF\xFE", 2);
    for (char16_t unit : std::u16string(u"\"k\" = \"\u00e5\U0001F36A\";")) {
        utf16le += char(unit & 0xFF);
        utf16le += char(unit >> 8);
    }
    EXPECT_EQ(core::parseStringsFile(utf16le), (Value::Dictionary { { "k", Value("\u00e5\U0001F36A") } }));
}

TEST(StringsFile, ReadsAPropertyListDictionary)
{
    auto table = Value::makeDictionary({ { "Year", "\u00c5r" }, { "Hi there!", "Hej!" } });
    // A property-list dictionary, XML or binary, is taken whole as the table; a root of another
    // kind and cut-off XML both fail.
    EXPECT_EQ(core::parseStringsFile(core::PropertyList::toXML(table)), *table.dictionary());
    auto binary = core::PropertyList::toBinary(table);
    EXPECT_EQ(core::parseStringsFile(std::string(binary.begin(), binary.end())), *table.dictionary());

    EXPECT_EQ(core::parseStringsFile(core::PropertyList::toXML(Value::makeArray({ "a" }))), std::nullopt);
    EXPECT_EQ(core::parseStringsFile("<plist><dict><key>a</key>"), std::nullopt);
}

TEST(StringsFile, MalformedTextGivesNothing)
{
    for (char const* text : {
             "\"a\" = \"b\"",           // no semicolon
             "\"a\" = \"b;",            // unterminated text
             "\"a\" = \"b\"; /* open",  // unterminated comment
             "\"a\" = ;",               // no value
             "= \"b\";",                // no key
             "\"a\" \"b\";",            // no equals sign
             "\"a\" = \"b\"; junk",     // trailing garbage
             "\"a\" = \"\\U12G4\";",    // broken escape
             "\"a\" = \"\\U12\";",      // short escape
             "{ \"a\" = \"b\";",        // unclosed brace
             "{ \"a\" = \"b\"; } \"c\";", // text after the brace
             "\"a\" = \"b\"; }",        // closing brace without an opening one
             "\"a\" = \"b\" \"c\";",    // two values
         })
        EXPECT_EQ(core::parseStringsFile(text), std::nullopt) << text;

    // After the two-byte mark a single byte is left, which cannot make a UTF-16 unit.
    std::string oddUtf16("\xFF\xFE\x22", 3);
    EXPECT_EQ(core::parseStringsFile(oddUtf16), std::nullopt);
}

namespace {

class LocalizedStrings : public testing::Test {
protected:
    // One table per language folder: sv-SE holds only regional, sv and en overlap, Base holds base
    // and its own english, only en has a Localizable table, and fi is a property list with one
    // non-text value.
    LocalizedStrings()
    {
        folder.write("sv-SE.lproj/Game.strings", "\"regional\" = \"rikssvenska\";");
        folder.write("sv.lproj/Game.strings", "\"language\" = \"svenska\"; \"regional\" = \"svenska (sv)\";");
        folder.write("en.lproj/Game.strings", "\"language\" = \"English\"; \"regional\" = \"English (en)\"; \"english\" = \"only English\";");
        folder.write("Base.lproj/Game.strings", "\"base\" = \"from Base\"; \"english\" = \"Base English\";");
        folder.write("en.lproj/Localizable.strings", "\"default\" = \"default table\";");
        folder.write("fi.lproj/Game.strings", core::PropertyList::toXML(Value::makeDictionary({ { "language", "suomi" }, { "number", 5 } })));
        // Rooted at the temp folder itself, where the .lproj folders are.
        bundle = std::make_shared<Bundle>(folder.path());
    }

    TempFolder folder;
    std::shared_ptr<Bundle> bundle;
};

} // namespace

TEST_F(LocalizedStrings, FallsBackFromRegionToLanguageToEnglishToBaseToTheKey)
{
    // Traced for sv-SE: regional is found in sv-SE, language in sv, english in en before Base, and
    // base only in Base; missing is in no table, so the fallback text is returned, or the key when
    // the fallback is empty.
    ScopedLanguages languages({ "sv-SE" });
    struct Case {
        char const* key;
        char const* fallback;
        char const* expected;
    } cases[] = {
        { "regional", "", "rikssvenska" },
        { "language", "", "svenska" },
        { "english", "", "only English" },
        { "base", "", "from Base" },
        { "missing", "", "missing" },
        { "missing", "shown instead", "shown instead" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(bundle->localizedString(c.key, "Game", c.fallback), c.expected) << c.key;
}

TEST_F(LocalizedStrings, FollowsTheOrderOfThePreferredLanguages)
{
    // Each preferred language is tried with its region and then without it before the next
    // language: en-GB reaches en ahead of sv. Languages with no table, or no languages at all, end
    // at en.
    struct Case {
        std::vector<std::string> languages;
        char const* expected;
    } cases[] = {
        { { "de", "sv" }, "svenska (sv)" },
        { { "en-GB", "sv" }, "English (en)" },
        { { "sv-FI" }, "svenska (sv)" },
        { { "fi" }, "English (en)" },
        { {}, "English (en)" },
    };
    for (auto const& c : cases) {
        ScopedLanguages languages(c.languages);
        // A fresh bundle for each case, since a bundle keeps the tables it has read.
        auto fresh = std::make_shared<Bundle>(folder.path());
        EXPECT_EQ(fresh->localizedString("regional", "Game"), c.expected) << testing::PrintToString(c.languages);
    }
}

TEST_F(LocalizedStrings, ReadsTablesWrittenAsPropertyListsAndSkipsValuesThatAreNotTexts)
{
    ScopedLanguages languages({ "fi" });
    EXPECT_EQ(bundle->localizedString("language", "Game"), "suomi");
    // The number 5 is not a text, so the key comes back.
    EXPECT_EQ(bundle->localizedString("number", "Game"), "number");
}

TEST_F(LocalizedStrings, EmptyTableNameMeansLocalizableAndMissingTableGivesTheKey)
{
    ScopedLanguages languages({ "en" });
    EXPECT_EQ(bundle->localizedString("default", ""), "default table");
    EXPECT_EQ(bundle->localizedString("default", "NoSuchTable"), "default");
    // A table name that leads out of the language folder also gives the key.
    EXPECT_EQ(bundle->localizedString("x", "../secret"), "x");
}

TEST_F(LocalizedStrings, ReadsEachTableOnce)
{
    ScopedLanguages languages({ "sv" });
    EXPECT_EQ(bundle->localizedString("language", "Game"), "svenska");
    // Rewritten after the first lookup; the second answer still comes from the table read the
    // first time.
    folder.write("sv.lproj/Game.strings", "\"language\" = \"changed\";");
    EXPECT_EQ(bundle->localizedString("language", "Game"), "svenska");
}

TEST_F(LocalizedStrings, MalformedTableIsLoggedAndSkipped)
{
    folder.write("sv.lproj/Game.strings", "\"language\" = \"svenska\" oops");
    ScopedLanguages languages({ "sv" });
    CapturedSystemLines log;
    // The broken sv table is skipped, so both keys come from en; the single log line names the
    // table's path.
    EXPECT_EQ(bundle->localizedString("language", "Game"), "English");
    EXPECT_EQ(bundle->localizedString("english", "Game"), "only English");
    ASSERT_EQ(log.lines.size(), 1u) << "logged once, then the table is known to be empty";
    EXPECT_NE(log.lines[0].find("sv.lproj/Game.strings"), std::string::npos) << log.lines[0];
}

TEST_F(LocalizedStrings, LookupsFromSeveralThreadsAgree)
{
    ScopedLanguages languages({ "sv-SE" });
    std::vector<std::thread> threads;
    std::vector<std::string> answers(8);
    for (std::size_t t = 0; t < answers.size(); ++t) {
        // Eight threads make 50 lookups each, alternating between a key found in sv-SE and one
        // found only in Base; every thread must end with the answer a single lookup gives.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                answers[t] = bundle->localizedString(t % 2 ? "regional" : "base", "Game");
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < answers.size(); ++t)
        EXPECT_EQ(answers[t], t % 2 ? "rikssvenska" : "from Base");
}

TEST(StringsFile, RefusalsSayWhy)
{
    // "\"a\" = \"b\"" is 9 bytes long, so byte 9 is the end of the text, where the semicolon was
    // due.
    EXPECT_NE(core::parseStringsFile("\"a\" = \"b\"").error().find("syntax error at byte 9"), std::string::npos);
    EXPECT_NE(core::parseStringsFile(std::string("\xFF\xFE\x22", 3)).error().find("odd number of bytes"), std::string::npos);
    // The length 35 keeps the embedded NUL and the rest of the literal.
    EXPECT_NE(core::parseStringsFile(std::string("<plist><string>a\0b</string></plist>", 35)).error().find("NUL"), std::string::npos);
}

TEST_F(LocalizedStrings, AnUnreadableOrBrokenTableIsOneLogLineWithTheReason)
{
    ScopedLanguages languages({ "de", "nl" });
    // A folder where the table should be, and a table holding a NUL inside a string.
    fs::create_directories(folder.path() / "de.lproj/Game.strings");
    folder.write("nl.lproj/Game.strings", std::string("<plist><dict><key>language</key><string>ned\0erlands</string></dict></plist>", 75));
    CapturedSystemLines captured;
    EXPECT_EQ(bundle->localizedString("language", "Game"), "English");
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_NE(captured.lines[0].find("de.lproj/Game.strings is not used: a folder"), std::string::npos) << captured.lines[0];
    EXPECT_NE(captured.lines[1].find("nl.lproj/Game.strings is not used: a NUL byte"), std::string::npos) << captured.lines[1];
    // Each table is read once.
    EXPECT_EQ(bundle->localizedString("language", "Game"), "English");
    EXPECT_EQ(captured.lines.size(), 2u);
}
