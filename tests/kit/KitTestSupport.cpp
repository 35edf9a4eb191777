/*
 * Implements the kit test helpers and the program-wide fixture. TempFolder makes a unique folder
 * with mkdtemp, and its destructor removes the folder with everything written into it. LogCapture
 * adds a log sink for its lifetime and keeps system lines off standard error meanwhile. A global
 * gtest environment writes the fixture main bundle once before the first test and points the main
 * bundle path at it; fixtureResources answers that path.
 */
#include "KitTestSupport.h"

#include "core/Bundle.h"
#include "core/PropertyList.h"

#include "support/TestPictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace kittest {

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer, which
    // std::string::data() gives since C++17.
    std::string pattern = (std::filesystem::temp_directory_path() / "kit-tests-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path TempFolder::write(std::filesystem::path const& relative, std::string_view contents) const
{
    auto full = m_path / relative;
    // Parent folders are made first, so a nested path such as "sv.lproj/InfoPlist.strings" is
    // written in one call.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(contents.data(), std::streamsize(contents.size()));
    return full;
}

// m_sink is declared after m_lines and m_levels, so both vectors exist before the sink that fills
// them is added.
LogCapture::LogCapture()
    : m_sink(core::Log::addSink([this](core::LogLevel level, std::string const& line) {
        m_lines.push_back(line);
        m_levels.push_back(level);
    }))
{
    core::Log::setSystemToStandardError(false);
}

// The body runs before the members are destroyed, so standard error is restored while the sink is
// still attached.
LogCapture::~LogCapture() { core::Log::setSystemToStandardError(true); }

std::string pngBytes(int width, int height)
{
    return testsupport::pngBytes(width, height);
}

namespace {

// Made before the first test and kept until the program ends: the main bundle is found once.
class FixtureEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // App pictures: "header_tile" (3 x 3) also exists in the kit bundle, where it is 5 x 5.
        m_folder.write("header_tile.png", pngBytes(3, 3));
        // The app copy and the kit copy have different sizes, so a lookup's result shows which
        // copy was found.
        m_folder.write("KeluBrimble.bundle/header_tile.png", pngBytes(5, 5));
        m_folder.write("KeluBrimble.bundle/arrow.png", pngBytes(7, 7));
        // An entry with no extension.
        m_folder.write("KeluBrimble.bundle/plain", pngBytes(9, 9));
        m_folder.write("KeluBrimble.bundle/notes.txt", "not a picture");
        m_folder.write("Info.plist", core::PropertyList::toXML(core::Value::makeDictionary({
            { "CFBundleIdentifier", "com.kelu.zorbel.tests" },
            { "CFBundleShortVersionString", "3.2" },
            { "CFBundleVersion", "301" },
            { "CFBundleDisplayName", "Tea Party" },
        })));
        m_folder.write("sv.lproj/InfoPlist.strings", "\"CFBundleDisplayName\" = \"Teekalas\";\n");
        // Set in SetUp, which runs before the first test; s_path keeps the folder for
        // fixtureResources.
        core::Bundle::setMainBundlePath(m_folder.path());
        s_path = m_folder.path();
    }

    static inline std::filesystem::path s_path;

private:
    TempFolder m_folder;
};

// gtest owns the environment and deletes it at program end, and m_folder's removal happens then;
// the returned pointer is not used.
[[maybe_unused]] auto* const s_environment = ::testing::AddGlobalTestEnvironment(new FixtureEnvironment);

} // namespace

// The path is empty until SetUp has run.
std::filesystem::path const& fixtureResources() { return FixtureEnvironment::s_path; }

} // namespace kittest
