/*
 * Answers the kit's questions about the app, the locale, the screen and the machine by asking a
 * KDDeviceFacts held in a function-local static, which setFacts() replaces wholesale. The plain
 * operations return raw values, while the kd_ operations format them for the promotion service as
 * "true"/"false" text, pixel sizes and fixed labels. Locale answers parse the first preferred
 * language tag. The OS version and sensor checks read the files and folders named in the facts.
 * The installed-app list takes a JSON array, checks each entry's scheme with canOpenURL and
 * serializes the result.
 */
#include "KeluBrimble/KDDeviceInfo.h"

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDUtils.h"

#include "core/FileReading.h"
#include "core/NumberText.h"
#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <system_error>

namespace {

KDDeviceFacts& currentFacts()
{
    // Built from the real sources on first use; setFacts() assigns over it, so every later probe
    // uses the replacement.
    static KDDeviceFacts facts = KDDeviceFacts::system();
    return facts;
}

std::optional<std::string> nonEmptyText(core::Value const* value)
{
    // Non-text and empty text both count as absent, so callers never receive an empty string.
    if (!value || !value->text() || value->text()->empty())
        return std::nullopt;
    return *value->text();
}

std::optional<std::string> infoText(std::string_view key)
{
    // The whole info dictionary is fetched for each lookup; if it is not a dictionary, the lookup
    // finds nothing.
    core::Value info = KDDeviceInfo::facts().infoDictionary();
    return nonEmptyText(info.find(key));
}

// A member of an outside answer counts only when it is non-empty text.
core::Value const* presentMember(core::Value const& object, std::string_view key)
{
    core::Value const* member = object.find(key);
    return nonEmptyText(member) ? member : nullptr;
}

bool isAllOf(std::string_view text, int (*test)(int))
{
    // An empty string never passes. The cast to unsigned char keeps bytes above 127 valid for the
    // ctype tests.
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

struct LocaleCodes {
    std::optional<std::string> language;
    std::optional<std::string> country;
};

// "sv-SE" -> sv, SE; "zh-Hans-CN" -> zh, CN; "en" -> en, none. A script subtag (four letters) is
// skipped; the region is two letters or three digits.
LocaleCodes localeCodes(std::string_view tag)
{
    LocaleCodes codes;
    bool first = true;
    // Each pass splits off the text up to the next "-" or "_", so "en_US" reads as en and US, just
    // like "en-US".
    while (!tag.empty()) {
        auto dash = tag.find_first_of("-_");
        std::string_view part = tag.substr(0, dash);
        tag = dash == std::string_view::npos ? std::string_view() : tag.substr(dash + 1);
        if (first) {
            first = false;
            // If the first subtag is not two or three letters, the whole tag is rejected and
            // neither code is returned.
            if (part.size() < 2 || part.size() > 3 || !isAllOf(part, isalpha))
                return {};
            std::string language(part);
            std::transform(language.begin(), language.end(), language.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            codes.language = language;
            continue;
        }
        // Example: in "es-419" the part 419 is three digits, so the country becomes "419".
        // "zh-hans-cn" gives zh and CN.
        if ((part.size() == 2 && isAllOf(part, isalpha)) || (part.size() == 3 && isAllOf(part, isdigit))) {
            std::string country(part);
            std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return char(std::toupper(c)); });
            codes.country = country;
            break;
        }
        // A four-letter part is a script and is skipped; anything else ends the scan without a
        // country. So "en-US-x" still gives US, but "en-1234" gives none.
        if (part.size() != 4 || !isAllOf(part, isalpha))
            break; // variants and extensions come after the region; there is none
    }
    return codes;
}

LocaleCodes currentLocaleCodes()
{
    auto languages = KDDeviceInfo::facts().preferredLanguages();
    // With no preferred languages, both codes stay empty.
    if (languages.empty())
        return {};
    return localeCodes(languages.front());
}

// The value of `key` in an os-release file: KEY=value, the value optionally in double or single
// quotes, with shell backslash escapes inside double quotes.
std::optional<std::string> osReleaseValue(std::filesystem::path const& file, std::string_view key)
{
    auto text = core::readWholeFile(file, 1 << 20);
    if (!text)
        return std::nullopt;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        // A line counts only when it starts with exactly KEY followed by "=", so "XVERSION_ID="
        // does not match. The first matching line wins.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=')
            continue;
        std::string_view raw = std::string_view(line).substr(key.size() + 1);
        // Trailing whitespace, including a carriage return, is dropped before the quotes are
        // checked.
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back())))
            raw.remove_suffix(1);
        std::string value;
        // Single-quoted values are taken literally. Inside double quotes, each backslash is
        // dropped and the character after it is kept, so "\"22.04\"" gives 22.04.
        if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
            value = raw.substr(1, raw.size() - 2);
        } else if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            raw = raw.substr(1, raw.size() - 2);
            for (std::size_t i = 0; i < raw.size(); ++i) {
                // A backslash in the last position has nothing to escape and is kept.
                if (raw[i] == '\\' && i + 1 < raw.size())
                    ++i;
                value += raw[i];
            }
        } else {
            value = raw;
        }
        return value;
    }
    return std::nullopt;
}

std::string firstLine(std::filesystem::path const& file)
{
    auto text = core::readWholeFile(file, 1 << 20);
    if (!text)
        return {};
    // If the text has no newline, the whole text is returned; an unreadable file returns empty
    // text.
    return text->substr(0, text->find('\n'));
}

// Whether some entry of `folder` has a name starting with `prefix` followed by digits only.
bool hasNumberedEntry(std::filesystem::path const& folder, std::string_view prefix)
{
    std::error_code error;
    // An error while opening or advancing the folder ends the scan, and that counts as not found.
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        // "video0" and "video12" match; "video" and "video-cap" do not.
        if (name.size() > prefix.size() && name.starts_with(prefix) && isAllOf(std::string_view(name).substr(prefix.size()), isdigit))
            return true;
    }
    return false;
}

// Whether some industrial-I/O device of `folder` has the channel file `channel`.
bool hasIioChannel(std::filesystem::path const& folder, std::string_view channel)
{
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code existsError;
        // A failed existence check counts as absent.
        if (std::filesystem::exists(it->path() / channel, existsError))
            return true;
    }
    return false;
}

std::string flag(bool value) { return value ? "true" : "false"; }

std::string formatNumber(double value)
{
    return core::shortNumberText(value);
}

} // namespace

KDDeviceFacts const& KDDeviceInfo::facts() { return currentFacts(); }

void KDDeviceInfo::setFacts(KDDeviceFacts facts) { currentFacts() = std::move(facts); }

// --- The kit's operations ---

std::optional<std::string> KDDeviceInfo::bundleId() { return infoText("CFBundleIdentifier"); }

// A missing or empty version becomes "" here, rather than an empty optional.
std::string KDDeviceInfo::bundleVersion() { return infoText("CFBundleShortVersionString").value_or(""); }

std::string KDDeviceInfo::bundleVersionCode() { return infoText("CFBundleVersion").value_or(""); }

std::optional<std::string> KDDeviceInfo::appName()
{
    // A localized display name that is empty falls through to the info-plist value.
    if (auto localized = facts().localizedInfoString("CFBundleDisplayName"); localized && !localized->empty())
        return localized;
    return infoText("CFBundleDisplayName");
}

std::string KDDeviceInfo::language()
{
    auto languages = facts().preferredLanguages();
    // Returns "en" when there are no languages or the first tag is empty.
    if (languages.empty() || languages.front().empty())
        return "en";
    return languages.front();
}

std::optional<std::string> KDDeviceInfo::languageCode() { return currentLocaleCodes().language; }

std::optional<std::string> KDDeviceInfo::countryCode() { return currentLocaleCodes().country; }

std::string KDDeviceInfo::preferredLanguages()
{
    std::string joined;
    // The tags are joined with commas and no spaces, in preference order, as in "sv-SE,en"; the
    // result is empty when there are no languages.
    for (auto const& language : facts().preferredLanguages()) {
        if (!joined.empty())
            joined += ',';
        joined += language;
    }
    return joined;
}

std::string KDDeviceInfo::operatingSystem() { return "Linux"; }

std::string KDDeviceInfo::operatingSystemVersion()
{
    // Only the first regular file is read. If it lacks VERSION_ID, the answer is "" and the next
    // file is not tried.
    for (auto const& file : facts().osReleaseFiles) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        return osReleaseValue(file, "VERSION_ID").value_or("");
    }
    return "";
}

bool KDDeviceInfo::hasCamera() { return hasNumberedEntry(facts().deviceFolder, "video"); }

std::string KDDeviceInfo::timeZone()
{
    // now() counts seconds from core's reference date. Adding kReferenceDateUnixSeconds converts
    // that to Unix time, which is floored to whole seconds for the zone-abbreviation lookup.
    double unixSeconds = std::floor(facts().now().secondsSinceReference + core::kReferenceDateUnixSeconds);
    return core::text::timeZoneAbbreviation(facts().timeZoneName(), std::int64_t(unixSeconds));
}

std::string KDDeviceInfo::urlScheme()
{
    auto identifier = bundleId();
    return identifier ? *identifier + "://" : std::string();
}

std::optional<std::string> KDDeviceInfo::vendorId() { return facts().vendorId(); }

std::string KDDeviceInfo::getInstalledAppsWithUrlSchemesJSON(std::optional<std::string_view> answer)
{
    // Builds the same list as the kd_ variant, but with installed as "true"/"false" text.
    return appListJSON(answer, InstalledForm::Text);
}

KDSafeAreaInsets KDDeviceInfo::safeAreaInsets()
{
    KDSafeAreaInsets insets = facts().safeAreaInsets();
    KDDebug::log("Safe area insets: '{" + formatNumber(insets.top) + ", " + formatNumber(insets.left) + ", "
        + formatNumber(insets.bottom) + ", " + formatNumber(insets.right) + "}'");
    return insets;
}

KDSafeAreaRect KDDeviceInfo::safeAreaRect()
{
    KDSafeAreaInsets insets = facts().safeAreaInsets();
    core::ScreenSize view = facts().screenSize();
    double scale = float(facts().screenScale());
    // The origin is at the bottom-left, so y is the bottom inset. Example: a 390 by 844 point
    // screen at scale 3, with insets top 47 and bottom 34, gives x 0, y 102, width 1170 and height
    // 2289.
    KDSafeAreaRect rect {
        .x = insets.left * scale,
        .y = insets.bottom * scale,
        .width = (view.width - insets.left - insets.right) * scale,
        .height = (view.height - insets.top - insets.bottom) * scale,
    };
    KDDebug::log("Safe area rect: '{{" + formatNumber(rect.x) + ", " + formatNumber(rect.y) + "}, {"
        + formatNumber(rect.width) + ", " + formatNumber(rect.height) + "}}'");
    return rect;
}

// --- The promotion service's formatted operations ---

core::Value KDDeviceInfo::kd_platformFeatures()
{
    // Each value is "true"/"false" text, not a boolean.
    return core::Value::makeDictionary({
        { "accelerometer", kd_accelerometerAvailible() },
        { "gyroscope", kd_gyroAvailible() },
        { "location _service", kd_locationServicesEnabled() },
        { "vibration", kd_deviceCanVibrate() },
        { "has_camera", kd_deviceHasCamera() },
    });
}

// Counts any IIO device with an X-axis acceleration raw channel as an accelerometer; the gyroscope
// check below looks for the X angular-velocity channel instead.
std::string KDDeviceInfo::kd_accelerometerAvailible() { return flag(hasIioChannel(facts().iioDeviceFolder, "in_accel_x_raw")); }

std::string KDDeviceInfo::kd_gyroAvailible() { return flag(hasIioChannel(facts().iioDeviceFolder, "in_anglvel_x_raw")); }

std::string KDDeviceInfo::kd_locationServicesEnabled() { return flag(facts().locationServicesEnabled()); }

std::string KDDeviceInfo::kd_deviceCanVibrate()
{
    // True unless the first line of the model name contains "iPod". An unreadable file gives empty
    // text, and so true.
    return flag(firstLine(facts().productNameFile).find("iPod") == std::string::npos);
}

std::string KDDeviceInfo::kd_deviceHasCamera() { return flag(hasCamera()); }

std::string KDDeviceInfo::kd_screenOrientation()
{
    // Values 1 and 2 are the portrait ones, 3 and 4 the landscape ones.
    switch (facts().statusBarOrientation()) {
    case 1:
    case 2:
        return "Portrait";
    case 3:
    case 4:
        return "Landscape";
    default:
        return "Unknown";
    }
}

float KDDeviceInfo::kd_screenWidth()
{
    float scale = float(facts().screenScale());
    core::ScreenSize size = facts().screenSize();
    // Uses the shorter side times the scale, so the answer does not swap with rotation. Example:
    // 1280 by 800 points at scale 2 gives width 1600 and height 2560.
    return float(std::min(size.width, size.height) * double(scale));
}

float KDDeviceInfo::kd_screenHeight()
{
    float scale = float(facts().screenScale());
    core::ScreenSize size = facts().screenSize();
    return float(std::max(size.width, size.height) * double(scale));
}

std::string KDDeviceInfo::kd_locale()
{
    LocaleCodes codes = currentLocaleCodes();
    // Missing parts stay empty around the dash: "en" gives "en-", and no languages gives "-".
    return codes.language.value_or("") + "-" + codes.country.value_or("");
}

std::string KDDeviceInfo::kd_internetConnectionType() { return facts().connectionType(); }

std::string KDDeviceInfo::kd_KeluBrimbleLibraryVersionString()
{
    constexpr int kVersion = 201;
    // The digits become dotted parts (the first, the second, then the rest), so 201 gives "2.0.1".
    std::string digits = std::to_string(kVersion);
    return digits.substr(0, 1) + "." + digits.substr(1, 1) + "." + digits.substr(2);
}

std::string KDDeviceInfo::kd_getInstalledAppsWithUrlSchemesJSON(std::optional<std::string_view> answer)
{
    return appListJSON(answer, InstalledForm::JsonBoolean);
}

std::string KDDeviceInfo::appListJSON(std::optional<std::string_view> answer, InstalledForm form)
{
    // A parsed dictionary and any other non-array both return kInvalidAppList, each with its own
    // log line.
    auto parsed = KDUtils::kd_deserializeMessageJSON(answer);
    if (parsed && parsed->isDictionary()) {
        KDDebug::log("Received a dictionary, but expected a json array.");
        return std::string(kInvalidAppList);
    }
    if (!parsed || !parsed->isArray()) {
        KDDebug::log("Received string or invalid data");
        return std::string(kInvalidAppList);
    }

    core::Value list = core::Value::makeArray();
    for (core::Value const& element : *parsed->array()) {
        core::Value const* bundleId = presentMember(element, "bundle_id");
        // Skips elements that are not dictionaries or lack a non-empty text bundle_id.
        if (!element.isDictionary() || !bundleId)
            continue;
        // Members in this order, up to the first that the element lacks.
        core::Value app = core::Value::makeDictionary({ { "bundle_id", *bundleId } });
        if (core::Value const* name = presentMember(element, "name")) {
            app["name"] = *name;
            core::Value const* scheme = presentMember(element, "url_scheme");
            // installed is false when there is no scheme. With a scheme, canOpenURL is asked about
            // "<scheme>://".
            bool installed = scheme && facts().canOpenURL(*scheme->text() + "://");
            // Example: {"bundle_id":"a","name":"A"} gives bundle_id, name and installed false,
            // with no url_scheme. company_name is copied only after a url_scheme.
            app["installed"] = form == InstalledForm::Text ? core::Value(flag(installed)) : core::Value(installed);
            if (scheme) {
                app["url_scheme"] = *scheme;
                if (core::Value const* company = presentMember(element, "company_name"))
                    app["company_name"] = *company;
            }
        }
        list.append(std::move(app));
    }
    // If serialization fails, the text of an empty array is returned.
    return KDUtils::kd_serializeMessageJSON(list).value_or("[]");
}
