#pragma once
// core::text: what the layers above need of text and addresses without reaching GLib themselves:
// address grammar, Base64, UTF-8 walking and Unicode digits. Any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::text {

// A-Z, a-z, 0-9, whatever the locale.
bool isAsciiAlphanumeric(char c);

// Whether `text` parses as an absolute address (RFC 3986: a scheme, then anything the grammar allows).
bool isAbsoluteAddress(std::string const& text);

// Standard Base64 (RFC 4648) with padding.
std::string base64Encode(std::string_view bytes);
// The bytes of standard Base64 text; text that is not strictly that (wrong length, other characters,
// misplaced padding) gives nothing.
std::optional<std::string> base64Decode(std::string const& text);

bool isValidUtf8(std::string_view text);

// One character of UTF-8 text at its start: its code point and its length in bytes, or nothing when
// the bytes there are not a whole valid character.
struct Utf8Character {
    char32_t codePoint;
    std::size_t length;
};
std::optional<Utf8Character> firstUtf8Character(std::string_view text);

// The decimal value of a Unicode digit of any script (Arabic-Indic, Devanagari, full-width...), or -1.
int unicodeDigitValue(char32_t codePoint);

// The abbreviation ("CET", "EDT", "UTC"...) of the time zone named `zoneName` (an IANA name) at the
// instant `unixSeconds`; "UTC" for an empty or unknown name.
std::string timeZoneAbbreviation(std::string const& zoneName, std::int64_t unixSeconds);

} // namespace core::text
