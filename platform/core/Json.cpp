/*
 * Converts JSON text to Value and back. parse() refuses NUL bytes and invalid UTF-8 first, then
 * lets nlohmann's SAX parser feed events to ValueBuilder. ValueBuilder places each value into the
 * innermost open container and keeps the open ones on a stack to enforce the depth limit.
 * serialize() turns a Value recursively into an nlohmann document and dumps it; both turn thrown
 * exceptions into a refusal.
 */
#include "core/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace core::Json {

namespace {

using nlohmann::json;

// RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view text)
{
    auto const* s = reinterpret_cast<unsigned char const*>(text.data());
    std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        // Lead bytes C0, C1 and F5 to FF fall to the else; narrowing the second byte's range
        // rejects the rest: E0 80 80 is overlong (80 < A0), ED A0 80 is a surrogate (A0 > 9F), and
        // F4 90 80 80 is above U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length test comes first, so a sequence cut off at the end is refused before any byte
        // past it is read.
        if (n - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// Builds the Value straight from the parser's events with an explicit stack of open containers, so
// neither the parse nor the tree ever nests deeper than the limit.
class ValueBuilder : public nlohmann::json_sax<json> {
public:
    // A negative limit counts as 0, which refuses any array or object but still reads a lone
    // scalar.
    explicit ValueBuilder(int maxDepth) : m_maxDepth(std::size_t(std::max(maxDepth, 0))) {}

    Value takeResult() { return std::move(m_root); }
    // Why the parse stopped; empty while nothing went wrong.
    std::string const& failure() const { return m_failure; }

    bool null() override { return put(Value()) != nullptr; }
    bool boolean(bool value) override { return put(Value(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return put(Value(std::int64_t(value))) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override
    {
        // Values above INT64_MAX, such as 18446744073709551615, become reals.
        if (value > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return put(Value(double(value))) != nullptr;
        return put(Value(std::int64_t(value))) != nullptr;
    }
    bool number_float(number_float_t value, string_t const&) override { return put(Value(double(value))) != nullptr; }
    bool string(string_t& value) override { return put(Value(std::move(value))) != nullptr; }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(Value(Value::Dictionary {})); }
    bool key(string_t& value) override
    {
        // The key waits here until the next put() consumes and clears it.
        m_key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value(Value::Array {})); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, std::string const&, nlohmann::detail::exception const&) override
    {
        return fail("not JSON (syntax error at byte " + std::to_string(position) + ")");
    }

private:
    // Places a value in the innermost open container (or as the root) and answers where it lives.
    Value* put(Value value)
    {
        // With nothing open the value becomes the root; for a scalar document this is the only
        // put.
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Value& container = *m_open.back();
        if (auto* items = container.array()) {
            items->push_back(std::move(value));
            return &items->back();
        }
        auto* members = container.dictionary();
        // insert_or_assign makes a repeated key keep its last value. Only the innermost container
        // ever grows, so the pointers held for the outer ones stay valid.
        auto [where, inserted] = members->insert_or_assign(std::move(m_key), std::move(value));
        m_key.clear();
        return &where->second;
    }

    bool open(Value container)
    {
        // The size of m_open is the current nesting: with a limit of 2, "[[[]]]" fails at its
        // third bracket, before the container is placed.
        if (m_open.size() >= m_maxDepth)
            return fail("nested deeper than " + std::to_string(m_maxDepth) + " levels");
        m_open.push_back(put(std::move(container)));
        return true;
    }

    bool fail(std::string reason)
    {
        // The first reason is kept; later calls cannot overwrite it.
        if (m_failure.empty())
            m_failure = std::move(reason);
        return false;
    }

    bool close()
    {
        if (m_open.empty())
            return fail("not JSON (unbalanced brackets)");
        m_open.pop_back();
        return true;
    }

    std::size_t m_maxDepth;
    Value m_root;
    std::vector<Value*> m_open;
    std::string m_key;
    std::string m_failure;
};

bool toJson(Value const& value, json& out)
{
    switch (value.type()) {
    case Value::Type::Null:
        out = nullptr;
        return true;
    case Value::Type::Bool:
        out = *value.asBool();
        return true;
    case Value::Type::Integer:
        out = *value.asInteger();
        return true;
    case Value::Type::Real: {
        double d = *value.asReal();
        // NaN and infinities have no JSON form, so the whole value cannot be written.
        if (!std::isfinite(d))
            return false;
        out = d;
        return true;
    }
    case Value::Type::Text:
        out = *value.text();
        return true;
    // These have no JSON form; one nested anywhere fails the whole value.
    case Value::Type::Data:
    case Value::Type::Date:
        return false;
    case Value::Type::Array: {
        out = json::array();
        for (auto const& item : *value.array()) {
            json element;
            if (!toJson(item, element))
                return false;
            out.push_back(std::move(element));
        }
        return true;
    }
    case Value::Type::Dictionary: {
        out = json::object();
        for (auto const& [key, item] : *value.dictionary()) {
            json element;
            if (!toJson(item, element))
                return false;
            out.emplace(key, std::move(element));
        }
        return true;
    }
    }
    return false;
}

} // namespace

Result<Value> parse(std::string_view text, int maxDepth)
{
    // A NUL byte is never valid JSON, and nlohmann's lexer would take it for the end of the input.
    if (auto at = text.find('\0'); at != std::string_view::npos)
        return Error { "a NUL byte at byte " + std::to_string(at) };
    if (!isValidUTF8(text))
        return Error { "not valid UTF-8" };
    try {
        ValueBuilder builder(maxDepth);
        // strict set to true requires the whole input to be one value with nothing after it;
        // comments are not accepted.
        if (!json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false))
            return Error { builder.failure().empty() ? std::string("not JSON") : builder.failure() };
        return builder.takeResult();
    } catch (std::exception const& exception) {
        return Error { std::string("not JSON (") + exception.what() + ")" };
    }
}

std::optional<std::string> serialize(Value const& value)
{
    try {
        json document;
        if (!toJson(value, document))
            return std::nullopt;
        // Indent -1 writes compactly, non-ASCII stays UTF-8, and the strict handler throws on a
        // text that is not valid UTF-8, which the catch below turns into nothing.
        return document.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace core::Json
