#include "ZorbelLaunch.h"

#include "ZorbelAppDelegate.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDUnity.h"

#include "promotion/HostHooks.h"

#include "ui/Application.h"
#include "ui/InterfaceLoader.h"

#include "core/Bundle.h"
#include "core/Log.h"

#include <mutex>

namespace zorbel {

void registerAppInterfaceClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ui::InterfaceLoader::registerClass("ZorbelAppDelegate", [](ui::InterfaceDecoder&) { return std::make_shared<ZorbelAppDelegate>(); });
    });
}

std::shared_ptr<ui::ApplicationDelegate> launchApp()
{
    KDUnity::setHostHooks(appHostHooks());
    KDAnalytics::load();
    registerAppInterfaceClasses();
    auto loaded = ui::InterfaceLoader::load(*core::Bundle::main(), kMainInterfaceName, ui::Application::sharedPointer());
    if (!loaded) {
        core::Log::system(std::string("The main interface file ") + kMainInterfaceName + " did not load: " + loaded.error());
        return nullptr;
    }
    // The file's "delegate" owner outlet named it to the application, which holds it weakly; the
    // caller keeps it (and, through its outlets, the window and the navigation controller).
    auto delegate = ui::Application::shared().delegate();
    if (!std::dynamic_pointer_cast<ZorbelAppDelegate>(delegate)) {
        core::Log::system(std::string("The main interface file ") + kMainInterfaceName + " makes no ZorbelAppDelegate");
        return nullptr;
    }
    return delegate;
}

} // namespace zorbel
