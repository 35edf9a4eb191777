/*
 * Tests the device-info queries against a fully faked KDDeviceFacts. SetUp sets every member the
 * tests read to a lambda and points the file paths at a per-test temporary folder, so writing
 * os-release, dmi, dev or iio entries steers the answers. change copies the installed facts, edits
 * the copy and installs it again, so one edit keeps the rest of the fake. TearDown restores the
 * system facts. A second fixture runs on the system facts, driven through core::Device settings
 * and the test bundle.
 */
#include "KeluBrimble/KDDeviceInfo.h"

#include "KeluBrimble/KDDebug.h"
#include "KitTestSupport.h"

#include <gtest/gtest.h>

using core::Value;

namespace {

// 2024-01-15 12:00 UTC and 2024-07-15 12:00 UTC as reference dates.
constexpr core::Date kWinter { 1705320000.0 - core::kReferenceDateUnixSeconds };
// Subtracting core::kReferenceDateUnixSeconds converts Unix seconds to the Date scale. This date
// and kWinter fall on opposite sides of Stockholm's daylight-saving switch, which the time-zone
// test relies on.
constexpr core::Date kSummer { 1721044800.0 - core::kReferenceDateUnixSeconds };

class KDDeviceInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KDDeviceFacts facts;
        facts.infoDictionary = [] {
            return Value::makeDictionary({
                { "CFBundleIdentifier", "com.kelu.zorbel" },
                { "CFBundleShortVersionString", "1.4" },
                { "CFBundleVersion", "27" },
                { "CFBundleDisplayName", "Tea Party" },
            });
        };
        facts.localizedInfoString = [](std::string const&) { return std::optional<std::string>(); };
        facts.preferredLanguages = [] { return std::vector<std::string> { "sv-SE", "en" }; };
        facts.timeZoneName = [] { return std::string("Europe/Stockholm"); };
        facts.now = [] { return kWinter; };
        facts.screenSize = [] { return core::ScreenSize { 768, 1024 }; };
        facts.screenScale = [] { return 2.0; };
        facts.statusBarOrientation = [] { return 1; };
        facts.safeAreaInsets = [] { return KDSafeAreaInsets {}; };
        // Listed in lookup order: the etc copy wins when present, and the usr/lib copy answers
        // only when the etc copy is missing.
        facts.osReleaseFiles = { m_machine.path() / "etc/os-release", m_machine.path() / "usr/lib/os-release" };
        facts.productNameFile = m_machine.path() / "dmi/product_name";
        facts.deviceFolder = m_machine.path() / "dev";
        facts.iioDeviceFolder = m_machine.path() / "iio";
        facts.locationServicesEnabled = [] { return false; };
        facts.connectionType = [] { return std::string("WIFI"); };
        facts.canOpenURL = [](std::string const&) { return false; };
        facts.vendorId = [] { return std::optional<std::string>("6F1C2A7E-2B51-4C0D-9F0B-1D2E3F405162"); };
        KDDeviceInfo::setFacts(std::move(facts));
    }

    void TearDown() override
    {
        KDDeviceInfo::setFacts(KDDeviceFacts::system());
        KDDebug::setEnabled(false);
    }

    // Read-modify-write on the installed facts; changing one lambda keeps every other fake,
    // including the temporary-folder paths.
    template<class Change>
    void change(Change change)
    {
        KDDeviceFacts facts = KDDeviceInfo::facts();
        change(facts);
        KDDeviceInfo::setFacts(std::move(facts));
    }

    void setInfo(Value info)
    {
        // info is captured by value, because the parameter is gone once setInfo returns while the
        // lambda lives on in the facts.
        change([&](KDDeviceFacts& facts) { facts.infoDictionary = [info] { return info; }; });
    }

    void setLanguages(std::vector<std::string> languages)
    {
        change([&](KDDeviceFacts& facts) { facts.preferredLanguages = [languages] { return languages; }; });
    }

    // A fresh empty folder for each test, so no device, sensor or release file carries over
    // between tests.
    kittest::TempFolder m_machine;
};

} // namespace

TEST_F(KDDeviceInfoTest, ReadsTheBundleFactsFromTheInfoList)
{
    EXPECT_EQ(KDDeviceInfo::bundleId(), "com.kelu.zorbel");
    EXPECT_EQ(KDDeviceInfo::bundleVersion(), "1.4");
    EXPECT_EQ(KDDeviceInfo::bundleVersionCode(), "27");
    EXPECT_EQ(KDDeviceInfo::appName(), "Tea Party");
    // The URL scheme is the bundle identifier followed by "://".
    EXPECT_EQ(KDDeviceInfo::urlScheme(), "com.kelu.zorbel://");
}

TEST_F(KDDeviceInfoTest, MissingOrEmptyBundleFactsAnswerNoneOrEmptyText)
{
    // An empty dictionary, empty strings with a numeric CFBundleVersion, and a non-dictionary all
    // give nullopt for the optional answers and "" for the text ones; a number is not turned into
    // a version code.
    for (Value info : { Value::makeDictionary(), Value::makeDictionary({ { "CFBundleIdentifier", "" }, { "CFBundleShortVersionString", "" }, { "CFBundleVersion", 27 }, { "CFBundleDisplayName", "" } }), Value("not a dictionary") }) {
        setInfo(info);
        EXPECT_EQ(KDDeviceInfo::bundleId(), std::nullopt) << info.description();
        EXPECT_EQ(KDDeviceInfo::bundleVersion(), "") << info.description();
        EXPECT_EQ(KDDeviceInfo::bundleVersionCode(), "") << info.description();
        EXPECT_EQ(KDDeviceInfo::appName(), std::nullopt) << info.description();
        EXPECT_EQ(KDDeviceInfo::urlScheme(), "") << info.description();
    }
}

TEST_F(KDDeviceInfoTest, TheLocalizedDisplayNameWins)
{
    change([](KDDeviceFacts& facts) {
        // The localized string is consulted before the info dictionary, so it still answers once
        // the dictionary is emptied at 356.
        facts.localizedInfoString = [](std::string const& key) {
            return key == "CFBundleDisplayName" ? std::optional<std::string>("Teekalas") : std::nullopt;
        };
    });
    EXPECT_EQ(KDDeviceInfo::appName(), "Teekalas");

    setInfo(Value::makeDictionary());
    EXPECT_EQ(KDDeviceInfo::appName(), "Teekalas");
}

TEST_F(KDDeviceInfoTest, LanguagesAndLocaleCodesComeFromThePreferredLanguages)
{
    struct Case {
        std::vector<std::string> languages;
        std::string language;
        std::optional<std::string> languageCode;
        std::optional<std::string> countryCode;
        std::string locale;
        std::string preferred;
    };
    // language is the first preferred tag, or "en" when there is none. languageCode is the text
    // before the first dash. countryCode is the region subtag only: "CN" from "zh-Hans-CN" and
    // "419" from "es-419", but nothing from the script in "sr-Latn". kd_locale joins the two with
    // "-" and leaves missing parts empty, giving "en-" and "-". preferredLanguages joins all tags
    // with commas.
    Case const cases[] = {
        { { "sv-SE", "en" }, "sv-SE", "sv", "SE", "sv-SE", "sv-SE,en" },
        { { "en" }, "en", "en", std::nullopt, "en-", "en" },
        { { "zh-Hans-CN" }, "zh-Hans-CN", "zh", "CN", "zh-CN", "zh-Hans-CN" },
        { { "sr-Latn" }, "sr-Latn", "sr", std::nullopt, "sr-", "sr-Latn" },
        { { "es-419" }, "es-419", "es", "419", "es-419", "es-419" },
        // No language in the environment (C, POSIX, unset): the web page still gets one.
        { {}, "en", std::nullopt, std::nullopt, "-", "" },
    };
    for (auto const& c : cases) {
        setLanguages(c.languages);
        // Labels any failure with the joined language list of the case.
        SCOPED_TRACE(c.preferred);
        EXPECT_EQ(KDDeviceInfo::language(), c.language);
        EXPECT_EQ(KDDeviceInfo::languageCode(), c.languageCode);
        EXPECT_EQ(KDDeviceInfo::countryCode(), c.countryCode);
        EXPECT_EQ(KDDeviceInfo::kd_locale(), c.locale);
        EXPECT_EQ(KDDeviceInfo::preferredLanguages(), c.preferred);
    }
}

TEST_F(KDDeviceInfoTest, TheSystemIsLinuxWithTheDistributionsVersion)
{
    EXPECT_EQ(KDDeviceInfo::operatingSystem(), "Linux");
    // With neither os-release file present the version is empty text.
    EXPECT_EQ(KDDeviceInfo::operatingSystemVersion(), "");

    // The vendor's copy answers while the administrator's is missing.
    m_machine.write("usr/lib/os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n");
    EXPECT_EQ(KDDeviceInfo::operatingSystemVersion(), "12");

    struct Case {
        char const* file;
        char const* version;
    };
    // Only the VERSION_ID key is read, with double or single quotes stripped. VERSION, PRETTY_NAME
    // and a longer key such as VERSION_ID_LIKE yield "".
    Case const cases[] = {
        { "ID=alpine\nVERSION_ID=3.19.1\n", "3.19.1" },
        { "VERSION_ID='24.04'\n", "24.04" },
        { "VERSION=\"12 (bookworm)\"\nVERSION_ID=\"12\"\nVERSION_CODENAME=bookworm\n", "12" },
        { "PRETTY_NAME=\"Debian GNU/Linux trixie/sid\"\n", "" },
        { "VERSION_ID_LIKE=7\n", "" },
    };
    for (auto const& c : cases) {
        // Once the etc copy exists it wins even when it has no VERSION_ID, hiding the "12" in the
        // usr/lib copy.
        m_machine.write("etc/os-release", c.file);
        EXPECT_EQ(KDDeviceInfo::operatingSystemVersion(), c.version) << c.file;
    }
}

TEST_F(KDDeviceInfoTest, ACameraIsAVideoCaptureNode)
{
    // The kd_ variant answers the same fact as the text "true" or "false".
    EXPECT_FALSE(KDDeviceInfo::hasCamera());
    EXPECT_EQ(KDDeviceInfo::kd_deviceHasCamera(), "false");
    // Neither an entry that merely starts with "video" nor another device node counts; video0 at
    // 423 does.
    m_machine.write("dev/videodev.conf", "");
    m_machine.write("dev/null", "");
    EXPECT_FALSE(KDDeviceInfo::hasCamera());
    m_machine.write("dev/video0", "");
    EXPECT_TRUE(KDDeviceInfo::hasCamera());
    EXPECT_EQ(KDDeviceInfo::kd_deviceHasCamera(), "true");
}

TEST_F(KDDeviceInfoTest, MotionSensorsAreIndustrialIODeviceChannels)
{
    // A channel file named in_accel_… under any iio:device folder marks an accelerometer, and one
    // named in_anglvel_… marks a gyroscope; each flag is independent of the other.
    EXPECT_EQ(KDDeviceInfo::kd_accelerometerAvailible(), "false");
    EXPECT_EQ(KDDeviceInfo::kd_gyroAvailible(), "false");
    m_machine.write("iio/iio:device0/in_accel_x_raw", "12\n");
    EXPECT_EQ(KDDeviceInfo::kd_accelerometerAvailible(), "true");
    EXPECT_EQ(KDDeviceInfo::kd_gyroAvailible(), "false");
    m_machine.write("iio/iio:device1/in_anglvel_x_raw", "0\n");
    EXPECT_EQ(KDDeviceInfo::kd_gyroAvailible(), "true");
}

TEST_F(KDDeviceInfoTest, OnlyAModelNamedLikeAMusicPlayerCannotVibrate)
{
    // Only the product name "iPod touch" turns vibration off; the trailing newline from the file
    // does not matter, and other models, including iPad, vibrate.
    EXPECT_EQ(KDDeviceInfo::kd_deviceCanVibrate(), "true"); // no model text at all
    for (auto [model, vibrates] : { std::pair { "iPod touch\n", "false" }, { "ThinkPad X1 Carbon\n", "true" }, { "iPad\n", "true" } }) {
        m_machine.write("dmi/product_name", model);
        EXPECT_EQ(KDDeviceInfo::kd_deviceCanVibrate(), vibrates) << model;
    }
}

TEST_F(KDDeviceInfoTest, ServiceFactsPassThroughAsTexts)
{
    // These three facts are handed through unchanged, booleans as "true"/"false" text and the
    // vendor id as optional text.
    EXPECT_EQ(KDDeviceInfo::kd_locationServicesEnabled(), "false");
    EXPECT_EQ(KDDeviceInfo::kd_internetConnectionType(), "WIFI");
    EXPECT_EQ(KDDeviceInfo::vendorId(), "6F1C2A7E-2B51-4C0D-9F0B-1D2E3F405162");
    change([](KDDeviceFacts& facts) {
        facts.locationServicesEnabled = [] { return true; };
        facts.connectionType = [] { return std::string("unknown"); };
        facts.vendorId = [] { return std::optional<std::string>(); };
    });
    EXPECT_EQ(KDDeviceInfo::kd_locationServicesEnabled(), "true");
    EXPECT_EQ(KDDeviceInfo::kd_internetConnectionType(), "unknown");
    EXPECT_EQ(KDDeviceInfo::vendorId(), std::nullopt);
}

TEST_F(KDDeviceInfoTest, TheTimeZoneIsTheAbbreviationInForceNow)
{
    // The abbreviation depends on the facts' clock: the winter date gives CET, and the summer date
    // at 466 gives CEST. "UTC", an unknown zone name and an empty name all answer "UTC".
    EXPECT_EQ(KDDeviceInfo::timeZone(), "CET");
    change([](KDDeviceFacts& facts) { facts.now = [] { return kSummer; }; });
    EXPECT_EQ(KDDeviceInfo::timeZone(), "CEST");
    for (char const* zone : { "UTC", "Not/AZone", "" }) {
        change([zone](KDDeviceFacts& facts) { facts.timeZoneName = [zone] { return std::string(zone); }; });
        EXPECT_EQ(KDDeviceInfo::timeZone(), "UTC") << zone;
    }
}

TEST_F(KDDeviceInfoTest, ScreenSidesInPixelsDoNotDependOnHowTheDeviceIsHeld)
{
    struct Case {
        core::ScreenSize points;
        double scale;
        float width;
        float height;
    };
    // Width is the shorter side times the scale and height the longer side, so 667 x 375 at scale
    // 2 still gives 750 x 1334, and the same values appear as floats.
    Case const cases[] = {
        { { 375, 667 }, 2, 750, 1334 },
        { { 667, 375 }, 2, 750, 1334 },
        { { 768, 1024 }, 2, 1536, 2048 },
        { { 414, 896 }, 3, 1242, 2688 },
        { { 768, 1024 }, 1, 768, 1024 },
    };
    for (auto const& c : cases) {
        change([&](KDDeviceFacts& facts) {
            facts.screenSize = [c] { return c.points; };
            facts.screenScale = [c] { return c.scale; };
        });
        EXPECT_EQ(KDDeviceInfo::kd_screenWidth(), c.width) << c.points.width << "x" << c.points.height;
        EXPECT_EQ(KDDeviceInfo::kd_screenHeight(), c.height) << c.points.width << "x" << c.points.height;
    }
}

TEST_F(KDDeviceInfoTest, OrientationNamesFollowTheStatusBar)
{
    // Statuses 1 and 2 are Portrait, 3 and 4 Landscape, and 0 or any value past 4 Unknown.
    std::pair<int, char const*> const cases[] = { { 0, "Unknown" }, { 1, "Portrait" }, { 2, "Portrait" }, { 3, "Landscape" }, { 4, "Landscape" }, { 5, "Unknown" } };
    for (auto [orientation, name] : cases) {
        change([orientation](KDDeviceFacts& facts) { facts.statusBarOrientation = [orientation] { return orientation; }; });
        EXPECT_EQ(KDDeviceInfo::kd_screenOrientation(), name) << orientation;
    }
}

TEST_F(KDDeviceInfoTest, TheKitVersionIsTwoZeroOne)
{
    EXPECT_EQ(KDDeviceInfo::kd_KeluBrimbleLibraryVersionString(), "2.0.1");
}

TEST_F(KDDeviceInfoTest, PlatformFeaturesAreFiveFlagTexts)
{
    // Sets up each source of the feature flags so every key except gyroscope reads "true", apart
    // from vibration, which the iPod model turns to "false".
    m_machine.write("iio/iio:device0/in_accel_x_raw", "1\n");
    m_machine.write("dev/video2", "");
    change([](KDDeviceFacts& facts) { facts.locationServicesEnabled = [] { return true; }; });
    m_machine.write("dmi/product_name", "iPod touch\n");

    EXPECT_EQ(KDDeviceInfo::kd_platformFeatures(), Value::makeDictionary({
        { "accelerometer", "true" },
        { "gyroscope", "false" },
        { "location _service", "true" },
        { "vibration", "false" },
        { "has_camera", "true" },
    }));
}

TEST_F(KDDeviceInfoTest, TheSafeAreaIsTheRootViewLessItsInsets)
{
    kittest::LogCapture capture;
    KDDebug::setEnabled(true);
    EXPECT_EQ(KDDeviceInfo::safeAreaInsets(), KDSafeAreaInsets {});
    // The zero-inset rect is the whole screen in pixels: 768 x 1024 points at scale 2 gives 1536 x
    // 2048.
    EXPECT_EQ(KDDeviceInfo::safeAreaRect(), (KDSafeAreaRect { 0, 0, 1536, 2048 }));

    // At scale 2, {20, 5, 10, 15} gives x = 5 × 2 = 10, y = 10 × 2 = 20, width = 1536 − (5 + 15) ×
    // 2 = 1496 and height = 2048 − (20 + 10) × 2 = 1988.
    change([](KDDeviceFacts& facts) { facts.safeAreaInsets = [] { return KDSafeAreaInsets { 20, 5, 10, 15 }; }; });
    EXPECT_EQ(KDDeviceInfo::safeAreaRect(), (KDSafeAreaRect { 10, 20, 1496, 1988 }));

    // Each safeAreaInsets and each safeAreaRect call writes its own debug line, so three calls
    // give three lines.
    EXPECT_EQ(capture.lines(), (std::vector<std::string> {
        "KeluBrimble.Native -> Safe area insets: '{0, 0, 0, 0}'",
        "KeluBrimble.Native -> Safe area rect: '{{0, 0}, {1536, 2048}}'",
        "KeluBrimble.Native -> Safe area rect: '{{10, 20}, {1496, 1988}}'",
    }));
}

namespace {

// The machine's own facts.
class KDDeviceInfoSystemFactsTest : public ::testing::Test {
protected:
    void SetUp() override { KDDeviceInfo::setFacts(KDDeviceFacts::system()); }
};

} // namespace

TEST_F(KDDeviceInfoSystemFactsTest, BundleFactsComeFromTheMainBundle)
{
    // The bundle facts come from the test program's own bundle; for German the name stays
    // unlocalized, while Swedish at 565 picks the bundle's localized display name.
    core::Device::current().setPreferredLanguages({ "de-AT" });
    EXPECT_EQ(KDDeviceInfo::bundleId(), "com.kelu.zorbel.tests");
    EXPECT_EQ(KDDeviceInfo::urlScheme(), "com.kelu.zorbel.tests://");
    EXPECT_EQ(KDDeviceInfo::bundleVersion(), "3.2");
    EXPECT_EQ(KDDeviceInfo::bundleVersionCode(), "301");
    EXPECT_EQ(KDDeviceInfo::appName(), "Tea Party");

    core::Device::current().setPreferredLanguages({ "sv-SE" });
    EXPECT_EQ(KDDeviceInfo::appName(), "Teekalas");
}

TEST_F(KDDeviceInfoSystemFactsTest, ScreenLocaleAndZoneComeFromTheDevice)
{
    auto& device = core::Device::current();
    // A landscape-held phone still reports the portrait pixel sides 750 x 1334, since the sides
    // ignore orientation.
    device.setScreen({ 375, 667 }, 2, core::Idiom::Phone);
    device.setOrientation(core::Orientation::LandscapeLeft);
    device.setPreferredLanguages({ "pt-BR", "en" });
    device.setTimeZone("UTC");

    EXPECT_EQ(KDDeviceInfo::kd_screenWidth(), 750.0f);
    EXPECT_EQ(KDDeviceInfo::kd_screenHeight(), 1334.0f);
    EXPECT_EQ(KDDeviceInfo::kd_screenOrientation(), "Landscape");
    EXPECT_EQ(KDDeviceInfo::kd_locale(), "pt-BR");
    EXPECT_EQ(KDDeviceInfo::language(), "pt-BR");
    EXPECT_EQ(KDDeviceInfo::timeZone(), "UTC");
    EXPECT_EQ(KDDeviceInfo::safeAreaInsets(), KDSafeAreaInsets {});
    EXPECT_EQ(KDDeviceInfo::safeAreaRect(), (KDSafeAreaRect { 0, 0, 750, 1334 }));
}
