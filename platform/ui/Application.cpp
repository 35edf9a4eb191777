/*
 * Holds the context's single Application and runs its lifecycle. Each transition first sets
 * m_state, then tells the delegate, then posts the matching notification through post(), which
 * keeps the application alive while observers run. launchFromInterface() loads the main interface
 * file with the application as owner and keeps its objects. It then goes through launch() with
 * whatever delegate the loading left in m_delegate. terminate() also writes the user defaults, and
 * openURL() passes only http and https addresses on to the handler the shell installs.
 */
#include "ui/Application.h"

#include "core/Context.h"

#include "ui/ApplicationNotifications.h"
#include "ui/InterfaceLoader.h"

#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/UserDefaults.h"

#include <cctype>

namespace ui {

Application& Application::shared()
{
    return *sharedPointer();
}

std::shared_ptr<Application> Application::sharedPointer()
{
    return core::Context::current().shared<Application>([] {
        core::NotificationCenter::defaultCenter(); // made first: the application posts to it until it goes
        return std::shared_ptr<Application>(new Application);
    });
}

bool Application::launch(std::shared_ptr<ApplicationDelegate> const& delegate, core::Value const& options)
{
    m_delegate = delegate;
    m_state = ApplicationState::Inactive;
    // The delegate is asked while the state is still Inactive, so a false answer is reported but
    // the app is still made active below.
    bool launched = delegate ? delegate->didFinishLaunching(options) : false;
    post(ApplicationDidFinishLaunchingNotification);
    m_state = ApplicationState::Active;
    // This reads m_delegate again instead of using `delegate`, so a delegate replaced during
    // didFinishLaunching or the first post gets didBecomeActive.
    if (auto current = m_delegate.lock())
        current->didBecomeActive();
    post(ApplicationDidBecomeActiveNotification);
    return launched;
}

bool Application::launchFromInterface(core::Bundle const& bundle, std::string const& name, core::Value const& options)
{
    auto self = sharedPointer();
    auto loaded = InterfaceLoader::load(bundle, name, self);
    if (!loaded) {
        core::Log::system("The main interface file " + name + " did not load: " + loaded.error());
        return false;
    }
    // m_delegate is only a weak pointer, so these strong references keep the file's objects alive
    // while it refers to one of them.
    for (auto const& [id, object] : loaded->objects)
        m_mainInterfaceObjects.push_back(object);
    for (auto const& object : loaded->topLevelObjects)
        m_mainInterfaceObjects.push_back(object);
    auto delegate = m_delegate.lock();
    if (!delegate) {
        core::Log::system("The main interface file " + name + " names no application delegate");
        return false;
    }
    return launch(delegate, options);
}

bool Application::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name != "delegate")
        return false;
    // A non-delegate object becomes a null delegate, yet the outlet still counts as handled.
    m_delegate = std::dynamic_pointer_cast<ApplicationDelegate>(object);
    return true;
}

void Application::enterBackground()
{
    // An app that is NotRunning or already in Background is left untouched.
    if (m_state != ApplicationState::Active && m_state != ApplicationState::Inactive)
        return;
    m_state = ApplicationState::Inactive;
    if (auto delegate = m_delegate.lock())
        delegate->willResignActive();
    post(ApplicationWillResignActiveNotification);
    m_state = ApplicationState::Background;
    if (auto delegate = m_delegate.lock())
        delegate->didEnterBackground();
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    m_state = ApplicationState::Inactive;
    if (auto delegate = m_delegate.lock())
        delegate->willEnterForeground();
    post(ApplicationWillEnterForegroundNotification);
    m_state = ApplicationState::Active;
    if (auto delegate = m_delegate.lock())
        delegate->didBecomeActive();
    post(ApplicationDidBecomeActiveNotification);
}

void Application::terminate()
{
    if (m_state == ApplicationState::NotRunning)
        return;
    // The state is set before anything is told, so a terminate() made from willTerminate or an
    // observer returns at the check above.
    m_state = ApplicationState::NotRunning;
    if (auto delegate = m_delegate.lock())
        delegate->willTerminate();
    post(ApplicationWillTerminateNotification);
    // Written now, with what the app changed while told, before the shell takes anything down.
    core::UserDefaults::standard().synchronize();
}

bool Application::openURL(std::string const& address)
{
    // Only web addresses leave the app; anything else (file:, custom schemes) is refused here.
    auto scheme = address.substr(0, address.find(':'));
    for (auto& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Without a colon, substr takes the whole address as the scheme, so the npos test is what
    // refuses "example.com".
    if (address.find(':') == std::string::npos || (scheme != "http" && scheme != "https")) {
        core::Log::system("Not opening an address that is not http or https");
        return false;
    }
    // This calls a copy, so a handler that replaces itself through setOpenURLHandler during the
    // call stays alive until it returns.
    auto handler = m_openURLHandler;
    if (!handler)
        return false;
    return handler(address);
}

void Application::post(char const* name)
{
    auto protector = sharedPointer();
    core::NotificationCenter::defaultCenter().post(name, protector);
}

} // namespace ui
