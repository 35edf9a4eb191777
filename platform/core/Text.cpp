/*
 * Thin wrappers that keep GLib behind the core::text functions: each converts its arguments to
 * GLib's C types, calls one GLib routine, and copies any GLib-allocated result into a std::string
 * before releasing it with g_free, so callers never own GLib memory.
 */
#include "core/Text.h"

#include <glib.h>

namespace core::text {

bool isAsciiAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isAbsoluteAddress(std::string const& text)
{
    return g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr);
}

std::string base64Encode(std::string_view bytes)
{
    gchar* encoded = g_base64_encode(reinterpret_cast<guchar const*>(bytes.data()), bytes.size());
    std::string text(encoded);
    g_free(encoded);
    return text;
}

std::optional<std::string> base64Decode(std::string const& text)
{
    // Base64 always comes in groups of four characters; the loop then rejects anything outside the
    // alphabet before GLib sees it.
    if (text.size() % 4 != 0)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // '=' passes only in the last two places, and in the second-to-last only when another '='
        // follows: "QQ==" and "QUI=" pass, while "Q=Q=" fails at index 1 (1 + 2 < 4).
        bool padding = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!(isAsciiAlphanumeric(c) || c == '+' || c == '/' || padding))
            return std::nullopt;
    }
    gsize size = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &size);
    std::string decoded(reinterpret_cast<char const*>(bytes), size);
    g_free(bytes);
    return decoded;
}

bool isValidUtf8(std::string_view text)
{
    return g_utf8_validate(text.data(), gssize(text.size()), nullptr);
}

std::optional<Utf8Character> firstUtf8Character(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // GLib answers (gunichar)-1 for an invalid sequence and (gunichar)-2 for one cut off by the
    // end of the text.
    gunichar c = g_utf8_get_char_validated(text.data(), gssize(text.size()));
    if (c == gunichar(-1) || c == gunichar(-2))
        return std::nullopt;
    // The length is the distance to the next lead byte; for "é" (two bytes) it is 2.
    return Utf8Character { char32_t(c), std::size_t(g_utf8_next_char(text.data()) - text.data()) };
}

int unicodeDigitValue(char32_t codePoint)
{
    return g_unichar_digit_value(gunichar(codePoint));
}

std::string timeZoneAbbreviation(std::string const& zoneName, std::int64_t unixSeconds)
{
    // GLib reads an absent or empty name as "the local zone"; the zone named is what counts here.
    GTimeZone* zone = zoneName.empty() ? nullptr : g_time_zone_new_identifier(zoneName.c_str());
    if (!zone)
        zone = g_time_zone_new_utc();
    // The instant is universal time; a negative interval means GLib found none, and the answer
    // falls back to "UTC".
    int interval = g_time_zone_find_interval(zone, G_TIME_TYPE_UNIVERSAL, gint64(unixSeconds));
    std::string abbreviation = interval >= 0 ? g_time_zone_get_abbreviation(zone, interval) : "UTC";
    g_time_zone_unref(zone);
    return abbreviation;
}

} // namespace core::text
