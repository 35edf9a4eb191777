#pragma once
// core::UserDefaults: the settings store. Two domains: registered defaults (in memory, never written)
// and the persistent domain (an XML property list file). Reads look in the persistent domain first,
// then the registered one. Thread-safe.
//
// The file is read when the store is made; synchronize() writes it atomically (a temporary file in the
// same folder, flushed to disk, then renamed over the old one, so a crash leaves the old file or the new
// one, never a mix), and only when something changed. A store also synchronises when it is destroyed,
// and the standard store when its context goes or the process calls exit().
//
// Several instances of the app may share one file. A write applies only this store's own changes (the
// keys it set or removed since its last write) to what the file holds at that moment, under a lock on
// the file's folder, so no instance writes back the others' stale values; afterwards the store holds
// the merged values. Read-modify-write counters go through updateObject() (incrementInteger()), which
// applies its change to the file's current value and writes at once, so two instances each count.
//
// A store file that cannot be read as a dictionary, or one larger than the store reads (64 MB), is
// renamed aside ("<name>.corrupt-<n>", kept for inspection), a system log line names it, and the store
// starts empty. One that exists but cannot be read at all (permission denied, a folder, a pipe, a disk
// error) is left where it is: a system log line, the store starts empty, and nothing is written over
// the file while this store lives. A write that would make a file larger than the store reads back is
// refused with a system log line: the file on disk stays as it was, and the changes stay pending (a
// later write, once they shrink, saves them). Temporary files that an interrupted write left behind
// are removed at the next write. Setting null removes the key. The lenient getters read as a settings
// store does: an integer 1 is true, a flag true is 1, a text "12" is 12.

#include "core/Value.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class UserDefaults {
public:
    // The app's store (one per core::Context): "<config dir>/<app id>/defaults.plist" where the config
    // dir is $XDG_CONFIG_HOME or ~/.config, unless setStandardDirectory() named another folder first.
    static UserDefaults& standard();
    // For tests and the headless host: the folder of the standard store, before its first use (later,
    // it takes effect at the next resetStandard()). An empty path returns to the default folder.
    static void setStandardDirectory(std::filesystem::path directory);
    // Makes the standard store again from its file (the headless host's restart): pending changes are
    // written, registered defaults are forgotten, and the file is read anew. The store object stays
    // the same, so references to it remain valid.
    static void resetStandard();

    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();

    void registerDefaults(Value::Dictionary const& defaults);

    std::optional<Value> objectForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;             // absent: false
    std::int64_t integerForKey(std::string_view key) const;  // absent: 0
    double doubleForKey(std::string_view key) const;         // absent: 0
    std::optional<std::string> stringForKey(std::string_view key) const; // a text, or a number as text

    void setObject(std::string_view key, Value value);
    void setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
    void setInteger(std::string_view key, std::int64_t value) { setObject(key, Value(value)); }
    void setDouble(std::string_view key, double value) { setObject(key, Value(value)); }
    void setString(std::string_view key, std::string value) { setObject(key, Value(std::move(value))); }
    void removeObjectForKey(std::string_view key);
    // Adds one to the integer under `key` (absent: 0), stopping at the largest integer; answers the sum.
    // Written at once, through updateObject().
    std::int64_t incrementInteger(std::string_view key);
    // Replaces the value under `key` by `change` of its current value (nothing when absent; a
    // registered default counts), where the current value is the one in the file now, merged with this
    // store's other pending changes; writes at once and answers the new value. A null answer removes
    // the key. `change` runs with the store locked: it must not call the store.
    Value updateObject(std::string_view key, std::function<Value(std::optional<Value> const&)> const& change);

    // Every key of every domain, the persistent domain winning.
    Value::Dictionary dictionaryRepresentation() const;
    // Only the persistent domain.
    Value::Dictionary persistentDomain() const;

    // Writes the persistent domain if it changed; answers whether the file is current.
    bool synchronize();

    std::filesystem::path const& file() const { return m_file; }

private:
    struct OnDisk;
    using Update = std::function<void()>;

    void load();
    OnDisk readFileLocked(std::string_view whatHappensNext);
    bool synchronizeLocked();
    bool mergeAndWriteLocked(Update const* update);
    bool writeLocked();
    void recordLocked(std::string_view key, std::optional<Value> value);
    void reload(std::filesystem::path file);

    mutable std::mutex m_lock;
    std::filesystem::path m_file;
    Value::Dictionary m_registered;
    Value::Dictionary m_persistent;
    // This store's changes since its last write: the new value, or nothing for a removed key.
    std::map<std::string, std::optional<Value>, std::less<>> m_changes;
    bool m_unreadable = false; // the file exists but could not be read: never written over
};

} // namespace core
