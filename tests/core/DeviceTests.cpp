/*
 * Tests how core::Device takes preferred languages from LANGUAGE and the locale variables, and a
 * time zone from TZ or from files in a given folder. It also tests how core::yearOf places a
 * moment in a zone's year, and how reset undoes settings on the shared Device::current.
 * ScopedEnvironment puts the process environment back after each case, and tests that change the
 * shared device reset it before finishing.
 */
#include "core/Device.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using core::Device;

namespace {

// Sets (or, for nullptr, unsets) environment variables and puts the old values back on destruction.
class ScopedEnvironment {
public:
    // Saves each old value before overwriting it, with nullopt for an unset variable, so the
    // destructor unsets it again instead of setting it empty.
    ScopedEnvironment(std::initializer_list<std::pair<char const*, char const*>> variables)
    {
        for (auto [name, value] : variables) {
            char const* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto const& [name, value] : m_saved)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }

private:
    static void set(char const* name, char const* value)
    {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

using Languages = std::vector<std::string>;

using TempFolder = testsupport::TempFolder;

// Date counts seconds from the reference date, so a Unix time equal to kReferenceDateUnixSeconds
// becomes Date { 0 }.
core::Date dateFromUnix(double unixSeconds) { return core::Date { unixSeconds - core::kReferenceDateUnixSeconds }; }

} // namespace

TEST(DeviceLanguages, ComeFromLanguageListElseTheFirstSetLocaleVariable)
{
    // The cases expect LANGUAGE, split at colons, to win unless it is empty or only colons, and
    // otherwise the first non-empty of LC_ALL, LC_MESSAGES and LANG. Encoding and modifier are
    // dropped, the underscore becomes a hyphen and repeats go, so "sv:sv:en_GB" gives sv and
    // en-GB; C and POSIX give nothing and also silence LANGUAGE.
    struct Case {
        char const* language;
        char const* all;
        char const* messages;
        char const* lang;
        Languages expected;
    } cases[] = {
        { "sv_SE.UTF-8:en", nullptr, nullptr, "de_DE.UTF-8", { "sv-SE", "en" } },
        { "sv:sv:en_GB", nullptr, nullptr, "sv_SE.UTF-8", { "sv", "en-GB" } },
        { "", nullptr, nullptr, "de_DE.UTF-8", { "de-DE" } },
        { "::", nullptr, nullptr, "fr_CA", { "fr-CA" } },
        { nullptr, "pt_BR.UTF-8", "de_DE.UTF-8", "sv_SE.UTF-8", { "pt-BR" } },
        { nullptr, "", "de_DE.UTF-8", "sv_SE.UTF-8", { "de-DE" } },
        { nullptr, nullptr, nullptr, "ca_ES.UTF-8@valencia", { "ca-ES" } },
        { nullptr, nullptr, nullptr, "sr_RS@latin", { "sr-RS" } },
        { nullptr, nullptr, nullptr, "nb", { "nb" } },
        { nullptr, nullptr, nullptr, "C", {} },
        { nullptr, nullptr, nullptr, "POSIX", {} },
        { nullptr, nullptr, nullptr, "C.UTF-8", {} },
        { nullptr, nullptr, nullptr, "", {} },
        { nullptr, nullptr, nullptr, nullptr, {} },
        // Under a plain C locale the LANGUAGE list does not count, as with gettext.
        { "sv:en", "C", nullptr, "sv_SE.UTF-8", {} },
        { "sv:en", nullptr, nullptr, "POSIX", {} },
        { "C:POSIX:en", nullptr, nullptr, "sv_SE.UTF-8", { "en" } },
        { "sv", nullptr, nullptr, nullptr, { "sv" } },
    };
    for (auto const& c : cases) {
        // nullptr unsets a variable, so every case controls all four, and the originals return at
        // the end of each pass.
        ScopedEnvironment environment { { "LANGUAGE", c.language }, { "LC_ALL", c.all }, { "LC_MESSAGES", c.messages }, { "LANG", c.lang } };
        EXPECT_EQ(Device::languagesFromEnvironment(), c.expected)
            << "LANGUAGE=" << (c.language ? c.language : "(unset)") << " LC_ALL=" << (c.all ? c.all : "(unset)")
            << " LC_MESSAGES=" << (c.messages ? c.messages : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

TEST(DeviceTimeZone, ComesFromTZInEachOfItsForms)
{
    TempFolder etc; // no files: only TZ can answer
    // A leading colon is dropped, and a path under /usr/share/zoneinfo, posix subfolder included,
    // is cut to the zone name; an empty TZ or any other path gives UTC.
    struct Case {
        char const* tz;
        char const* expected;
    } cases[] = {
        { "Europe/Stockholm", "Europe/Stockholm" },
        { ":America/New_York", "America/New_York" },
        { "/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo" },
        { ":/usr/share/zoneinfo/posix/Europe/Oslo", "Europe/Oslo" },
        { "", "UTC" },
        { "/somewhere/else", "UTC" },
    };
    for (auto const& c : cases) {
        ScopedEnvironment environment { { "TZ", c.tz } };
        EXPECT_EQ(Device::timeZoneFromEnvironment(etc.path()), c.expected) << "TZ=" << c.tz;
    }
}

// Sources are added in rising priority: nothing gives UTC, the localtime link's target names the
// zone, a timezone file trimmed of whitespace beats the link, and TZ beats both.
TEST(DeviceTimeZone, WithoutTZReadsEtcTimezoneThenTheLocaltimeLink)
{
    ScopedEnvironment environment { { "TZ", nullptr } };
    TempFolder etc;
    EXPECT_EQ(Device::timeZoneFromEnvironment(etc.path()), "UTC");

    std::filesystem::create_symlink("/usr/share/zoneinfo/Pacific/Auckland", etc.path() / "localtime");
    EXPECT_EQ(Device::timeZoneFromEnvironment(etc.path()), "Pacific/Auckland");

    std::ofstream(etc.path() / "timezone") << "  Europe/Stockholm \n";
    EXPECT_EQ(Device::timeZoneFromEnvironment(etc.path()), "Europe/Stockholm");

    ScopedEnvironment withTZ { { "TZ", "Asia/Tokyo" } };
    EXPECT_EQ(Device::timeZoneFromEnvironment(etc.path()), "Asia/Tokyo");
}

TEST(DeviceYear, NewYearComesAtDifferentMomentsInDifferentZones)
{
    // At 23:30 UTC Stockholm (UTC+1 in winter) is at 00:30 on 1 January, while New York (UTC−5) is
    // at 18:30 on 31 December.
    auto lateNewYearsEve = dateFromUnix(1798759800); // 2026-12-31T23:30:00Z
    EXPECT_EQ(core::yearOf(lateNewYearsEve, "Europe/Stockholm"), 2027);
    EXPECT_EQ(core::yearOf(lateNewYearsEve, "America/New_York"), 2026);
    EXPECT_EQ(core::yearOf(lateNewYearsEve, "UTC"), 2026);

    auto earlyNewYearsDay = dateFromUnix(1798765200); // 2027-01-01T01:00:00Z
    EXPECT_EQ(core::yearOf(earlyNewYearsDay, "Europe/Stockholm"), 2027);
    EXPECT_EQ(core::yearOf(earlyNewYearsDay, "America/New_York"), 2026);
    EXPECT_EQ(core::yearOf(earlyNewYearsDay, "UTC"), 2027);
}

TEST(DeviceYear, EmptyZoneMeansTheDevicesZoneAndUnknownZoneMeansUTC)
{
    auto lateNewYearsEve = dateFromUnix(1798759800); // 2026-12-31T23:30:00Z
    auto& device = Device::current();
    // Without a zone argument yearOf uses the device's zone, so changing that zone moves one
    // moment between years.
    device.setTimeZone("Europe/Stockholm");
    EXPECT_EQ(core::yearOf(lateNewYearsEve), 2027);
    device.setTimeZone("America/New_York");
    EXPECT_EQ(core::yearOf(lateNewYearsEve), 2026);
    device.reset();

    // An unknown zone falls back to UTC, where this moment is still in 2026.
    EXPECT_EQ(core::yearOf(lateNewYearsEve, "Not/AZone"), 2026);
}

TEST(DeviceYear, ReferenceDateAndDatesOutOfRange)
{
    // Date { 0 } is the first moment of 2001 in UTC and one second earlier is 2000; huge values
    // clamp to 9999 and 1, and NaN counts as the reference date.
    EXPECT_EQ(core::yearOf(core::Date { 0 }, "UTC"), 2001);
    EXPECT_EQ(core::yearOf(core::Date { -1 }, "UTC"), 2000);
    EXPECT_EQ(core::yearOf(core::Date { 1e300 }, "UTC"), 9999);
    EXPECT_EQ(core::yearOf(core::Date { -1e300 }, "UTC"), 1);
    EXPECT_EQ(core::yearOf(core::Date { std::numeric_limits<double>::quiet_NaN() }, "UTC"), 2001);
}

TEST(Device, StartsAsAPortraitTabletAndResetUndoesEverySetting)
{
    auto& device = Device::current();
    {
        ScopedEnvironment environment { { "LANGUAGE", nullptr }, { "LC_ALL", nullptr }, { "LC_MESSAGES", nullptr }, { "LANG", "sv_SE.UTF-8" }, { "TZ", "Europe/Stockholm" } };
        device.setScreen({ 375, 667 }, 3, core::Idiom::Phone);
        device.setOrientation(core::Orientation::LandscapeLeft);
        device.setSystemVersion("12.1");
        device.setPreferredLanguages({ "fi" });
        device.setTimeZone("Asia/Tokyo");
        EXPECT_EQ(device.screenSize(), (core::ScreenSize { 375, 667 }));
        EXPECT_EQ(device.idiom(), core::Idiom::Phone);

        // Reset restores the portrait 768 by 1024 tablet at scale 2 with version 17.0, and rereads
        // languages and zone from the environment as it is now, giving sv-SE and Europe/Stockholm
        // rather than fi and Asia/Tokyo.
        device.reset();
        EXPECT_EQ(device.screenSize(), (core::ScreenSize { 768, 1024 }));
        EXPECT_EQ(device.scale(), 2);
        EXPECT_EQ(device.idiom(), core::Idiom::Tablet);
        EXPECT_EQ(device.orientation(), core::Orientation::Portrait);
        EXPECT_EQ(device.systemVersion(), "17.0");
        EXPECT_EQ(device.preferredLanguages(), Languages { "sv-SE" });
        EXPECT_EQ(device.timeZone(), "Europe/Stockholm");
    }
    device.reset(); // leave the facts of this process's environment for the other tests
}
