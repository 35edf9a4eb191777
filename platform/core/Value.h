#pragma once
// core::Value: the dynamic value of property lists, JSON, user defaults and notification payloads.
// A value is null, a boolean (never a number), an integer, a real, a text, a byte string, a date, an
// array or a dictionary (keys are texts, kept sorted). Values are plain copyable data.

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {

// A point in time, seconds since 2001-01-01 00:00:00 UTC (the reference date of stored dates).
struct Date {
    double secondsSinceReference = 0;
    bool operator==(Date const&) const = default;
};

// Seconds between 1970-01-01 and the reference date.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, Text, Data, Date, Array, Dictionary };
    using Bytes = std::vector<std::uint8_t>;
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_storage(b) {}
    Value(int i) : m_storage(std::int64_t(i)) {}
    Value(long i) : m_storage(std::int64_t(i)) {}
    Value(long long i) : m_storage(std::int64_t(i)) {}
    Value(unsigned i) : m_storage(std::int64_t(i)) {}
    Value(double d) : m_storage(d) {}
    Value(float f) : m_storage(double(f)) {}
    Value(std::string s) : m_storage(std::move(s)) {}
    Value(std::string_view s) : m_storage(std::string(s)) {}
    Value(char const* s) : m_storage(std::string(s)) {}
    Value(Bytes bytes) : m_storage(std::move(bytes)) {}
    Value(Date date) : m_storage(date) {}
    Value(Array array) : m_storage(std::move(array)) {}
    Value(Dictionary dictionary) : m_storage(std::move(dictionary)) {}

    // Dictionary from pairs: Value::makeDictionary({{"a", 1}, {"b", "x"}}).
    static Value makeDictionary(std::initializer_list<std::pair<std::string const, Value>> members = {});
    static Value makeArray(std::initializer_list<Value> items = {});
    // A whole number as an integer (so JSON gets 1152, not 1152.0), any other as a real.
    static Value makeNumber(double number);

    Type type() const { return Type(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isText() const { return type() == Type::Text; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Strict reads: a value only of the asked type (a real also for an integer), else nothing.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;
    std::optional<Date> asDate() const;
    std::string const* text() const;
    Bytes const* data() const;
    Array const* array() const;
    Array* array();
    Dictionary const* dictionary() const;
    Dictionary* dictionary();

    // Lenient reads, as a stored number or flag answers them: booleans, integers and reals convert
    // to each other; texts parse a leading number ("12abc" is 12, "yes"/"true" are true); anything
    // else gives the fallback.
    bool boolValue(bool fallback = false) const;
    std::int64_t integerValue(std::int64_t fallback = 0) const;
    double realValue(double fallback = 0) const;
    // The text, or the fallback for a value that is not a text.
    std::string textValue(std::string fallback = {}) const;

    // Dictionary member; nothing for a missing key or a value that is not a dictionary.
    Value const* find(std::string_view key) const;
    // "a.b.c": every point steps into a dictionary; anything else on the way answers nothing.
    Value const* valueForKeyPath(std::string_view path) const;

    // Makes this value a dictionary (when it is not one) and answers the member, created as null.
    Value& operator[](std::string_view key);
    // Makes this value an array (when it is not one) and appends.
    void append(Value item);
    // Number of items of an array or members of a dictionary; 0 otherwise.
    std::size_t size() const;

    bool operator==(Value const& other) const;

    // A short readable form for traces and logs: texts quoted, dictionaries as {k = v; ...}.
    std::string description() const;

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date, Array, Dictionary> m_storage;
};

} // namespace core
