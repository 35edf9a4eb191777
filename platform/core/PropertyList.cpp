#include "core/PropertyList.h"

#include "core/FileReading.h"

#include <plist/plist.h>

#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <vector>

namespace core::PropertyList {

namespace {

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct MallocDeleter {
    void operator()(void* p) const { std::free(p); }
};

constexpr std::string_view kBinaryMagic = "bplist00";
// libplist aborts the process on reading such a string, so it never gets one.
constexpr char const* kNulInString = "a string holds a NUL character";
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(std::string_view bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < width; ++i)
        result = (result << 8) | std::uint8_t(bytes[offset + i]);
    return result;
}

// Checks of a binary list before libplist sees it, for what libplist cannot take safely: nesting
// (its parser recurses, so a hostile file could exhaust the stack) and strings holding a NUL
// character (its string accessors abort the process on them). The object graph is walked without
// recursion; shared objects are checked once, and a reference cycle or a malformed table rejects the
// input (libplist would refuse such a table too).
class BinaryCheck {
public:
    explicit BinaryCheck(std::string_view bytes) : m_bytes(bytes) {}

    // Nothing when the list may go to libplist; otherwise the reason it may not.
    std::optional<std::string> problem(int limit)
    {
        if (m_bytes.size() < kBinaryMagic.size() + kTrailerSize)
            return "a truncated binary property list";
        std::size_t trailer = m_bytes.size() - kTrailerSize;
        m_offsetSize = std::uint8_t(m_bytes[trailer + 6]);
        m_referenceSize = std::uint8_t(m_bytes[trailer + 7]);
        m_objectCount = readBigEndian(m_bytes, trailer + 8, 8);
        std::uint64_t top = readBigEndian(m_bytes, trailer + 16, 8);
        m_tableOffset = readBigEndian(m_bytes, trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
            return kMalformed;
        if (m_tableOffset >= trailer || m_objectCount == 0 || top >= m_objectCount
            || m_objectCount > (trailer - m_tableOffset) / m_offsetSize)
            return kMalformed;

        enum : std::uint8_t { Unvisited, Open, Done };
        std::vector<std::uint8_t> state(m_objectCount, Unvisited);
        std::vector<std::uint32_t> height(m_objectCount, 0);
        struct Frame {
            std::uint64_t object;
            std::vector<std::uint64_t> children;
            std::size_t next = 0;
            std::uint32_t tallest = 0;
        };
        std::vector<Frame> stack;
        std::string const tooDeep = "nested deeper than " + std::to_string(limit) + " levels";

        auto open = [&](std::uint64_t object) -> std::optional<std::string> {
            Frame frame { object, {} };
            bool isContainer = false;
            if (auto problem = children(object, frame.children, isContainer))
                return problem;
            if (!isContainer) {
                state[object] = Done;
                return std::nullopt;
            }
            if (stack.size() >= std::size_t(limit))
                return tooDeep;
            state[object] = Open;
            stack.push_back(std::move(frame));
            return std::nullopt;
        };

        if (auto problem = open(top))
            return problem;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.children.size()) {
                std::uint32_t own = frame.tallest + 1;
                state[frame.object] = Done;
                height[frame.object] = own;
                stack.pop_back();
                if (!stack.empty())
                    stack.back().tallest = std::max(stack.back().tallest, own);
                continue;
            }
            std::uint64_t child = frame.children[frame.next++];
            if (state[child] == Open)
                return "a binary property list that contains itself";
            if (state[child] == Done) {
                if (stack.size() + height[child] > std::size_t(limit))
                    return tooDeep;
                frame.tallest = std::max(frame.tallest, height[child]);
                continue;
            }
            if (auto problem = open(child))
                return problem;
        }
        return std::nullopt;
    }

private:
    static constexpr char const* kMalformed = "a malformed binary property list";

    // The references an object holds; a problem when the object or its references lie outside the
    // data, or when it is a string (or a key) holding a NUL character.
    std::optional<std::string> children(std::uint64_t object, std::vector<std::uint64_t>& out, bool& isContainer) const
    {
        std::uint64_t offset = readBigEndian(m_bytes, m_tableOffset + object * m_offsetSize, m_offsetSize);
        std::size_t end = m_bytes.size() - kTrailerSize;
        if (offset < kBinaryMagic.size() || offset >= end)
            return kMalformed;
        std::uint8_t marker = std::uint8_t(m_bytes[offset]);
        std::uint8_t kind = marker >> 4;
        isContainer = kind == 0xA || kind == 0xC || kind == 0xD;
        bool isString = kind == 0x5 || kind == 0x6;
        if (!isContainer && !isString)
            return std::nullopt;
        std::uint64_t count = marker & 0x0F;
        std::uint64_t position = offset + 1;
        if (count == 0x0F) {
            if (position >= end)
                return kMalformed;
            std::uint8_t countMarker = std::uint8_t(m_bytes[position]);
            std::size_t width = std::size_t(1) << (countMarker & 0x0F);
            if ((countMarker >> 4) != 0x1 || width > 8 || position + 1 + width > end)
                return kMalformed;
            count = readBigEndian(m_bytes, position + 1, width);
            position += 1 + width;
        }
        if (isString)
            return stringProblem(kind == 0x6, count, position, end);
        if (kind == 0xD) {
            if (count > std::numeric_limits<std::uint64_t>::max() / 2)
                return kMalformed;
            count *= 2;
        }
        if (count > (end - position) / m_referenceSize)
            return kMalformed;
        out.reserve(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t reference = readBigEndian(m_bytes, position + i * m_referenceSize, m_referenceSize);
            if (reference >= m_objectCount)
                return kMalformed;
            out.push_back(reference);
        }
        return std::nullopt;
    }

    // `count` one-byte characters, or UTF-16 units, from `position`.
    std::optional<std::string> stringProblem(bool isUTF16, std::uint64_t count, std::uint64_t position, std::size_t end) const
    {
        std::uint64_t width = isUTF16 ? 2 : 1;
        if (count > (end - position) / width)
            return kMalformed;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (readBigEndian(m_bytes, position + i * width, width) == 0)
                return kNulInString;
        }
        return std::nullopt;
    }

    std::string_view m_bytes;
    std::size_t m_offsetSize = 0;
    std::size_t m_referenceSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_tableOffset = 0;
};

// Checks of an XML list before libplist sees it. XML has no NUL character: a NUL byte (what a torn
// write leaves) is refused here, as libplist would take it into a string and then abort on reading it.
// libplist itself refuses a "&#0;" reference.
std::optional<std::string> xmlNulProblem(std::string_view text)
{
    if (auto at = text.find('\0'); at != std::string_view::npos)
        return "a NUL byte at byte " + std::to_string(at);
    return std::nullopt;
}

// Nesting check of an XML list before libplist sees it: counts open arrays and dictionaries against
// the limit and every open element against the limit plus the <plist> element and one scalar leaf,
// skipping comments, CDATA, processing instructions, the document type and quoted attribute values.
std::optional<std::string> xmlNestingProblem(std::string_view text, int limit)
{
    int containers = 0;
    int elements = 0;
    std::size_t i = 0;
    auto skipPast = [&](std::string_view terminator) {
        std::size_t end = text.find(terminator, i);
        i = end == std::string_view::npos ? text.size() : end + terminator.size();
    };
    auto isContainer = [&](std::size_t nameStart) {
        std::size_t nameEnd = text.find_first_of(" \t\r\n/>", nameStart);
        std::string_view name = text.substr(nameStart, nameEnd == std::string_view::npos ? std::string_view::npos : nameEnd - nameStart);
        return name == "array" || name == "dict";
    };
    while ((i = text.find('<', i)) != std::string_view::npos) {
        std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            i += 4;
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i += 9;
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            i += 2;
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            int brackets = 0;
            for (++i; i < text.size(); ++i) {
                if (text[i] == '[')
                    ++brackets;
                else if (text[i] == ']')
                    --brackets;
                else if (text[i] == '>' && brackets <= 0)
                    break;
            }
            ++i;
        } else if (rest.starts_with("</")) {
            --elements;
            if (isContainer(i + 2))
                --containers;
            i += 2;
            skipPast(">");
        } else {
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                char c = text[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= text.size())
                return "an unterminated element";
            if (text[j - 1] != '/') {
                if (++elements > limit + 2 || (isContainer(i + 1) && ++containers > limit))
                    return "nested deeper than " + std::to_string(limit) + " levels";
            }
            i = j + 1;
        }
    }
    return std::nullopt;
}

// libplist's date accessors go through 32-bit seconds (1933 to 2069) and lose the sign of a negative
// fraction, so dates travel through the binary encoding of a lone date object instead: a marker byte
// 0x33 followed by the big-endian double of seconds since the reference date.
constexpr std::uint8_t kDateMarker = 0x33;

std::optional<double> dateSeconds(plist_t node)
{
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    if (!raw)
        return std::nullopt;
    std::string_view bytes(raw, length);
    std::optional<double> result;
    std::size_t at = kBinaryMagic.size();
    if (bytes.size() >= at + 9 && std::uint8_t(bytes[at]) == kDateMarker)
        result = std::bit_cast<double>(readBigEndian(bytes, at + 1, 8));
    plist_to_bin_free(raw);
    return result;
}

plist_t makeDate(double seconds)
{
    std::string bytes(kBinaryMagic);
    bytes += char(kDateMarker);
    std::uint64_t bits = std::bit_cast<std::uint64_t>(seconds);
    for (int shift = 56; shift >= 0; shift -= 8)
        bytes += char((bits >> shift) & 0xFF);
    std::size_t tableOffset = bytes.size();
    bytes += char(kBinaryMagic.size()); // offset of the one object
    std::string trailer(kTrailerSize, '\0');
    trailer[6] = 1; // offset width
    trailer[7] = 1; // reference width
    trailer[15] = 1; // one object; the top object is number 0
    trailer[31] = char(tableOffset);
    bytes += trailer;
    plist_t node = nullptr;
    plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &node);
    return node;
}

// Integers are stored unsigned; a stored value above the signed range is a 16-byte integer in the
// binary encoding, which is how a huge unsigned value differs from a negative one.
bool isHugeUnsigned(plist_t node)
{
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    if (!raw)
        return false;
    std::size_t at = kBinaryMagic.size();
    bool huge = length > at && std::uint8_t(raw[at]) == 0x14;
    plist_to_bin_free(raw);
    return huge;
}

std::string takeString(char* raw)
{
    std::unique_ptr<char, MallocDeleter> owner(raw);
    return raw ? std::string(raw) : std::string();
}

Result<Value> toValue(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) && isHugeUnsigned(node))
            return Value(double(u));
        return Value(std::int64_t(u));
    }
    case PLIST_UID: {
        std::uint64_t u = 0;
        plist_get_uid_val(node, &u);
        return Value(std::int64_t(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        return Value(takeString(raw));
    }
    case PLIST_KEY: {
        char* raw = nullptr;
        plist_get_key_val(node, &raw);
        return Value(takeString(raw));
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        std::unique_ptr<char, MallocDeleter> owner(raw);
        Value::Bytes bytes;
        if (raw)
            bytes.assign(reinterpret_cast<std::uint8_t const*>(raw), reinterpret_cast<std::uint8_t const*>(raw) + length);
        return Value(std::move(bytes));
    }
    case PLIST_DATE: {
        auto seconds = dateSeconds(node);
        if (!seconds)
            return Error { "an unreadable date" };
        return Value(Date { *seconds });
    }
    case PLIST_ARRAY: {
        Value::Array items;
        std::uint32_t count = plist_array_get_size(node);
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            auto item = toValue(plist_array_get_item(node, i));
            if (!item)
                return item;
            items.push_back(std::move(*item));
        }
        return Value(std::move(items));
    }
    case PLIST_DICT: {
        Value::Dictionary members;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        std::unique_ptr<void, MallocDeleter> iterOwner(iter);
        while (true) {
            char* rawKey = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &rawKey, &item);
            std::string key = takeString(rawKey);
            if (!item)
                break;
            auto value = toValue(item);
            if (!value)
                return value;
            members.insert_or_assign(std::move(key), std::move(*value));
        }
        return Value(std::move(members));
    }
    default:
        return Error { "a value of a kind property lists do not hold" };
    }
}

// Builds the libplist tree of a value; nothing for null, which a property list cannot hold.
plist_t fromValue(Value const& value)
{
    switch (value.type()) {
    case Value::Type::Null:
        return nullptr;
    case Value::Type::Bool:
        return plist_new_bool(*value.asBool() ? 1 : 0);
    case Value::Type::Integer:
        return plist_new_uint(std::uint64_t(*value.asInteger()));
    case Value::Type::Real:
        return plist_new_real(*value.asReal());
    case Value::Type::Text:
        return plist_new_string(value.text()->c_str());
    case Value::Type::Data: {
        auto const& bytes = *value.data();
        static char const empty = 0;
        char const* start = bytes.empty() ? &empty : reinterpret_cast<char const*>(bytes.data());
        return plist_new_data(start, bytes.size());
    }
    case Value::Type::Date:
        return makeDate(value.asDate()->secondsSinceReference);
    case Value::Type::Array: {
        plist_t array = plist_new_array();
        for (auto const& item : *value.array()) {
            if (plist_t child = fromValue(item))
                plist_array_append_item(array, child);
        }
        return array;
    }
    case Value::Type::Dictionary: {
        plist_t dictionary = plist_new_dict();
        for (auto const& [key, item] : *value.dictionary()) {
            if (plist_t child = fromValue(item))
                plist_dict_set_item(dictionary, key.c_str(), child);
        }
        return dictionary;
    }
    }
    return nullptr;
}

// The property-list library reads the numbers of XML lists with the C library, which follows
// LC_NUMERIC (set by GTK from the user's environment: under a decimal comma "0.5" read as 0). While one
// of these lives, the calling thread reads and writes numbers in the "C" locale; other threads keep
// theirs.
class CNumbersOnThisThread {
public:
    CNumbersOnThisThread()
    {
        locale_t current = ::duplocale(::uselocale(locale_t(0)));
        if (!current)
            return;
        m_numbers = ::newlocale(LC_NUMERIC_MASK, "C", current);
        if (!m_numbers) {
            ::freelocale(current);
            return;
        }
        m_previous = ::uselocale(m_numbers);
    }
    ~CNumbersOnThisThread()
    {
        if (!m_numbers)
            return;
        ::uselocale(m_previous);
        ::freelocale(m_numbers);
    }
    CNumbersOnThisThread(CNumbersOnThisThread const&) = delete;
    CNumbersOnThisThread& operator=(CNumbersOnThisThread const&) = delete;

private:
    locale_t m_numbers = locale_t(0);
    locale_t m_previous = locale_t(0);
};

} // namespace

Result<Value> parse(std::string_view bytes)
{
    if (bytes.empty())
        return Error { "no bytes" };
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return Error { "larger than 4 GB" };
    bool isBinary = bytes.starts_with(kBinaryMagic);
    auto problem = isBinary ? BinaryCheck(bytes).problem(kMaxDepth) : xmlNulProblem(bytes);
    if (!problem && !isBinary)
        problem = xmlNestingProblem(bytes, kMaxDepth);
    if (problem)
        return Error { std::move(*problem) };
    plist_t raw = nullptr;
    {
        CNumbersOnThisThread cNumbers;
        plist_from_memory(bytes.data(), std::uint32_t(bytes.size()), &raw);
    }
    PlistPtr root(raw);
    if (!root)
        return Error { isBinary ? "a malformed binary property list" : "not a property list" };
    return toValue(root.get());
}

Result<Value> parse(Value::Bytes const& bytes)
{
    return parse(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

Result<Value> readFile(std::filesystem::path const& path)
{
    auto bytes = readWholeFile(path);
    if (!bytes)
        return Error { bytes.error() };
    return parse(std::string_view(*bytes));
}

std::string toXML(Value const& value)
{
    PlistPtr root(fromValue(value));
    if (!root)
        return {};
    char* raw = nullptr;
    std::uint32_t length = 0;
    {
        CNumbersOnThisThread cNumbers;
        plist_to_xml(root.get(), &raw, &length);
    }
    if (!raw)
        return {};
    std::string text(raw, length);
    plist_to_xml_free(raw);
    return text;
}

Value::Bytes toBinary(Value const& value)
{
    PlistPtr root(fromValue(value));
    if (!root)
        return {};
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &raw, &length);
    if (!raw)
        return {};
    Value::Bytes bytes(reinterpret_cast<std::uint8_t const*>(raw), reinterpret_cast<std::uint8_t const*>(raw) + length);
    plist_to_bin_free(raw);
    return bytes;
}

} // namespace core::PropertyList
