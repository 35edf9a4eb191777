// The application object: launch, then the lifecycle notifications in order, told to the delegate
// first; the settings written when the app is told it terminates; opening addresses only through the
// shell's handler and only for web addresses.

#include "UiTestSupport.h"

#include "ui/Application.h"
#include "ui/ApplicationNotifications.h"
#include "ui/InterfaceConnectable.h"
#include "ui/InterfaceLoader.h"
#include "ui/Window.h"

#include "core/Bundle.h"

#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Delegate traces each lifecycle call. When told the app terminates it also writes a setting, so
// the terminate test can check that the setting reached disk.
class Delegate : public ui::ApplicationDelegate {
public:
    explicit Delegate(uitest::Trace& trace) : m_trace(trace) {}
    bool didFinishLaunching(core::Value const&) override { m_trace.add("delegate-launch"); return true; }
    void willResignActive() override { m_trace.add("delegate-resign"); }
    void didEnterBackground() override { m_trace.add("delegate-background"); }
    void willEnterForeground() override { m_trace.add("delegate-foreground"); }
    void didBecomeActive() override { m_trace.add("delegate-active"); }
    void willTerminate() override
    {
        m_trace.add("delegate-terminate");
        core::UserDefaults::standard().setBool("SavedAtTheEnd", true);
    }

private:
    uitest::Trace& m_trace;
};

// An app delegate made by the main interface file, which also fills its window outlet.
class FileDelegate : public core::Object, public ui::ApplicationDelegate, public ui::InterfaceConnectable {
public:
    // The loader builds FileDelegate with no arguments, so the trace reaches it through this
    // static pointer.
    static inline uitest::Trace* trace = nullptr;
    bool didFinishLaunching(core::Value const&) override
    {
        trace->add(std::string("launch with window ") + (m_window ? "yes" : "no"));
        return true;
    }
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override
    {
        // Only the outlet named "window" is taken, and only when assign succeeds. Every other name
        // returns false.
        return name == "window" && assign(m_window, object);
    }
    std::shared_ptr<ui::Window> window() const override { return m_window; }

private:
    std::shared_ptr<ui::Window> m_window;
};

class ApplicationLifecycle : public uitest::LoopTest {
protected:
    ui::Application& app = ui::Application::shared();
    std::vector<core::NotificationCenter::Token> tokens;
    void SetUp() override
    {
        // One observer is added for each of the five lifecycle notifications. Each checks that the
        // sender is the shared application.
        for (auto name : { ui::ApplicationDidFinishLaunchingNotification, ui::ApplicationWillResignActiveNotification,
                 ui::ApplicationDidEnterBackgroundNotification, ui::ApplicationWillEnterForegroundNotification,
                 ui::ApplicationDidBecomeActiveNotification }) {
            tokens.push_back(core::NotificationCenter::defaultCenter().observe(name, nullptr, [this](core::Notification const& n) {
                EXPECT_EQ(n.object, ui::Application::sharedPointer());
                // The first 11 and last 12 characters are dropped, leaving the middle of the name,
                // as in "DidFinishLaunching".
                trace.add(n.name.substr(11, n.name.size() - 11 - 12));
            }));
        }
    }
    void TearDown() override
    {
        // The observer callbacks capture this, so their tokens are dropped before the base
        // teardown.
        tokens.clear();
        LoopTest::TearDown();
    }
};

TEST_F(ApplicationLifecycle, NotificationsComeInTheDesktopsOrder)
{
    auto delegate = std::make_shared<Delegate>(trace);
    EXPECT_TRUE(app.launch(delegate));
    // At each step the delegate hears first and the notification follows, and launch is followed
    // straight away by becoming active.
    EXPECT_EQ(trace.take(), "delegate-launch, DidFinishLaunching, delegate-active, DidBecomeActive");
    // Entering the foreground while active does nothing, and neither does entering the background
    // a second time. So each transition is traced once.
    app.enterForeground(); // already active: nothing
    app.enterBackground();
    app.enterBackground();
    EXPECT_EQ(trace.take(), "delegate-resign, WillResignActive, delegate-background, DidEnterBackground");
    app.enterForeground();
    EXPECT_EQ(trace.take(), "delegate-foreground, WillEnterForeground, delegate-active, DidBecomeActive");
    EXPECT_EQ(app.state(), ui::ApplicationState::Active);
}

TEST_F(ApplicationLifecycle, TerminatingWritesTheSettingsTheAppChangedWhenTold)
{
    // The shell takes the window down right after: what is not on disk by then may never be.
    auto folder = std::filesystem::temp_directory_path() / ("ui-terminate-" + std::to_string(::getpid()));
    // Any folder left from an earlier run is removed, so an old settings file cannot satisfy the
    // checks.
    std::filesystem::remove_all(folder);
    core::UserDefaults::setStandardDirectory(folder);
    auto delegate = std::make_shared<Delegate>(trace);
    app.launch(delegate);
    core::UserDefaults::standard().setInteger("LaunchCountKey", 1);
    // take empties the trace of the launch entries, so only what terminate adds is checked.
    trace.take();
    app.terminate();
    // A second terminate does not call the delegate again.
    app.terminate();
    EXPECT_EQ(trace.take(), "delegate-terminate");
    // A fresh UserDefaults read from the same file shows that both values were written to disk,
    // the one set before terminate and the one the delegate set during it.
    core::UserDefaults onDisk(core::UserDefaults::standard().file());
    EXPECT_EQ(onDisk.integerForKey("LaunchCountKey"), 1);
    EXPECT_TRUE(onDisk.boolForKey("SavedAtTheEnd"));
    // An empty directory goes back to the standard location for the later tests.
    core::UserDefaults::setStandardDirectory({});
    std::filesystem::remove_all(folder);
}

TEST_F(ApplicationLifecycle, TheMainInterfaceFileMakesTheDelegateAndItsWindow)
{
    FileDelegate::trace = &trace;
    // The factory ignores the decoder and builds a bare FileDelegate. The loader matches it by the
    // class name used in the file.
    ui::InterfaceLoader::registerClass("FileDelegate", [](ui::InterfaceDecoder&) { return std::make_shared<FileDelegate>(); });
    auto folder = std::filesystem::temp_directory_path() / ("ui-main-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The file names a window and a delegate whose window outlet points at it, and the
        // top-level delegate outlet picks that delegate. The temporary stream closes at the end of
        // this statement, so the file is complete before the bundle reads it.
        std::ofstream(folder / "Main.json") << R"({ "objects": [ { "id": "window", "class": "Window" },
            { "id": "delegate", "class": "FileDelegate", "outlets": { "window": "window" } } ],
            "outlets": { "delegate": "delegate" } })";
    }
    core::Bundle bundle(folder);
    EXPECT_TRUE(app.launchFromInterface(bundle, "Main"));
    // The window outlet is filled before didFinishLaunching runs. FileDelegate traces only the
    // launch, so the remaining entries come from the notifications.
    EXPECT_EQ(trace.take(), "launch with window yes, DidFinishLaunching, DidBecomeActive");
    ASSERT_TRUE(app.delegate());
    // The file gives the window no frame, yet its width is 768.
    EXPECT_EQ(app.delegate()->window()->bounds().size.width, 768);
    // An interface file that does not exist makes the launch fail.
    EXPECT_FALSE(app.launchFromInterface(bundle, "Missing"));
    std::filesystem::remove_all(folder);
}

TEST_F(ApplicationLifecycle, OnlyWebAddressesReachTheShellsHandler)
{
    std::vector<std::string> opened;
    // With no handler set, openURL fails even for a web address.
    EXPECT_FALSE(app.openURL("https://example.org/"));
    app.setOpenURLHandler([&](std::string const& address) { opened.push_back(address); return true; });
    // The scheme check ignores case, and the address reaches the handler unchanged, space
    // included. The file, javascript and schemeless addresses return false and never reach the
    // handler, as the opened list shows.
    EXPECT_TRUE(app.openURL("https://example.org/a b"));
    EXPECT_TRUE(app.openURL("HTTP://example.org/"));
    EXPECT_FALSE(app.openURL("file:///etc/passwd"));
    EXPECT_FALSE(app.openURL("javascript:alert(1)"));
    EXPECT_FALSE(app.openURL("no scheme"));
    EXPECT_EQ(opened, (std::vector<std::string> { "https://example.org/a b", "HTTP://example.org/" }));
    app.setIdleTimerDisabled(true);
    EXPECT_TRUE(app.isIdleTimerDisabled());
}

} // namespace
