#pragma once
// core::Device: the simulated device the app runs on: a portrait screen in points (a 768 x 1024 tablet
// unless set otherwise), its scale, the idiom, orientation, the system version it reports, the user's
// preferred languages (from LANGUAGE / LC_ALL / LC_MESSAGES / LANG; none under C or POSIX) and time
// zone (TZ, else the system's). The screen does not change while the app runs. Tests set each fact.

#include "core/Value.h"

#include <filesystem>
#include <string>
#include <vector>

namespace core {

enum class Idiom { Tablet, Phone };
enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct ScreenSize {
    double width = 768;
    double height = 1024;
    bool operator==(ScreenSize const&) const = default;
};

class Device {
public:
    // The device of the current core::Context (a fresh one starts from the environment).
    static Device& current();

    ScreenSize screenSize() const { return m_screen; }
    double scale() const { return m_scale; }
    Idiom idiom() const { return m_idiom; }
    Orientation orientation() const { return m_orientation; }
    std::string systemVersion() const { return m_systemVersion; }
    std::vector<std::string> preferredLanguages() const { return m_languages; }
    // IANA name ("Europe/Stockholm"), or "UTC" when unknown.
    std::string timeZone() const { return m_timeZone; }

    void setScreen(ScreenSize size, double scale, Idiom idiom);
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    void setPreferredLanguages(std::vector<std::string> languages) { m_languages = std::move(languages); }
    void setTimeZone(std::string zone) { m_timeZone = std::move(zone); }
    // Back to the facts of the environment (what a fresh process sees).
    void reset();

    // Preferred languages as the environment gives them: the LANGUAGE list ("sv_SE.UTF-8:en" ->
    // {"sv-SE", "en"}), else the locale of LC_ALL, LC_MESSAGES or LANG (the first that is set). Codesets
    // and @modifiers are dropped. A locale of C or POSIX gives none, whatever LANGUAGE says.
    static std::vector<std::string> languagesFromEnvironment();
    // TZ (":Europe/Stockholm", or a path into the zone database), else /etc/timezone, else the zone
    // that /etc/localtime links to, else "UTC". The overload reads the files of another folder.
    static std::string timeZoneFromEnvironment();
    static std::string timeZoneFromEnvironment(std::filesystem::path const& systemConfiguration);

private:
    Device();

    ScreenSize m_screen;
    double m_scale = 2;
    Idiom m_idiom = Idiom::Tablet;
    Orientation m_orientation = Orientation::Portrait;
    std::string m_systemVersion = "17.0";
    std::vector<std::string> m_languages;
    std::string m_timeZone = "UTC";
};

// The calendar year of `date` in the IANA time zone `zone` (the device's when empty; UTC for a name
// the zone database does not know). Dates outside the years 1 to 9999 count as those years.
int yearOf(Date date, std::string const& zone = {});

} // namespace core
