/*
 * Tests a key-value store that keeps a persistent domain in a property-list file and falls back to
 * registered defaults. The tests cover lookups, lenient typed getters, and `synchronize`, which
 * writes only after a change by renaming a new temporary file over the target. Other cases check
 * recovery from corrupt, unreadable, oversized or non-regular files, the clean-up of stale
 * temporary files, and the merging of changes when several stores share one file or several
 * threads share one store. The helpers read, write and list raw files and capture system log
 * lines. A fixture points the shared standard store at a temporary folder and restores the
 * environment variables that tests change.
 */
#include "core/UserDefaults.h"

#include "core/FileReading.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include "support/NamedPipe.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using core::Date;
using core::UserDefaults;
using core::Value;
namespace fs = std::filesystem;

namespace {

using TempFolder = testsupport::TempFolder;

std::string contents(fs::path const& path)
{
    // Binary mode keeps the bytes exactly as written. If the file cannot be opened, the stream
    // buffer reports end at once, so a missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write(fs::path const& path, std::string const& text)
{
    // The temporary stream truncates any existing file and closes, flushing the text, at the end
    // of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> filesIn(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the list independent of directory iteration order, so it can be compared with
    // a literal vector.
    std::sort(names.begin(), names.end());
    return names;
}

// Records system log lines while it lives, and keeps them off standard error.
class SystemLogRecorder {
public:
    SystemLogRecorder()
        : m_sink(core::Log::addSink([this](core::LogLevel level, std::string const& line) {
            if (level == core::LogLevel::System)
                lines.push_back(line);
        }))
    {
        // Expected failure reports would otherwise clutter the test output.
        core::Log::setSystemToStandardError(false);
    }
    // Restores mirroring to true unconditionally rather than to whatever setting was in force
    // before.
    ~SystemLogRecorder() { core::Log::setSystemToStandardError(true); }

    // Filled by the sink. Tests count its entries to check that each problem is reported exactly
    // once.
    std::vector<std::string> lines;

private:
    // Held as a member so the sink stays registered exactly as long as the recorder exists.
    core::Log::SinkHandle m_sink;
};

// Points the standard store at a folder of its own and restores the environment it changes.
class StandardUserDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (char const* name : { "XDG_CONFIG_HOME", "HOME" }) {
            char const* value = std::getenv(name);
            // `nullopt` records that the variable was unset, so TearDown can unset it again
            // instead of setting it to an empty string.
            m_savedEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The directory must be set before the reset, so the standard store reopens under the
        // test's own folder rather than the user's configuration.
        UserDefaults::setStandardDirectory(folder.path());
        UserDefaults::resetStandard();
    }
    void TearDown() override
    {
        // Flushes pending changes while `folder` still exists; members are destroyed only after
        // TearDown returns.
        UserDefaults::standard().synchronize();
        for (auto const& [name, value] : m_savedEnvironment) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    TempFolder folder;

private:
    // Pairs each variable name with its value at SetUp, or `nullopt` if it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_savedEnvironment;
};

} // namespace

// Persistent values hide registered ones without replacing them: removing a key, or setting it to
// an empty Value, exposes the registered default again.
TEST(UserDefaults, ReadsThePersistentDomainFirstThenTheRegisteredOne)
{
    TempFolder folder;
    UserDefaults store(folder.path() / "defaults.plist");
    store.registerDefaults({ { "music", true }, { "volume", 0.5 }, { "guests", 3 }, { "name", "Tea" } });

    EXPECT_TRUE(store.boolForKey("music"));
    EXPECT_EQ(store.integerForKey("guests"), 3);
    EXPECT_EQ(store.doubleForKey("volume"), 0.5);
    EXPECT_EQ(store.stringForKey("name"), "Tea");

    store.setBool("music", false);
    store.setString("name", "Lemonade");
    EXPECT_FALSE(store.boolForKey("music"));
    EXPECT_EQ(store.stringForKey("name"), "Lemonade");

    store.removeObjectForKey("music");
    EXPECT_TRUE(store.boolForKey("music"));
    // A default-constructed Value acts as a removal here, so the lookup falls back to the
    // registered text.
    store.setObject("name", Value());
    EXPECT_EQ(store.stringForKey("name"), "Tea");
}

// Absent keys give false, 0 or an empty optional. Present keys convert leniently: 1 reads as true,
// true as 1, "12" as 12, and 2.5 as 2 by truncation. Numbers turn into text, but booleans and
// bytes give no string, and bytes give no boolean.
TEST(UserDefaults, GettersAnswerTheirFallbackOrReadLeniently)
{
    TempFolder folder;
    UserDefaults store(folder.path() / "defaults.plist");
    EXPECT_FALSE(store.objectForKey("absent"));
    EXPECT_FALSE(store.boolForKey("absent"));
    EXPECT_EQ(store.integerForKey("absent"), 0);
    EXPECT_EQ(store.doubleForKey("absent"), 0);
    EXPECT_FALSE(store.stringForKey("absent"));

    store.setInteger("one", 1);
    store.setBool("flag", true);
    store.setString("twelve", "12");
    store.setDouble("half", 2.5);
    store.setObject("data", Value::Bytes { 1 });
    EXPECT_TRUE(store.boolForKey("one"));
    EXPECT_EQ(store.integerForKey("flag"), 1);
    EXPECT_EQ(store.integerForKey("twelve"), 12);
    EXPECT_EQ(store.integerForKey("half"), 2);
    EXPECT_EQ(store.stringForKey("one"), "1");
    EXPECT_EQ(store.stringForKey("half"), "2.5");
    EXPECT_FALSE(store.stringForKey("flag"));
    EXPECT_FALSE(store.stringForKey("data"));
    EXPECT_FALSE(store.boolForKey("data"));
}

TEST(UserDefaults, ValuesSurviveARestartOfTheStore)
{
    TempFolder folder;
    // The `settings` subfolder does not exist yet, so writing must create it.
    auto file = folder.path() / "settings" / "defaults.plist";
    // One value of each kind, including bytes, a date and nested containers, so that a round trip
    // through the file covers every type.
    auto saved = Value::makeDictionary({
        { "flag", true },
        { "count", -3 },
        { "volume", 0.25 },
        { "name", "Mia" },
        { "blob", Value::Bytes { 0, 255 } },
        { "when", Date { 818933415 } },
        { "list", Value::makeArray({ 1, "two", Value::makeDictionary({ { "deep", 3.5 } }) }) },
    });
    {
        UserDefaults store(file);
        for (auto const& [key, value] : *saved.dictionary())
            store.setObject(key, value);
        EXPECT_TRUE(store.synchronize());
        // No explicit synchronize follows, so this value reaches the file only through the store's
        // destruction.
        store.setInteger("unsynchronised", 7); // written when the store goes away
    }
    UserDefaults restarted(file);
    auto expected = *saved.dictionary();
    expected["unsynchronised"] = 7;
    EXPECT_EQ(Value(restarted.persistentDomain()), Value(expected));
    EXPECT_EQ(restarted.file(), file);
}

// Synchronizing with no changes succeeds and creates no file.
TEST(UserDefaults, WritesOnlyWhenSomethingChanged)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    UserDefaults store(file);
    EXPECT_TRUE(store.synchronize());
    EXPECT_FALSE(fs::exists(file));

    store.setInteger("guests", 3);
    EXPECT_TRUE(store.synchronize());
    ASSERT_TRUE(fs::exists(file));

    // Nothing changed since: a removed file is not written again.
    fs::remove(file);
    // Setting an equal value and removing a key that was never set do not count as changes.
    // Synchronize therefore does not recreate the deleted file.
    store.setInteger("guests", 3);
    store.removeObjectForKey("never-set");
    EXPECT_TRUE(store.synchronize());
    EXPECT_FALSE(fs::exists(file));
}

// Registered defaults appear in the merged view but never in the persistent domain or in the
// written file.
TEST(UserDefaults, RegisteredDefaultsAreMergedButNeverWritten)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    UserDefaults store(file);
    store.registerDefaults({ { "music", true }, { "guests", 3 } });
    store.setInteger("guests", 4);
    store.setString("name", "Mia");
    ASSERT_TRUE(store.synchronize());

    EXPECT_EQ(Value(store.dictionaryRepresentation()), Value::makeDictionary({ { "music", true }, { "guests", 4 }, { "name", "Mia" } }));
    EXPECT_EQ(Value(store.persistentDomain()), Value::makeDictionary({ { "guests", 4 }, { "name", "Mia" } }));
    EXPECT_EQ(core::PropertyList::readFile(file), Value::makeDictionary({ { "guests", 4 }, { "name", "Mia" } }));
}

TEST(UserDefaults, WritesANewFileAndRenamesItOverTheOld)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    UserDefaults store(file);
    store.setString("state", "old");
    ASSERT_TRUE(store.synchronize());
    std::string oldText = contents(file);

    // A second name for the old file: writing in place would change it too.
    auto secondName = folder.path() / "old-link";
    // A hard link shares the file's data. A write in place would show the new text through
    // `secondName`, while a rename only moves the name `file` to a new file.
    fs::create_hard_link(file, secondName);
    store.setString("state", "new");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(contents(secondName), oldText);
    EXPECT_EQ(core::PropertyList::readFile(file), Value::makeDictionary({ { "state", "new" } }));
    // No temporary file is left next to the target after a successful write.
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string> { "defaults.plist", "old-link" }));
}

TEST(UserDefaults, ACrashBetweenWriteAndRenameLeavesTheOldFile)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    {
        UserDefaults store(file);
        store.setString("state", "old");
        ASSERT_TRUE(store.synchronize());
    }
    // What a crash leaves behind: a half-written temporary file beside the intact old one.
    std::string newText = core::PropertyList::toXML(Value::makeDictionary({ { "state", "new" } }));
    write(folder.path() / "defaults.plist.tmp-a1B2c3", newText.substr(0, newText.size() / 2));

    SystemLogRecorder log;
    UserDefaults restarted(file);
    EXPECT_EQ(restarted.stringForKey("state"), "old");
    EXPECT_TRUE(log.lines.empty());
}

TEST(UserDefaults, ACorruptFileIsKeptAsideAndReported)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    // Cut off in the middle of an element, so it cannot be parsed.
    std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>a</key><strin";
    write(file, garbage);

    SystemLogRecorder log;
    {
        UserDefaults store(file);
        EXPECT_TRUE(store.persistentDomain().empty());
        // Exactly one report, naming both the original path and the name it was moved to.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("defaults.plist.corrupt-1"), std::string::npos) << log.lines[0];
        EXPECT_EQ(contents(folder.path() / "defaults.plist.corrupt-1"), garbage);
        // The corrupt file is moved aside rather than copied, so the store starts empty and can
        // write a fresh file.
        EXPECT_FALSE(fs::exists(file));

        store.setString("name", "Mia");
        EXPECT_TRUE(store.synchronize());
    }
    EXPECT_EQ(UserDefaults(file).stringForKey("name"), "Mia");

    // A readable list that is no dictionary cannot be a store either; an earlier one stays kept.
    write(file, core::PropertyList::toXML(Value::makeArray({ 1, 2 })));
    UserDefaults again(file);
    EXPECT_TRUE(again.persistentDomain().empty());
    EXPECT_EQ(contents(folder.path() / "defaults.plist.corrupt-1"), garbage);
    EXPECT_TRUE(fs::exists(folder.path() / "defaults.plist.corrupt-2"));
    EXPECT_EQ(log.lines.size(), 2u);
}

// For each kind of unreadable file, the store starts empty and reports once. It keeps its
// in-memory changes, but synchronize returns false and leaves the folder exactly as it found it.
TEST(UserDefaults, AFileThatCannotBeReadIsLeftAsItIsAndNeverWrittenOver)
{
    struct Case {
        char const* name;
        std::function<bool(fs::path const&)> make; // false: the case cannot be made here
    } cases[] = {
        { "a folder", [](fs::path const& file) { return fs::create_directory(file); } },
        // Opens fine, then every read fails with an I/O error.
        { "a read error", [](fs::path const& file) { fs::create_symlink("/proc/self/mem", file); return true; } },
        { "no permission", [](fs::path const& file) {
             write(file, core::PropertyList::toXML(Value::makeDictionary({ { "LaunchCountKey", 7 } })));
             fs::permissions(file, fs::perms::none);
             // Root bypasses permission bits, so the read would succeed; the case is skipped.
             return ::geteuid() != 0; // root reads it anyway
         } },
    };
    for (auto const& c : cases) {
        TempFolder folder;
        auto file = folder.path() / "defaults.plist";
        if (!c.make(file))
            continue;
        // A snapshot of the folder, taken to prove later that no rename, temporary file or corrupt
        // copy appeared.
        auto before = filesIn(folder.path());
        SystemLogRecorder log;
        {
            UserDefaults store(file);
            EXPECT_TRUE(store.persistentDomain().empty()) << c.name;
            ASSERT_EQ(log.lines.size(), 1u) << c.name;
            EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
            store.setInteger("LaunchCountKey", 1);
            EXPECT_EQ(store.integerForKey("LaunchCountKey"), 1) << "the run goes on with what it sets";
            EXPECT_FALSE(store.synchronize()) << c.name;
        }
        EXPECT_EQ(filesIn(folder.path()), before) << c.name << ": nothing renamed, nothing written";
        // `symlink_status` checks the entry itself, so a symbolic link counts even though its
        // target is not a regular file.
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << c.name;
        std::error_code ignored; // lets the folder go again; a link's target is left alone
        // Restores access so the temporary folder can be deleted. The `error_code` overload keeps
        // a failure here from throwing.
        fs::permissions(file, fs::perms::owner_all, ignored);
    }
}

TEST(UserDefaults, ANamedPipeInPlaceOfTheFileIsLeftAsItIsWithoutWaiting)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    SystemLogRecorder log;
    // Opening a FIFO for reading would block until a writer appears. The store has to recognise
    // that the file is not regular and move on.
    EXPECT_TRUE(testsupport::returnsOnNamedPipe(file, [&] {
        UserDefaults store(file);
        EXPECT_TRUE(store.persistentDomain().empty());
        store.setInteger("LaunchCountKey", 1);
        EXPECT_FALSE(store.synchronize()) << "nothing written over what could not be read";
    })) << "the store waits for a writer";
    ASSERT_EQ(log.lines.size(), 1u);
    // The report names the path and says why the file was rejected.
    EXPECT_NE(log.lines[0].find(file.string() + " could not be read (not a regular file)"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(fs::is_fifo(file)) << "left where it is";
}

TEST(UserDefaults, TheNextWriteRemovesTemporaryFilesThatAnInterruptedWriteLeft)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    write(folder.path() / "defaults.plist.tmp-a1B2c3", "<?xml half");
    // Backdating by an hour makes this file look abandoned. The other temporary file has a current
    // time and may belong to an instance that is writing now, so it must survive.
    fs::last_write_time(folder.path() / "defaults.plist.tmp-a1B2c3", fs::file_time_type::clock::now() - std::chrono::hours(1));
    write(folder.path() / "defaults.plist.tmp-z9Y8x7", "being written by another instance just now");
    // Shares the suffix but not the prefix of this store's file, so it is left alone.
    write(folder.path() / "other.plist.tmp-a1B2c3", "not ours");

    UserDefaults store(file);
    store.setString("state", "new");
    ASSERT_TRUE(store.synchronize());
    // Only the stale temporary file of this store's own file was removed.
    EXPECT_EQ(filesIn(folder.path()),
        (std::vector<std::string> { "defaults.plist", "defaults.plist.tmp-z9Y8x7", "other.plist.tmp-a1B2c3" }));
}

TEST(UserDefaults, IncrementingACounterStopsAtTheLargestInteger)
{
    TempFolder folder;
    UserDefaults store(folder.path() / "defaults.plist");
    // A missing counter counts from 0, so the first increment gives 1.
    EXPECT_EQ(store.incrementInteger("count"), 1);
    EXPECT_EQ(store.incrementInteger("count"), 2);
    store.setInteger("count", INT64_MAX - 1);
    // Increments saturate: INT64_MAX - 1 goes to INT64_MAX and then stays there instead of
    // wrapping to the minimum.
    EXPECT_EQ(store.incrementInteger("count"), INT64_MAX);
    EXPECT_EQ(store.incrementInteger("count"), INT64_MAX);
    EXPECT_EQ(store.integerForKey("count"), INT64_MAX);
}

// Two instances of the app on one home: each write applies only its own changes to what the file
// holds, and counters count on the stored value, so the one that quits last loses nothing.
TEST(UserDefaults, TwoInstancesOnOneFileKeepEachOthersChanges)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    {
        // Seeds the file. The destructor writes these values without a synchronize call.
        UserDefaults first(file);
        first.setInteger("LaunchCountKey", 5);
        first.setInteger("NumberOfLaunches", INT32_MAX);
        first.setString("old", "both read it");
        first.setString("kept", "both read it");
    }
    {
        UserDefaults one(file);
        UserDefaults two(file);
        // Both stores loaded 5. `one` writes 6, and `two` then counts on the stored 6 rather than
        // its own stale 5, giving 7.
        EXPECT_EQ(one.incrementInteger("LaunchCountKey"), 6);
        EXPECT_EQ(two.incrementInteger("LaunchCountKey"), 7);
        auto wrapping = [](std::optional<Value> const& last) {
            // Wraps like 32-bit arithmetic: INT32_MAX + 1u is 2147483648u, which becomes
            // -2147483648 as `int32_t`. The stored value is then widened back to 64 bits.
            return Value(std::int64_t(std::int32_t(std::uint32_t(last ? last->integerValue(0) : 0) + 1u)));
        };
        // `updateObject` passes the stored value to the function, stores the result and returns
        // it. `two` therefore sees INT32_MIN and produces INT32_MIN + 1.
        EXPECT_EQ(one.updateObject("NumberOfLaunches", wrapping), Value(INT32_MIN));
        EXPECT_EQ(two.updateObject("NumberOfLaunches", wrapping), Value(INT32_MIN + 1));
        // Returning an empty Value leaves the key absent; "gone" does not appear in the final
        // file.
        EXPECT_EQ(one.updateObject("gone", [](auto const&) { return Value(); }), Value());
        one.setString("name", "Mia");
        // The removal survives `two`'s later write, because `two` applies only its own changes to
        // what the file holds.
        one.removeObjectForKey("old");
        two.setBool("music", false);
        EXPECT_TRUE(one.synchronize());
        // Returns true even though the file changed since `two` loaded it, because the changes are
        // merged rather than overwritten.
        EXPECT_TRUE(two.synchronize());
        EXPECT_EQ(two.stringForKey("name"), "Mia") << "a write brings in what the other wrote";
        EXPECT_FALSE(two.objectForKey("old"));
        one.setString("name", "Ada"); // written when `one` goes, after `two` wrote last
    }
    // The final file combines the changes of both stores, and the removed key stays gone.
    EXPECT_EQ(core::PropertyList::readFile(file), Value::makeDictionary({
        { "LaunchCountKey", 7 },
        { "NumberOfLaunches", INT32_MIN + 1 },
        { "kept", "both read it" },
        { "name", "Ada" },
        { "music", false },
    }));
}

TEST(UserDefaults, CountersOfInstancesSideBySideAllCount)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    // Four stores, each counting ten launches, must leave 40 in the file. Any lost update would
    // show as a smaller number.
    constexpr int instances = 4;
    constexpr int launches = 10;
    std::vector<std::thread> workers;
    for (int i = 0; i < instances; ++i) {
        workers.emplace_back([&file] {
            UserDefaults store(file); // a store of its own, as another process has
            for (int n = 0; n < launches; ++n)
                store.incrementInteger("LaunchCountKey");
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(UserDefaults(file).integerForKey("LaunchCountKey"), instances * launches);
}

// A store grown past what it reads would lock every later start out of saving: it is set aside like a
// corrupt one, and a write that would make one is refused with the file kept.
TEST(UserDefaults, NeverWritesWhatItCannotReadBackAndSetsAsideAFileTooLargeToRead)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    SystemLogRecorder log;
    {
        UserDefaults store(file);
        store.setInteger("LaunchCountKey", 3);
        ASSERT_TRUE(store.synchronize());
        std::string const before = contents(file);

        // The text alone is as long as the limit, so the serialized file with its XML markup
        // exceeds it.
        store.setString("huge", std::string(core::kDefaultMaxFileBytes, 'a'));
        // The write is refused and reported, the existing file is unchanged, and no temporary file
        // is left behind.
        EXPECT_FALSE(store.synchronize());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("User defaults not saved to " + file.string()), std::string::npos) << log.lines[0];
        EXPECT_EQ(contents(file), before);
        EXPECT_EQ(filesIn(folder.path()), std::vector<std::string> { "defaults.plist" });

        // Once the oversized value is gone, writing works again.
        store.removeObjectForKey("huge");
        store.setInteger("LaunchCountKey", 4);
        EXPECT_TRUE(store.synchronize());
    }
    EXPECT_EQ(UserDefaults(file).integerForKey("LaunchCountKey"), 4);

    log.lines.clear();
    // Padding the file past the limit makes the store set it aside as `corrupt-1` at load, with
    // its size preserved, and start empty.
    fs::resize_file(file, core::kDefaultMaxFileBytes + 1); // as a store grown by an older version would be
    {
        UserDefaults store(file);
        EXPECT_TRUE(store.persistentDomain().empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("kept it as " + file.string() + ".corrupt-1"), std::string::npos) << log.lines[0];
        EXPECT_EQ(fs::file_size(folder.path() / "defaults.plist.corrupt-1"), core::kDefaultMaxFileBytes + 1);
        store.setInteger("LaunchCountKey", 1);
        EXPECT_TRUE(store.synchronize());
    }
    EXPECT_EQ(UserDefaults(file).integerForKey("LaunchCountKey"), 1);
}

// Eight threads set, read, synchronize and remove keys on one shared store. The end state must
// match exact counts, and the file must equal the persistent domain.
TEST(UserDefaults, ConcurrentSettersDoNotCorruptTheStore)
{
    TempFolder folder;
    auto file = folder.path() / "defaults.plist";
    UserDefaults store(file);
    store.registerDefaults({ { "registered", 1 } });
    constexpr int threads = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&store, t] {
            for (int i = 0; i < perThread; ++i) {
                store.setInteger("t" + std::to_string(t) + "-" + std::to_string(i), i);
                // Every thread writes the same key, so only its presence is checked. It adds the
                // final + 1 to the expected size.
                store.setInteger("shared", t);
                (void)store.integerForKey("shared");
                (void)store.dictionaryRepresentation();
                // Synchronizing in the middle of the run overlaps writes with other threads'
                // setters.
                if (i % 50 == 0)
                    store.synchronize();
                if (i % 3 == 0)
                    store.removeObjectForKey("t" + std::to_string(t) + "-" + std::to_string(i));
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    ASSERT_TRUE(store.synchronize());

    auto domain = store.persistentDomain();
    // Each thread removes i = 0, 3, …, 198, which is (200 + 2) / 3 = 67 keys, and keeps 133. That
    // gives 8 × 133 = 1064 keys, plus "shared", for 1065. The registered key is not persistent.
    EXPECT_EQ(domain.size(), std::size_t(threads * (perThread - (perThread + 2) / 3) + 1));
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            auto key = "t" + std::to_string(t) + "-" + std::to_string(i);
            EXPECT_EQ(domain.count(key), i % 3 == 0 ? 0u : 1u) << key;
        }
    }
    EXPECT_EQ(core::PropertyList::readFile(file), Value(domain));
    // Only the target file remains: no temporary files were left by overlapping writes.
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string> { "defaults.plist" });
}

TEST_F(StandardUserDefaults, LivesInTheChosenFolderAndSurvivesARestart)
{
    auto& store = UserDefaults::standard();
    // The standard store's file is named `defaults.plist` inside the chosen folder.
    EXPECT_EQ(store.file(), folder.path() / "defaults.plist");
    store.registerDefaults({ { "music", true } });
    store.setString("name", "Mia");

    // A reset keeps the same object, so references held elsewhere stay valid. It also writes the
    // unsynchronized value, rereads the file and drops the registered defaults.
    UserDefaults::resetStandard();
    EXPECT_EQ(&UserDefaults::standard(), &store);
    EXPECT_EQ(store.stringForKey("name"), "Mia");
    EXPECT_FALSE(store.objectForKey("music")); // registered again by the app at each start
    EXPECT_EQ(core::PropertyList::readFile(folder.path() / "defaults.plist"), Value::makeDictionary({ { "name", "Mia" } }));
}

// With no directory set, the file goes under XDG_CONFIG_HOME if that is absolute and not empty.
// Otherwise it goes under $HOME/.config. An unset, empty or relative value all fall back to the
// home directory.
TEST_F(StandardUserDefaults, DefaultFolderFollowsTheConfigHome)
{
    struct Case {
        char const* configHome;
        char const* home;
        char const* expected;
    } cases[] = {
        { "/config", "/home/mia", "/config/zorbel/defaults.plist" },
        { nullptr, "/home/mia", "/home/mia/.config/zorbel/defaults.plist" },
        { "", "/home/mia", "/home/mia/.config/zorbel/defaults.plist" },
        { "relative/config", "/home/mia", "/home/mia/.config/zorbel/defaults.plist" },
    };
    // An empty path switches the standard store to the directory derived from the environment.
    UserDefaults::setStandardDirectory({});
    for (auto const& c : cases) {
        if (c.configHome)
            ::setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", c.home, 1);
        UserDefaults::resetStandard();
        EXPECT_EQ(UserDefaults::standard().file(), fs::path(c.expected)) << (c.configHome ? c.configHome : "(unset)");
    }
    // Points back at the temporary folder, so TearDown's synchronize does not write under the fake
    // home directories.
    UserDefaults::setStandardDirectory(folder.path());
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard().file(), folder.path() / "defaults.plist");
}

TEST_F(StandardUserDefaults, SynchronisesAtExit)
{
    auto file = folder.path() / "defaults.plist";
    // The block runs in a child process. The parent sees the value in the file only if the store
    // writes it while `std::exit` runs, since nothing calls synchronize.
    EXPECT_EXIT(
        {
            UserDefaults::standard().setString("written", "at exit");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(core::PropertyList::readFile(file), Value::makeDictionary({ { "written", "at exit" } }));
}
