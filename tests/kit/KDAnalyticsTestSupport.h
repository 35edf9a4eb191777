/*
 * Provides the AnalyticsTest fixture and a temporary Folder helper. The members are built in the
 * order they are declared: the clock comes before the driver that uses it, and m_data comes before
 * the usage client, cloud and defaults that live in it. The event observer and log sink are
 * registered once the vectors they fill exist. The constructor hands KDMixpanel pointers to these
 * members, and the destructor detaches every shared hook before the members are destroyed.
 */
#pragma once
// A fixture for the kit's analytics: a private run loop on a manual clock, the usage-analytics client
// and the cloud platform over a temporary data folder, a defaults store, a resources folder for the
// property lists, a recorder of every analytics event and of every log line. KDMixpanel works with
// these; the shared KDFirebase is made over them on request. Everything shared is put back afterwards.

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDFirebase.h"
#include "KeluBrimble/KDMixpanel.h"
#include "KeluBrimble/KDSearchAdsClient.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/ManualRunLoopDriver.h"
#include "core/PropertyList.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"
#include "services/AnalyticsEvent.h"
#include "services/Cloud.h"
#include "services/UsageAnalytics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace analyticstest {

class Folder {
public:
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the created path. A
    // failure throws instead of leaving the folder unset.
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kit-analytics-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // Copying is deleted because each copy would remove the same folder.
    Folder(Folder const&) = delete;
    Folder& operator=(Folder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    void write(std::string const& name, std::string_view contents) const
    {
        std::ofstream out(m_path / name, std::ios::binary);
        out.write(contents.data(), std::streamsize(contents.size()));
    }
    void writePlist(std::string const& name, core::Value const& value) const { write(name, core::PropertyList::toXML(value)); }

private:
    std::filesystem::path m_path;
};

class AnalyticsTest : public ::testing::Test {
protected:
    // Members are fully built before this body runs, so the resources folder already exists when
    // Info.plist is written. Log echo to standard error is switched off here and switched back on
    // in the destructor.
    AnalyticsTest()
    {
        core::Log::setSystemToStandardError(false);
        m_resources.writePlist("Info.plist", core::Value::makeDictionary({
            { "CFBundleIdentifier", "com.kelu.zorbel.tests" },
            { "CFBundleName", "Zorbel" },
        }));
        // KDMixpanel receives the addresses of the fixture's own members, so it has to be detached
        // before they go away.
        KDMixpanel::setServices({ &m_usage, &m_loop, &m_defaults, bundle() });
    }
    // This body runs before any member is destroyed, so every shared hook is cleared while the
    // objects it refers to still exist.
    ~AnalyticsTest() override
    {
        KDMixpanel::setServices({});
        KDFirebase::setSharedInstance(nullptr);
        KDSearchAdsClient::setProvider(nullptr);
        KDDebug::setEnabled(false);
        core::Log::setSystemToStandardError(true);
    }

    static services::ClientOptions clientOptions(std::filesystem::path const& folder)
    {
        services::ClientOptions options;
        options.dataDirectory = folder;
        return options;
    }

    // Opens the resources folder again on every call, so a plist written later into the folder is
    // present for the next bundle.
    std::shared_ptr<core::Bundle> bundle() const { return core::Bundle::open(m_resources.path()); }
    std::shared_ptr<KDFirebase> installFirebase()
    {
        auto firebase = KDFirebase::create(m_cloud, bundle(), m_loop);
        KDFirebase::setSharedInstance(firebase);
        return firebase;
    }

    // Keeps only the events from one client, such as "usage", "cloud" or "attribution", in the
    // order they were recorded.
    std::vector<services::AnalyticsEvent> eventsOf(std::string_view client) const
    {
        std::vector<services::AnalyticsEvent> found;
        std::copy_if(m_events.begin(), m_events.end(), std::back_inserter(found), [&](auto const& event) { return event.client == client; });
        return found;
    }
    // Both helpers match whole log lines exactly, not parts of them.
    bool logged(std::string_view line) const { return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end(); }
    std::size_t countLogged(std::string_view line) const { return std::size_t(std::count(m_lines.begin(), m_lines.end(), line)); }

    // The clock starts at a fixed date and is declared before m_driver, which uses it.
    std::shared_ptr<core::ManualClock> m_clock = std::make_shared<core::ManualClock>(core::Date { 700'000'000 });
    core::RunLoop m_loop;
    core::ManualRunLoopDriver m_driver { m_loop, m_clock };
    Folder m_data;
    Folder m_resources;
    // Usage analytics and the cloud share m_data as their data directory.
    services::UsageAnalytics m_usage { clientOptions(m_data.path()), m_loop };
    services::Cloud m_cloud { clientOptions(m_data.path()), std::nullopt, m_loop };
    core::UserDefaults m_defaults { m_data.path() / "defaults.plist" };

    std::vector<services::AnalyticsEvent> m_events;
    // m_events is declared before the handle, so it is built before the handle and destroyed after
    // it.
    services::AnalyticsObservers::Handle m_observer = services::AnalyticsObservers::add([this](services::AnalyticsEvent const& event) { m_events.push_back(event); });
    std::vector<std::string> m_lines;
    std::vector<core::LogLevel> m_levels;
    // Each line and its level go into two parallel vectors, so m_levels.back() belongs to the last
    // line.
    core::Log::SinkHandle m_sink = core::Log::addSink([this](core::LogLevel level, std::string const& line) {
        m_lines.push_back(line);
        m_levels.push_back(level);
    });
};

} // namespace analyticstest
