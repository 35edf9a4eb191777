#include "core/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace core {

Value Value::makeDictionary(std::initializer_list<std::pair<std::string const, Value>> members)
{
    return Value(Dictionary(members));
}

Value Value::makeArray(std::initializer_list<Value> items)
{
    return Value(Array(items));
}

Value Value::makeNumber(double number)
{
    // Whole numbers under 9e15 in magnitude become integers: 3.0 gives Integer 3, while 3.5, 1e16,
    // infinity and NaN stay Real. NaN fails the equality, and infinity fails the bound.
    if (std::trunc(number) == number && std::abs(number) < 9.0e15)
        return Value(std::int64_t(number));
    return Value(number);
}

std::optional<bool> Value::asBool() const
{
    if (auto const* b = std::get_if<bool>(&m_storage))
        return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const
{
    if (auto const* i = std::get_if<std::int64_t>(&m_storage))
        return *i;
    return std::nullopt;
}

std::optional<double> Value::asReal() const
{
    // Integers widen, so Integer 7 answers 7.0; a flag or a text answers nothing.
    if (auto const* d = std::get_if<double>(&m_storage))
        return *d;
    if (auto const* i = std::get_if<std::int64_t>(&m_storage))
        return double(*i);
    return std::nullopt;
}

std::optional<Date> Value::asDate() const
{
    if (auto const* d = std::get_if<Date>(&m_storage))
        return *d;
    return std::nullopt;
}

std::string const* Value::text() const { return std::get_if<std::string>(&m_storage); }
Value::Bytes const* Value::data() const { return std::get_if<Bytes>(&m_storage); }
Value::Array const* Value::array() const { return std::get_if<Array>(&m_storage); }
Value::Array* Value::array() { return std::get_if<Array>(&m_storage); }
Value::Dictionary const* Value::dictionary() const { return std::get_if<Dictionary>(&m_storage); }
Value::Dictionary* Value::dictionary() { return std::get_if<Dictionary>(&m_storage); }

namespace {

// Leading decimal number of a text, locale-independent; nothing when the text starts with none.
std::optional<double> leadingNumber(std::string const& s)
{
    // Only spaces, tabs and newlines are skipped. A leading '+' is stepped over because from_chars
    // refuses it. "12abc" gives 12, " -3.5" gives -3.5, and "abc" or "" gives nothing.
    std::size_t start = s.find_first_not_of(" \t\n");
    if (start == std::string::npos)
        return std::nullopt;
    double result = 0;
    char const* first = s.data() + start;
    if (*first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), result);
    if (ec != std::errc() || end == first)
        return std::nullopt;
    return result;
}

} // namespace

bool Value::boolValue(bool fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_storage);
    case Type::Integer: return std::get<std::int64_t>(m_storage) != 0;
    case Type::Real: return std::get<double>(m_storage) != 0;
    case Type::Text: {
        auto const& s = std::get<std::string>(m_storage);
        // A blank text is false. Otherwise the first non-blank character decides: "yes" and "True"
        // are true. Failing that, the leading number decides, so "0" is false, "2" is true, and
        // "no" is false.
        std::size_t start = s.find_first_not_of(" \t\n");
        if (start == std::string::npos)
            return false;
        char c = s[start];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
            return true;
        if (auto n = leadingNumber(s))
            return *n != 0;
        return false;
    }
    default: return fallback;
    }
}

std::int64_t Value::integerValue(std::int64_t fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(m_storage);
    case Type::Real: {
        double d = std::get<double>(m_storage);
        // NaN reads as 0. Magnitudes at or beyond 9.2e18 saturate to the int64 limits, and
        // anything inside truncates toward zero: 2.9 gives 2, and -2.9 gives -2.
        if (std::isnan(d))
            return 0;
        if (d >= 9.2e18)
            return INT64_MAX;
        if (d <= -9.2e18)
            return INT64_MIN;
        return std::int64_t(d);
    }
    case Type::Text: {
        auto n = leadingNumber(std::get<std::string>(m_storage));
        // The parsed number goes through the Real case for the same saturation: "12.7" gives 12,
        // "1e30" gives INT64_MAX, and a text with no leading number gives 0, not the fallback.
        return n ? Value(*n).integerValue() : 0;
    }
    // Null, bytes, dates, arrays and dictionaries answer the fallback.
    default: return fallback;
    }
}

double Value::realValue(double fallback) const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer: return double(std::get<std::int64_t>(m_storage));
    case Type::Real: return std::get<double>(m_storage);
    // Text with no leading number reads as 0 rather than the fallback.
    case Type::Text: return leadingNumber(std::get<std::string>(m_storage)).value_or(0);
    default: return fallback;
    }
}

std::string Value::textValue(std::string fallback) const
{
    if (auto const* s = text())
        return *s;
    return fallback;
}

Value const* Value::find(std::string_view key) const
{
    auto const* dict = dictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

// Each dot-separated part looks up one level: "a.b" finds "a", then "b" inside it. A missing key
// or a non-dictionary along the way gives nullptr, and a path with no dot is a single lookup.
Value const* Value::valueForKeyPath(std::string_view path) const
{
    Value const* current = this;
    while (current) {
        auto dot = path.find('.');
        current = current->find(path.substr(0, dot));
        if (dot == std::string_view::npos)
            return current;
        path.remove_prefix(dot + 1);
    }
    return nullptr;
}

Value& Value::operator[](std::string_view key)
{
    // Any other content is discarded, and an absent key is inserted as null, so even reading
    // through this operator adds keys.
    if (!isDictionary())
        m_storage = Dictionary {};
    auto& dict = std::get<Dictionary>(m_storage);
    auto it = dict.find(key);
    if (it == dict.end())
        it = dict.emplace(std::string(key), Value()).first;
    return it->second;
}

void Value::append(Value item)
{
    // As with operator[], a non-array value is replaced by an empty array before the item goes in.
    if (!isArray())
        m_storage = Array {};
    std::get<Array>(m_storage).push_back(std::move(item));
}

std::size_t Value::size() const
{
    if (auto const* a = array())
        return a->size();
    if (auto const* d = dictionary())
        return d->size();
    return 0;
}

bool Value::operator==(Value const& other) const
{
    // The variants must hold the same alternative, so Integer 1, Real 1.0 and true all differ.
    return m_storage == other.m_storage;
}

namespace {

std::string formatReal(double d)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    // to_chars gives the shortest text that reads back as the same double, and 32 bytes hold any
    // of them.
    return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

void describe(Value const& v, std::string& out)
{
    switch (v.type()) {
    case Value::Type::Null: out += "null"; break;
    case Value::Type::Bool: out += *v.asBool() ? "true" : "false"; break;
    case Value::Type::Integer: out += std::to_string(*v.asInteger()); break;
    case Value::Type::Real: out += formatReal(*v.asReal()); break;
    // Texts are quoted as they are, with no escaping of inner quotes.
    case Value::Type::Text: out += '"' + *v.text() + '"'; break;
    case Value::Type::Data: out += "<" + std::to_string(v.data()->size()) + " bytes>"; break;
    case Value::Type::Date: out += "@" + formatReal(v.asDate()->secondsSinceReference); break;
    // Arrays render as "(1, 2)" and dictionaries as {a = 1; b = "x"}, in the dictionary's
    // iteration order.
    case Value::Type::Array: {
        out += '(';
        bool first = true;
        for (auto const& item : *v.array()) {
            if (!first)
                out += ", ";
            first = false;
            describe(item, out);
        }
        out += ')';
        break;
    }
    case Value::Type::Dictionary: {
        out += '{';
        bool first = true;
        for (auto const& [key, item] : *v.dictionary()) {
            if (!first)
                out += "; ";
            first = false;
            out += key + " = ";
            describe(item, out);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

std::string Value::description() const
{
    std::string out;
    describe(*this, out);
    return out;
}

} // namespace core
