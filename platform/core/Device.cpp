/*
 * Gathers the facts a fresh Device starts from and answers the calendar year of a date. reset()
 * sets fixed screen, scale, idiom, orientation and version values, and reads the languages and
 * time zone from the environment through the two static readers, which lean on the text helpers
 * above them. yearOf() clamps the date to the years 1 to 9999 and lets GLib convert it to the
 * zone.
 */
#include "core/Device.h"

#include "core/Context.h"
#include "core/FileReading.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace core {

namespace {

std::string_view environment(char const* name)
{
    // An unset variable and one set to the empty string both come back empty, so callers treat
    // them alike.
    char const* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// "sv_SE.UTF-8@euro" -> "sv-SE"; "C", "POSIX" (with any codeset) and empty -> "".
std::string languageTag(std::string_view locale)
{
    if (auto at = locale.find('@'); at != std::string_view::npos)
        locale = locale.substr(0, at);
    // The codeset goes after the modifier: "en_US.ISO-8859-1" becomes "en_US", and "C.UTF-8" is
    // left as "C", which the next test turns into no tag.
    if (auto dot = locale.find('.'); dot != std::string_view::npos)
        locale = locale.substr(0, dot);
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::string tag(locale);
    for (auto& c : tag) {
        if (c == '_')
            c = '-';
    }
    return tag;
}

std::string trimmed(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// The zone name of a path into the zone database ("/usr/share/zoneinfo/posix/Europe/Stockholm" ->
// "Europe/Stockholm"); empty when the path does not lead into one.
std::string zoneFromDatabasePath(std::string_view path)
{
    constexpr std::string_view marker = "zoneinfo/";
    auto at = path.rfind(marker);
    if (at == std::string_view::npos)
        return {};
    path.remove_prefix(at + marker.size());
    // Each variant prefix is dropped at most once, "posix/" before "right/"; a path ending in
    // "zoneinfo/" leaves an empty name.
    for (std::string_view variant : { "posix/", "right/" }) {
        if (path.starts_with(variant))
            path.remove_prefix(variant.size());
    }
    return std::string(path);
}

constexpr std::int64_t kFirstUnixSecondOfYear1 = -62135596800;      // 0001-01-01T00:00:00Z
constexpr std::int64_t kLastUnixSecondOfYear9999 = 253402300799;    // 9999-12-31T23:59:59Z

} // namespace

Device& Device::current()
{
    // The factory calls new because the constructor is private and so out of reach of
    // std::make_shared.
    return Context::current().service<Device>([] { return std::shared_ptr<Device>(new Device); });
}

Device::Device()
{
    reset();
}

void Device::setScreen(ScreenSize size, double scale, Idiom idiom)
{
    m_screen = size;
    m_scale = scale;
    m_idiom = idiom;
}

void Device::reset()
{
    m_screen = ScreenSize {};
    m_scale = 2;
    m_idiom = Idiom::Tablet;
    m_orientation = Orientation::Portrait;
    m_systemVersion = "17.0";
    m_languages = languagesFromEnvironment();
    m_timeZone = timeZoneFromEnvironment();
}

std::vector<std::string> Device::languagesFromEnvironment()
{
    // The locale of messages, as the C library picks it: the first of these that is set and not empty.
    std::string_view locale;
    for (char const* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        locale = environment(name);
        if (!locale.empty())
            break;
    }
    std::string localeTag = languageTag(locale);
    // As with gettext, the LANGUAGE list counts only when the locale is not explicitly C or POSIX.
    bool localeIsPlain = !locale.empty() && localeTag.empty();
    if (localeIsPlain)
        return {};

    std::vector<std::string> languages;
    auto add = [&](std::string tag) {
        // Empty tags and repeats are dropped and the first place is kept: "sv_SE:sv_SE.UTF-8::en"
        // gives {"sv-SE", "en"}.
        if (!tag.empty() && std::find(languages.begin(), languages.end(), tag) == languages.end())
            languages.push_back(std::move(tag));
    };
    std::string_view list = environment("LANGUAGE");
    while (!list.empty()) {
        auto colon = list.find(':');
        add(languageTag(list.substr(0, colon)));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (languages.empty())
        add(std::move(localeTag));
    return languages;
}

std::string Device::timeZoneFromEnvironment()
{
    return timeZoneFromEnvironment("/etc");
}

std::string Device::timeZoneFromEnvironment(std::filesystem::path const& systemConfiguration)
{
    if (char const* tz = std::getenv("TZ")) {
        std::string_view zone(tz);
        if (zone.starts_with(':'))
            zone.remove_prefix(1);
        if (zone.empty())
            return "UTC"; // the C library reads an empty TZ as UTC
        // An absolute path outside the zone database falls through to the system files; any other
        // text, such as "CET-1", is returned as written.
        if (zone.starts_with('/')) {
            if (auto name = zoneFromDatabasePath(zone); !name.empty())
                return name;
        } else {
            return std::string(zone);
        }
    }

    // A missing, oversized or unreadable file is skipped, and the symlink is tried next.
    if (auto file = readWholeFile(systemConfiguration / "timezone", 4096)) {
        std::string_view text = *file;
        if (auto zone = trimmed(text.substr(0, text.find('\n'))); !zone.empty())
            return zone;
    }

    std::error_code error;
    // The error_code overload keeps a missing file, or one that is not a link, from throwing.
    auto target = std::filesystem::read_symlink(systemConfiguration / "localtime", error);
    if (!error) {
        if (auto zone = zoneFromDatabasePath(target.string()); !zone.empty())
            return zone;
    }
    return "UTC";
}

int yearOf(Date date, std::string const& zone)
{
    std::string zoneName = zone.empty() ? Device::current().timeZone() : zone;

    // floor moves a fraction to the earlier second, so -0.5 becomes -1. The clamps come before the
    // cast because converting a double outside int64's range is undefined, and a NaN date takes
    // the reference date itself.
    double unixSeconds = std::floor(date.secondsSinceReference + kReferenceDateUnixSeconds);
    std::int64_t seconds = 0;
    if (std::isnan(unixSeconds))
        seconds = std::int64_t(kReferenceDateUnixSeconds);
    else if (unixSeconds <= double(kFirstUnixSecondOfYear1))
        return 1;
    else if (unixSeconds >= double(kLastUnixSecondOfYear9999))
        return 9999;
    else
        seconds = std::int64_t(unixSeconds);

    GDateTime* utc = g_date_time_new_from_unix_utc(seconds);
    if (!utc)
        return 1970;
    GTimeZone* timeZone = g_time_zone_new_identifier(zoneName.c_str());
    if (!timeZone)
        timeZone = g_time_zone_new_utc(); // an unknown zone name counts as UTC
    GDateTime* local = g_date_time_to_timezone(utc, timeZone);
    // If the conversion fails, the UTC year is used; every GLib object made here is released
    // before returning.
    int year = g_date_time_get_year(local ? local : utc);
    if (local)
        g_date_time_unref(local);
    g_time_zone_unref(timeZone);
    g_date_time_unref(utc);
    return year;
}

} // namespace core
