/*
 * Finds and reads a folder of resources. The main bundle is built once on demand from an override
 * path, the ZORBEL_RESOURCES variable, or a resources folder at or above the executable's folder.
 * It is rebuilt after the path changes. File lookups accept only relative names without "..", so
 * they stay inside the bundle folder. Info.plist is read lazily. Strings tables are read per
 * language on first use and cached under m_lock. Strings files are converted to UTF-8, then parsed
 * as a property list or as the old-style key = value format.
 */
#include "core/Bundle.h"

#include "core/Device.h"
#include "core/FileReading.h"
#include "core/Log.h"
#include "core/PropertyList.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace core {

namespace fs = std::filesystem;

namespace {

// One process-wide record, whose lock guards both the override and the lazily made bundle for
// main() and setMainBundlePath.
struct MainBundleState {
    std::mutex lock;
    std::optional<fs::path> overridePath;
    std::shared_ptr<Bundle> bundle;
};

MainBundleState& mainBundleState()
{
    static MainBundleState state;
    return state;
}

bool isDirectory(fs::path const& path)
{
    std::error_code error;
    // The error_code overload answers false for a missing or unreadable path instead of throwing.
    return fs::is_directory(path, error);
}

// $ZORBEL_RESOURCES, else the "resources" folder beside the executable or one of its parents.
fs::path discoverMainBundlePath()
{
    // A set, non-empty variable wins without any check that the folder exists.
    if (char const* variable = std::getenv("ZORBEL_RESOURCES"); variable && *variable)
        return variable;

    std::error_code error;
    auto executable = fs::read_symlink("/proc/self/exe", error);
    // On Linux, /proc/self/exe links to the executable; when it cannot be read, the search starts
    // from the working directory instead.
    fs::path start = error ? fs::current_path(error) : executable.parent_path();
    if (auto found = Bundle::resourcesFolderAbove(start))
        return *found;
    Log::system("No resources folder beside " + start.string() + " or its parents; set ZORBEL_RESOURCES");
    // This folder may not exist; lookups in it then find nothing.
    return start / "resources";
}

// A relative path that stays inside the folder it is resolved against; empty for anything else.
std::optional<fs::path> relativeInsideBundle(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path path(name);
    // Joining an absolute path with / replaces the base, which would leave the bundle.
    if (path.has_root_path())
        return std::nullopt;
    // Every ".." part is refused, even one that would stay inside after normalising, such as
    // "a/../b".
    for (auto const& part : path) {
        if (part == "..")
            return std::nullopt;
    }
    return path;
}

std::string utf8FromCodePoint(char32_t code)
{
    std::string out;
    // Standard UTF-8: one byte below 0x80, two below 0x800, three below 0x10000, else four; for
    // example, U+00E9 becomes 0xC3 0xA9. Callers replace surrogates before calling.
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Strings files are often written as UTF-16 with a byte-order mark; everything else is read as UTF-8.
Result<std::string> utf8FromStringsBytes(std::string_view bytes)
{
    // Only a leading byte-order mark selects UTF-16: FF FE means little-endian and FE FF
    // big-endian.
    bool little = bytes.starts_with("\xFF\xFE");
    bool big = bytes.starts_with("\xFE\xFF");
    if (!little && !big) {
        // A UTF-8 mark is dropped, and the rest is passed on without any check that it is valid
        // UTF-8.
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        return std::string(bytes);
    }
    bytes.remove_prefix(2);
    // Counted after the mark is removed, so a mark followed by 5 bytes is refused.
    if (bytes.size() % 2 != 0)
        return Error { "UTF-16 text of an odd number of bytes" };
    std::string out;
    auto unitAt = [&](std::size_t i) -> char32_t {
        auto a = std::uint8_t(bytes[i]), b = std::uint8_t(bytes[i + 1]);
        return little ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        // The size is even, so i + 2 < size means a whole next unit exists. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(unit) && i + 2 < bytes.size() && isLowSurrogate(unitAt(i + 2))) {
            out += utf8FromCodePoint(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else {
            // An unpaired surrogate becomes U+FFFD instead of producing invalid UTF-8.
            out += utf8FromCodePoint(isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacementCharacter : unit);
        }
    }
    return out;
}

// The old-style strings format: `"key" = "value";` entries (or `"key";`, whose value is the key),
// /* */ and // comments, quoted or plain tokens, optionally enclosed in braces.
class StringsParser {
public:
    explicit StringsParser(std::string_view text) : m_text(text) {}

    Result<Value::Dictionary> parse()
    {
        auto table = entries();
        // m_position at the failure is where parsing stopped.
        if (!table)
            return Error { "not a strings table (syntax error at byte " + std::to_string(m_position) + ")" };
        return std::move(*table);
    }

private:
    std::optional<Value::Dictionary> entries()
    {
        if (!skipSpaceAndComments())
            return std::nullopt;
        bool braced = consume('{');
        Value::Dictionary table;
        while (true) {
            if (!skipSpaceAndComments())
                return std::nullopt;
            if (atEnd())
                break;
            // A braced table that reaches the end of text without "}" breaks here, then fails the
            // check below.
            if (braced && peek() == '}')
                break;
            auto key = token();
            if (!key || !skipSpaceAndComments())
                return std::nullopt;
            std::optional<std::string> value;
            if (consume('=')) {
                if (!skipSpaceAndComments())
                    return std::nullopt;
                value = token();
                if (!value || !skipSpaceAndComments())
                    return std::nullopt;
            } else {
                // A lone key maps to itself.
                value = key;
            }
            // Every entry must end in ";", the last one included.
            if (!consume(';'))
                return std::nullopt;
            // A repeated key keeps its later value.
            table.insert_or_assign(std::move(*key), Value(std::move(*value)));
        }
        if (braced) {
            // After the closing brace, only space and comments may follow.
            if (!consume('}') || !skipSpaceAndComments() || !atEnd())
                return std::nullopt;
        }
        return table;
    }

    bool atEnd() const { return m_position >= m_text.size(); }
    char peek() const { return m_text[m_position]; }
    bool consume(char c)
    {
        if (atEnd() || peek() != c)
            return false;
        ++m_position;
        return true;
    }

    // False for an unterminated block comment.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++m_position;
            } else if (m_text.substr(m_position).starts_with("//")) {
                auto end = m_text.find('\n', m_position);
                m_position = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_position).starts_with("/*")) {
                auto end = m_text.find("*/", m_position + 2);
                if (end == std::string_view::npos)
                    return false;
                m_position = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isPlainCharacter(char c)
    {
        // Anything else, such as a space, "=" or ";", ends an unquoted token.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
            || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    std::optional<std::string> token()
    {
        if (atEnd())
            return std::nullopt;
        if (consume('"'))
            return quoted();
        auto start = m_position;
        // "/" is a token character, but one that starts a comment ends the token, so key//note
        // reads as key followed by a comment.
        while (!atEnd() && isPlainCharacter(peek()) && !m_text.substr(m_position).starts_with("//")
            && !m_text.substr(m_position).starts_with("/*"))
            ++m_position;
        // An empty token, such as "=" where a key belongs, is a syntax error.
        if (m_position == start)
            return std::nullopt;
        return std::string(m_text.substr(start, m_position - start));
    }

    std::optional<char32_t> hexUnit()
    {
        // Exactly four hex digits are required, and the position moves only on success; for
        // example, "00e9" gives 0xE9.
        if (m_position + 4 > m_text.size())
            return std::nullopt;
        char32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            char c = m_text[m_position + i];
            int digit = (c >= '0' && c <= '9') ? c - '0'
                : (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')       ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
                return std::nullopt;
            unit = unit * 16 + char32_t(digit);
        }
        m_position += 4;
        return unit;
    }

    // After the opening quote; nothing for an unterminated text or a broken \U escape.
    std::optional<std::string> quoted()
    {
        std::string out;
        while (!atEnd()) {
            char c = m_text[m_position++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            char escaped = m_text[m_position++];
            switch (escaped) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'U':
            case 'u': {
                auto unit = hexUnit();
                if (!unit)
                    return std::nullopt;
                char32_t code = *unit;
                if (isHighSurrogate(code)) {
                    auto rest = m_text.substr(m_position);
                    auto saved = m_position;
                    std::optional<char32_t> low;
                    if (rest.starts_with("\\U") || rest.starts_with("\\u")) {
                        m_position += 2;
                        low = hexUnit();
                    }
                    if (low && isLowSurrogate(*low)) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                    } else {
                        m_position = saved;
                        code = kReplacementCharacter;
                    }
                } else if (isLowSurrogate(code)) {
                    // A lone low surrogate also becomes U+FFFD.
                    code = kReplacementCharacter;
                }
                out += utf8FromCodePoint(code);
                break;
            }
            default:
                // \" \\ \' and any other escaped character stand for themselves.
                out += escaped;
                break;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    std::string_view m_text;
    std::size_t m_position = 0;
};

bool looksLikePropertyList(std::string_view text)
{
    // Only space, tab, CR and LF are skipped here, not \f or \v.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    // An XML list starts with "<" and a binary one with "bplist"; an old-style table starts with a
    // quote, a brace, a comment or a plain character, so it never matches.
    return text.starts_with("<") || text.starts_with("bplist");
}

} // namespace

std::shared_ptr<Bundle> Bundle::main()
{
    auto& state = mainBundleState();
    std::lock_guard guard(state.lock);
    if (!state.bundle)
        state.bundle = std::make_shared<Bundle>(state.overridePath ? *state.overridePath : discoverMainBundlePath());
    return state.bundle;
}

void Bundle::setMainBundlePath(fs::path path)
{
    auto& state = mainBundleState();
    std::lock_guard guard(state.lock);
    // An empty path removes the override and returns to discovery.
    if (path.empty())
        state.overridePath.reset();
    else
        state.overridePath = std::move(path);
    // The next main() rebuilds from the new path; holders of the old bundle keep it.
    state.bundle.reset();
}

std::optional<fs::path> Bundle::resourcesFolderAbove(fs::path const& folder)
{
    std::error_code error;
    auto absolute = fs::absolute(folder, error);
    if (error)
        return std::nullopt;
    fs::path current = absolute.lexically_normal();
    // lexically_normal keeps a trailing separator, so "/a/b/" is stepped back to "/a/b" and the
    // search starts at the folder itself.
    if (!current.has_filename() && current.has_relative_path())
        current = current.parent_path();
    // Climbs one level per step, and at the root parent_path returns itself. For example, from
    // /opt/game/bin it tries /opt/game/bin/resources, then /opt/game/resources, /opt/resources and
    // /resources.
    for (; !current.empty(); current = current.parent_path()) {
        if (isDirectory(current / "resources"))
            return current / "resources";
        if (current == current.parent_path())
            break;
    }
    return std::nullopt;
}

std::shared_ptr<Bundle> Bundle::open(fs::path const& path)
{
    // Unlike main(), a missing folder gives null rather than an empty bundle.
    if (!isDirectory(path))
        return nullptr;
    return std::make_shared<Bundle>(path);
}

Bundle::Bundle(fs::path path)
{
    std::error_code error;
    auto absolute = fs::absolute(path, error);
    // If making the path absolute fails, the given path is used as it is.
    m_path = (error ? path : absolute).lexically_normal();
    // "a/b/" normalises to "a/b/"; drop the trailing separator so that joined paths read cleanly.
    if (!m_path.has_filename() && m_path.has_relative_path())
        m_path = m_path.parent_path();
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const
{
    if (type.empty())
        return pathForFile(name);
    if (name.empty())
        return std::nullopt;
    // For example, name "intro" with type "m4v" looks for intro.m4v first.
    std::string withType = std::string(name) + "." + std::string(type);
    if (auto found = pathForFile(withType))
        return found;
    // A name that already carries the extension ("intro.m4v" with "m4v").
    if (std::string_view(name).ends_with("." + std::string(type)) && name.size() > type.size() + 1)
        return pathForFile(name);
    return std::nullopt;
}

std::optional<fs::path> Bundle::pathForFile(std::string_view fileName) const
{
    auto relative = relativeInsideBundle(fileName);
    if (!relative)
        return std::nullopt;
    // Since ".." was refused, normalising here only folds "." parts and repeated separators.
    auto path = (m_path / *relative).lexically_normal();
    std::error_code error;
    // Folders count as well as files; a missing entry, or an error checking it, gives nothing.
    if (!fs::exists(path, error))
        return std::nullopt;
    // A name ending in "/" resolves to the folder without the trailing separator.
    if (!path.has_filename())
        path = path.parent_path();
    return path;
}

Result<std::string> Bundle::readFile(std::string_view fileName) const
{
    auto path = pathForFile(fileName);
    if (!path)
        return Error { "no such file" };
    return readWholeFile(*path);
}

Value const& Bundle::infoDictionary() const
{
    // After the first read, the same m_info is returned and never reassigned, so the returned
    // reference stays valid.
    std::lock_guard guard(m_lock);
    if (!m_info) {
        // An empty dictionary is set first, so a missing or broken Info.plist gives an empty
        // dictionary and is not read again.
        m_info = Value(Value::Dictionary {});
        if (auto path = pathForFile("Info.plist")) {
            auto info = PropertyList::readFile(*path);
            if (!info)
                Log::system("Info.plist of " + m_path.string() + " is ignored: " + info.error());
            else if (!info->isDictionary())
                Log::system("Info.plist of " + m_path.string() + " is ignored: not a dictionary");
            else
                m_info = std::move(*info);
        }
    }
    return *m_info;
}

std::string Bundle::localizedString(std::string_view key, std::string_view table, std::string_view fallback) const
{
    std::string tableName = table.empty() ? std::string("Localizable") : std::string(table);

    std::vector<std::string> languages;
    auto addLanguage = [&](std::string language) {
        if (!language.empty() && std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(std::move(language));
    };
    // Each preferred language is followed by its base, then come en and Base, each only once; for
    // example, sv-SE, en-GB gives sv-SE, sv, en-GB, en, Base.
    for (auto const& language : Device::current().preferredLanguages()) {
        addLanguage(language);
        // "sv-SE" falls back to "sv".
        if (auto dash = language.find('-'); dash != std::string::npos)
            addLanguage(language.substr(0, dash));
    }
    addLanguage("en");
    addLanguage("Base");

    std::lock_guard guard(m_lock);
    for (auto const& language : languages) {
        std::string cacheKey = language + "/" + tableName;
        auto cached = m_tables.find(cacheKey);
        // A missing or broken table is cached as empty, so each language's table file is read at
        // most once.
        if (cached == m_tables.end()) {
            Value::Dictionary strings;
            std::string fileName = language + ".lproj/" + tableName + ".strings";
            if (auto path = pathForFile(fileName)) {
                // parseStringsFile runs only on a successful read; either failure is logged below.
                auto parsed = readWholeFile(*path).and_then(parseStringsFile);
                if (parsed)
                    strings = std::move(*parsed);
                else
                    Log::system("Strings table " + path->string() + " is not used: " + parsed.error());
            }
            cached = m_tables.emplace(std::move(cacheKey), std::move(strings)).first;
        }
        if (auto entry = cached->second.find(key); entry != cached->second.end()) {
            // A non-text value is passed over, and the next language is tried.
            if (auto const* text = entry->second.text())
                return *text;
        }
    }
    // With no match in any language, the fallback is returned, or the key itself when the fallback
    // is empty.
    return std::string(fallback.empty() ? key : fallback);
}

Result<Value::Dictionary> parseStringsFile(std::string_view bytes)
{
    // UTF-16 is converted first, so both parsers below see UTF-8.
    auto text = utf8FromStringsBytes(bytes);
    if (!text)
        return Error { text.error() };
    if (looksLikePropertyList(*text)) {
        auto list = PropertyList::parse(std::string_view(*text));
        if (!list)
            return Error { list.error() };
        if (!list->isDictionary())
            return Error { "a property list that is not a dictionary" };
        // Values need not be text; localizedString skips those that are not.
        return std::move(*list->dictionary());
    }
    return StringsParser(*text).parse();
}

} // namespace core
