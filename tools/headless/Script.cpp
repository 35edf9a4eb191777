/*
 * Turns script text into a list of ScriptCommands, checking every line and stopping at the first
 * error, which is reported with its line number. Each line is split into words on spaces and tabs,
 * while commands that take free text (type, expect-trace and the defaults value) cut it from the
 * raw line with rest(). A small Parser holds the caller's error slot and the current line number,
 * so that any check can record its message and yield false in one expression. Settings may come
 * first; once any other command has been accepted, the script counts as launched and 'defaults' is
 * refused from then on.
 */
#include "headless/Script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace headless {

namespace {

// Splits on runs of spaces and tabs only, so empty words never appear: " a \t b " gives {"a",
// "b"}, and other whitespace stays inside a word.
std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// The text after the first word, without the spaces that separate it.
std::string rest(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // Skips leading blanks, then the first word; for "key  two words" this stops at index 3.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
        ++i;
    if (i < line.size())
        ++i; // one separating space; further ones belong to the text
    return std::string(line.substr(i));
}

// The whole word must be consumed and the result finite, so "1x", "inf" and "nan" are refused, and
// so is "1e999", which from_chars reports as out of range; a leading '+' or space is not accepted
// either.
std::optional<double> number(std::string const& word)
{
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Unsigned from_chars takes no sign, so "-1" is refused, and so is any value above `max`: finger
// ids stop at 1'000'000 and random values at 0xffffffff.
std::optional<std::uint64_t> integer(std::string const& word, std::uint64_t max = std::numeric_limits<std::uint64_t>::max())
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value > max)
        return std::nullopt;
    return value;
}

// fail() keeps only the first message and always yields false, so that checks chain as `condition
// || p.fail(...)` and later failures on the same run cannot overwrite the first.
struct Parser {
    std::optional<Script::Error>& error;
    int line = 0;

    bool fail(std::string message)
    {
        if (!error)
            error = Script::Error { line, std::move(message) };
        return false;
    }
    // Needs exactly `count` words after the first `first` ones; the message counts every word
    // after the verb, so "tap 10" gives "'tap' takes 2 values".
    bool numbers(std::vector<std::string> const& w, std::size_t count, ScriptCommand& command, std::size_t first = 1)
    {
        if (w.size() != first + count)
            return fail("'" + w[0] + "' takes " + std::to_string(first + count - 1) + " values");
        for (std::size_t i = first; i < w.size(); ++i) {
            auto n = number(w[i]);
            if (!n)
                return fail("'" + w[i] + "' is not a number");
            command.numbers.push_back(*n);
        }
        return true;
    }
    bool fingerId(std::string const& word, ScriptCommand& command)
    {
        // The finger id goes into `integers` ahead of any coordinates, which go into `numbers`.
        auto id = integer(word, 1'000'000);
        if (!id)
            return fail("'" + word + "' is not a finger id (a whole number from 0)");
        command.integers.push_back(*id);
        return true;
    }
};

} // namespace

bool Script::isSetting(ScriptCommand::Kind kind)
{
    using K = ScriptCommand::Kind;
    return kind == K::Screen || kind == K::Random || kind == K::Seed || kind == K::Defaults;
}

// The error slot is cleared first; on any failure the answer is an empty Script with the error
// set, so a caller never gets a partial command list.
Script Script::parse(std::string_view text, std::optional<Error>& error)
{
    using K = ScriptCommand::Kind;
    Script script;
    error.reset();
    Parser p { error };
    bool launched = false;
    std::istringstream in { std::string(text) };
    std::string raw;
    while (std::getline(in, raw)) {
        ++p.line;
        // Drops a trailing carriage return, so that files with CRLF line ends parse the same.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        auto w = words(raw);
        // A comment needs '#' at the start of the first word; a '#' later in the line is just part
        // of a word. words() never yields an empty word, so w[0][0] exists.
        if (w.empty() || w[0][0] == '#')
            continue;
        ScriptCommand c;
        c.line = p.line;
        std::string const& verb = w[0];
        bool ok = true;
        if (verb == "screen") {
            c.kind = K::Screen;
            // Any earlier command, even a 'random' or 'seed' setting, makes 'screen' fail.
            if (!script.commands.empty())
                return p.fail("'screen' must come before anything else"), Script {};
            if (w.size() < 3)
                return p.fail("'screen' takes a width and a height"), Script {};
            auto width = number(w[1]), height = number(w[2]);
            if (!width || !height || *width <= 0 || *height <= 0)
                return p.fail("the screen's width and height must be positive numbers"), Script {};
            c.numbers = { *width, *height };
            // Options may come in any order and may repeat, with the last one winning; a trailing
            // "scale" with no value after it falls through to the unknown-option message.
            for (std::size_t i = 3; i < w.size() && ok; ++i) {
                if (w[i] == "scale" && i + 1 < w.size()) {
                    auto s = number(w[++i]);
                    if (!s || *s <= 0)
                        ok = p.fail("the scale must be a positive number");
                    else
                        c.scale = *s;
                } else if (w[i] == "phone" || w[i] == "tablet") {
                    // Without "phone" or "tablet", `phone` stays false and the runner picks the
                    // tablet idiom.
                    c.phone = w[i] == "phone";
                } else {
                    ok = p.fail("unknown screen option '" + w[i] + "'");
                }
            }
        } else if (verb == "random") {
            c.kind = K::Random;
            if (w.size() < 2)
                ok = p.fail("'random' takes at least one value");
            for (std::size_t i = 1; i < w.size() && ok; ++i) {
                auto v = integer(w[i], 0xffffffffu);
                if (!v)
                    ok = p.fail("'" + w[i] + "' is not a 32-bit random value");
                else
                    c.integers.push_back(*v);
            }
        } else if (verb == "seed") {
            c.kind = K::Seed;
            // A seed may use the full 64-bit range, unlike random values.
            auto v = w.size() == 2 ? integer(w[1]) : std::nullopt;
            if (!v)
                ok = p.fail("'seed' takes one whole number");
            else
                c.integers.push_back(*v);
        } else if (verb == "defaults") {
            c.kind = K::Defaults;
            if (launched)
                ok = p.fail("'defaults' must come before the app launches (before time, input or output commands)");
            else if (w.size() < 3)
                ok = p.fail("'defaults' takes a key and a value");
            else {
                c.text = w[1];
                // The value is the raw text after the key: for "defaults key  two words",
                // rest(raw) gives "key  two words" and rest() of that gives " two words", keeping
                // every space after the first.
                std::string afterKey = rest(rest(raw));
                c.value = afterKey;
            }
        } else if (verb == "advance") {
            c.kind = K::Advance;
            // When p.numbers fails, the || is never reached, so numbers[0] is only read once a
            // value has been pushed; a negative time fails with its own message.
            ok = p.numbers(w, 1, c) && (c.numbers[0] >= 0 || p.fail("time cannot go back"));
        } else if (verb == "frames") {
            c.kind = K::Frames;
            // Zero frames is accepted; anything above 1'000'000 is refused.
            auto n = w.size() == 2 ? integer(w[1], 1'000'000) : std::nullopt;
            if (!n)
                ok = p.fail("'frames' takes one whole number");
            else
                c.integers.push_back(*n);
        } else if (verb == "down" || verb == "move" || verb == "up") {
            c.kind = verb == "down" ? K::Down : verb == "move" ? K::Move : K::Up;
            if (w.size() != 4)
                ok = p.fail("'" + verb + "' takes a finger id, x and y");
            else
                ok = p.fingerId(w[1], c) && p.numbers(w, 2, c, 2);
        } else if (verb == "cancel") {
            c.kind = K::Cancel;
            if (w.size() != 2)
                ok = p.fail("'cancel' takes a finger id");
            else
                ok = p.fingerId(w[1], c);
        } else if (verb == "tap") {
            c.kind = K::Tap;
            ok = p.numbers(w, 2, c);
        } else if (verb == "drag") {
            c.kind = K::Drag;
            // The fifth number is the drag's duration in seconds.
            ok = p.numbers(w, 5, c) && (c.numbers[4] >= 0 || p.fail("a drag cannot take negative time"));
        } else if (verb == "tilt") {
            c.kind = K::Tilt;
            ok = p.numbers(w, 2, c);
        } else if (verb == "lifecycle") {
            if (w.size() == 2 && (w[1] == "background" || w[1] == "foreground"))
                c.kind = w[1] == "background" ? K::Background : K::Foreground;
            else
                ok = p.fail("'lifecycle' takes 'background' or 'foreground'");
        } else if (verb == "type") {
            c.kind = K::Type;
            // Everything after the verb and one separating space, so extra leading spaces are
            // typed too.
            c.text = rest(raw);
            if (c.text.empty())
                ok = p.fail("'type' takes the text to type");
        } else if (verb == "dump") {
            c.kind = K::Dump;
            if (w.size() > 2)
                ok = p.fail("'dump' takes at most a file name");
            else if (w.size() == 2)
                c.text = w[1];
        } else if (verb == "snapshot") {
            c.kind = K::Snapshot;
            if (w.size() != 2)
                ok = p.fail("'snapshot' takes a file name");
            else
                c.text = w[1];
        } else if (verb == "expect-trace") {
            c.kind = K::ExpectTrace;
            c.text = rest(raw);
            if (c.text.empty())
                ok = p.fail("'expect-trace' takes the text to look for");
        } else {
            ok = p.fail("unknown command '" + verb + "'");
        }
        if (!ok)
            return {};
        // Set before the push, so a 'defaults' line anywhere after, say, an 'advance' is refused.
        if (!isSetting(c.kind))
            launched = true;
        script.commands.push_back(std::move(c));
    }
    return script;
}

} // namespace headless
