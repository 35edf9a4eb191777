#include "core/UserDefaults.h"

#include "core/Context.h"
#include "core/FileReading.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr char const* kAppFolder = "zorbel";
constexpr char const* kFileName = "defaults.plist";

// A write killed between making its temporary file and renaming it leaves "<name>.tmp-XXXXXX" behind.
// Only files older than a minute go, so that a write of another instance of the app in progress is
// left alone.
void removeLeftoverTemporaryFiles(fs::path const& folder, std::string const& fileName)
{
    std::string const prefix = fileName + ".tmp-";
    auto const cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(1);
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code entryError;
        if (!entries->is_regular_file(entryError) || entries->last_write_time(entryError) > cutoff || entryError)
            continue;
        fs::remove(entries->path(), entryError);
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be opened or synced is no write failure.
void syncFolder(fs::path const& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Holds the lock that instances of the app sharing a store file take around reading and writing it: an
// advisory lock on the file's folder (the file itself is replaced by each write, so it cannot carry
// the lock). A write holds it for milliseconds; an instance that holds it for ten seconds is stuck, and
// the write then goes ahead without it rather than hang this one too. Where locks are not supported
// the write goes ahead as well.
class FolderLock {
public:
    explicit FolderLock(fs::path const& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return;
            if (std::chrono::steady_clock::now() > deadline) {
                Log::system("User defaults in " + folder.string()
                    + " are locked by another instance of the app for too long; going on without the lock");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    FolderLock(FolderLock const&) = delete;
    FolderLock& operator=(FolderLock const&) = delete;

private:
    int m_fd;
};

fs::path folderOf(fs::path const& file)
{
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

std::string numberText(Value const& value)
{
    if (auto i = value.asInteger())
        return std::to_string(*i);
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *value.asReal());
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

fs::path homeFolder()
{
    if (char const* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return fs::temp_directory_path();
}

// $XDG_CONFIG_HOME when it is an absolute path (relative ones are to be ignored), else ~/.config.
fs::path defaultConfigFolder()
{
    if (char const* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    return homeFolder() / ".config";
}

// The standard store and its folder, one per context.
struct StandardState {
    std::mutex lock;
    fs::path directory;
    std::unique_ptr<UserDefaults> store;

    fs::path file() const { return (directory.empty() ? defaultConfigFolder() / kAppFolder : directory) / kFileName; }
};

// A process that calls exit() destroys no context: the store of the current one is written here.
void synchronizeStandardAtExit()
{
    if (!Context::exists())
        return;
    if (auto* state = Context::current().existing<StandardState>()) {
        std::lock_guard guard(state->lock);
        if (state->store)
            state->store->synchronize();
    }
}

StandardState& standardState()
{
    return Context::current().service<StandardState>([] {
        // The exit handler may log; the log's own state must outlive it. Objects completed before an
        // std::atexit registration are destroyed after the handler runs, so touch the log first.
        static std::once_flag once;
        std::call_once(once, [] {
            { auto warmUp = Log::addSink([](LogLevel, std::string const&) {}); }
            std::atexit(synchronizeStandardAtExit);
        });
        return std::make_shared<StandardState>();
    });
}

// With the state's lock held.
UserDefaults& makeStandard(StandardState& state)
{
    state.store = std::make_unique<UserDefaults>(state.file());
    return *state.store;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    auto& state = standardState();
    std::lock_guard guard(state.lock);
    if (state.store)
        return *state.store;
    return makeStandard(state);
}

void UserDefaults::setStandardDirectory(std::filesystem::path directory)
{
    auto& state = standardState();
    std::lock_guard guard(state.lock);
    state.directory = std::move(directory);
}

void UserDefaults::resetStandard()
{
    auto& state = standardState();
    std::lock_guard guard(state.lock);
    if (state.store)
        state.store->reload(state.file());
    else
        makeStandard(state);
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : m_file(std::move(file))
{
    std::lock_guard guard(m_lock);
    load();
}

UserDefaults::~UserDefaults()
{
    std::lock_guard guard(m_lock);
    synchronizeLocked();
}

void UserDefaults::registerDefaults(Value::Dictionary const& defaults)
{
    std::lock_guard guard(m_lock);
    for (auto const& [key, value] : defaults) {
        if (value.isNull())
            m_registered.erase(key);
        else
            m_registered.insert_or_assign(key, value);
    }
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard guard(m_lock);
    if (auto it = m_persistent.find(key); it != m_persistent.end())
        return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return std::nullopt;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value ? value->boolValue(false) : false;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value ? value->integerValue(0) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value ? value->realValue(0) : 0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (!value)
        return std::nullopt;
    if (auto const* text = value->text())
        return *text;
    if (value->isNumber())
        return numberText(*value);
    return std::nullopt;
}

void UserDefaults::setObject(std::string_view key, Value value)
{
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    std::lock_guard guard(m_lock);
    if (auto it = m_persistent.find(key); it != m_persistent.end() && it->second == value)
        return;
    recordLocked(key, std::move(value));
}

std::int64_t UserDefaults::incrementInteger(std::string_view key)
{
    Value sum = updateObject(key, [](std::optional<Value> const& current) {
        std::int64_t count = current ? current->integerValue(0) : 0;
        if (count < std::numeric_limits<std::int64_t>::max())
            ++count;
        return Value(count);
    });
    return sum.integerValue(0);
}

Value UserDefaults::updateObject(std::string_view key, std::function<Value(std::optional<Value> const&)> const& change)
{
    std::lock_guard guard(m_lock);
    Value result;
    Update update = [&] {
        std::optional<Value> current;
        if (auto it = m_persistent.find(key); it != m_persistent.end())
            current = it->second;
        else if (auto registered = m_registered.find(key); registered != m_registered.end())
            current = registered->second;
        result = change(current);
        recordLocked(key, result.isNull() ? std::nullopt : std::optional<Value>(result));
    };
    mergeAndWriteLocked(&update);
    return result;
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard guard(m_lock);
    if (!m_persistent.contains(key))
        return;
    recordLocked(key, std::nullopt);
}

void UserDefaults::recordLocked(std::string_view key, std::optional<Value> value)
{
    if (value)
        m_persistent.insert_or_assign(std::string(key), *value);
    else if (auto it = m_persistent.find(key); it != m_persistent.end())
        m_persistent.erase(it);
    m_changes.insert_or_assign(std::string(key), std::move(value));
}

Value::Dictionary UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard guard(m_lock);
    Value::Dictionary merged = m_registered;
    for (auto const& [key, value] : m_persistent)
        merged.insert_or_assign(key, value);
    return merged;
}

Value::Dictionary UserDefaults::persistentDomain() const
{
    std::lock_guard guard(m_lock);
    return m_persistent;
}

bool UserDefaults::synchronize()
{
    std::lock_guard guard(m_lock);
    return synchronizeLocked();
}

// What the store file holds when it is read.
struct UserDefaults::OnDisk {
    enum class Kind {
        Store,      // a dictionary, in `values`
        Missing,    // no file: an empty store
        SetAside,   // corrupt or too large: renamed aside (or it could not be), an empty store
        Unreadable, // there but not readable: left as it is, never written over
    } kind = Kind::Missing;
    Value::Dictionary values;
};

bool UserDefaults::synchronizeLocked()
{
    if (m_changes.empty())
        return true;
    return mergeAndWriteLocked(nullptr);
}

// With m_lock held: under the folder's lock, applies this store's own changes to what the file holds
// now, then `update` (a read-modify-write of one key), and writes the result.
bool UserDefaults::mergeAndWriteLocked(Update const* update)
{
    if (m_unreadable) {
        if (update)
            (*update)();
        return false; // the file that could not be read stays as it is; see load()
    }
    fs::path const folder = folderOf(m_file);
    std::error_code folderError;
    fs::create_directories(folder, folderError);
    FolderLock lock(folder);

    auto disk = readFileLocked("wrote the values of this run in its place");
    switch (disk.kind) {
    case OnDisk::Kind::Store:
    case OnDisk::Kind::Missing:
        for (auto const& [key, change] : m_changes) {
            if (change)
                disk.values.insert_or_assign(key, *change);
            else if (auto it = disk.values.find(key); it != disk.values.end())
                disk.values.erase(it);
        }
        m_persistent = std::move(disk.values);
        break;
    case OnDisk::Kind::SetAside:
        break; // what this store holds is all there is
    case OnDisk::Kind::Unreadable:
        m_unreadable = true;
        break;
    }
    if (update)
        (*update)();
    if (m_unreadable)
        return false;
    return writeLocked();
}

// With both locks held.
bool UserDefaults::writeLocked()
{
    std::string text = PropertyList::toXML(Value(m_persistent));
    if (text.size() > kDefaultMaxFileBytes) {
        Log::system("User defaults not saved to " + m_file.string() + ": they would take " + std::to_string(text.size())
            + " bytes, more than the " + std::to_string(kDefaultMaxFileBytes) + " bytes the store reads back; the file is kept as it was");
        return false;
    }
    fs::path const folder = folderOf(m_file);
    removeLeftoverTemporaryFiles(folder, m_file.filename().string());

    std::string temporary = (folder / (m_file.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        Log::system("Could not write user defaults to " + m_file.string() + ": " + std::strerror(error));
        return false;
    }
    bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), m_file.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        Log::system("Could not write user defaults to " + m_file.string() + ": " + std::strerror(error));
        return false;
    }
    syncFolder(folder);
    m_changes.clear();
    return true;
}

void UserDefaults::load()
{
    // Following links: one to nothing is no store yet, and the first write replaces it.
    std::error_code error;
    if (!fs::exists(m_file, error))
        return;
    FolderLock lock(folderOf(m_file));
    auto disk = readFileLocked("started with empty user defaults");
    if (disk.kind == OnDisk::Kind::Store)
        m_persistent = std::move(disk.values);
    m_unreadable = disk.kind == OnDisk::Kind::Unreadable;
}

// With the folder's lock held. `whatHappensNext` ends the log line about a file set aside.
UserDefaults::OnDisk UserDefaults::readFileLocked(std::string_view whatHappensNext)
{
    auto unreadable = [&](std::string const& problem) {
        // Not ours to judge: the file may be perfectly good (a permission set wrong, a disk error).
        // Keep it as it is and never write over it in this run.
        Log::system("User defaults file " + m_file.string() + " could not be read (" + problem
            + "); running on defaults and leaving it untouched, so changes are not saved in this run");
        return OnDisk { OnDisk::Kind::Unreadable, {} };
    };
    auto file = RegularFile::open(m_file);
    if (!file)
        return isMissingFile(file.error()) ? OnDisk {} : unreadable(file.error());
    std::string why;
    if (file->size() > kDefaultMaxFileBytes) {
        why = " (larger than the " + std::to_string(kDefaultMaxFileBytes) + " bytes the store reads)";
    } else {
        auto bytes = file->readAll();
        if (!bytes)
            return unreadable(bytes.error());
        if (auto value = PropertyList::parse(std::string_view(*bytes)); value && value->isDictionary())
            return { OnDisk::Kind::Store, std::move(*value->dictionary()) };
    }

    // Not a store that can be read (garbage, no dictionary, or too large to read ever again): keep it
    // for inspection under the first free "<name>.corrupt-<n>", so that saving works again.
    std::error_code error;
    fs::path aside;
    for (int n = 1;; ++n) {
        aside = m_file;
        aside += ".corrupt-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(aside, error)))
            break;
    }
    fs::rename(m_file, aside, error);
    if (error) {
        Log::system("User defaults file " + m_file.string() + " could not be read" + why + " and could not be moved aside ("
            + error.message() + "); " + std::string(whatHappensNext));
        return { OnDisk::Kind::SetAside, {} };
    }
    Log::system("User defaults file " + m_file.string() + " could not be read" + why + "; kept it as " + aside.string()
        + " and " + std::string(whatHappensNext));
    return { OnDisk::Kind::SetAside, {} };
}

void UserDefaults::reload(std::filesystem::path file)
{
    std::lock_guard guard(m_lock);
    synchronizeLocked();
    m_file = std::move(file);
    m_registered.clear();
    m_persistent.clear();
    m_changes.clear();
    m_unreadable = false;
    load();
}

} // namespace core
