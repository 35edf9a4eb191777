#include "KeluBrimble/KeluBrimble.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDFirebase.h"
#include "KeluBrimble/KDMixpanel.h"
#include "KeluBrimble/KDParentsTileViewController.h"
#include "KeluBrimble/KDPromoTileViewController.h"
#include "KeluBrimble/KDTileViewController.h"
#include "KeluBrimble/KDUtils.h"
#include "KeluBrimble/KDUnity.h"
#include "KeluBrimble/KDWebViewController.h"

#include "media/MoviePlayer.h"

#include "ui/ApplicationNotifications.h"
#include "ui/Font.h"
#include "ui/View.h"
#include "ui/Window.h"

#include "core/Context.h"

#include <filesystem>
#include <mutex>

namespace {

// The controller the kit hangs its screens and tiles on; null without a key window or root.
std::shared_ptr<ui::ViewController> keyRootViewController()
{
    auto window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

} // namespace

void KeluBrimble::initialize()
{
    // Fonts are the process's, not a context's: they are added once and stay.
    static std::once_flag once;
    std::call_once(once, [] {
        registerCustomFontWithName(kBlackFontFileName);
        registerCustomFontWithName(kLightFontFileName);
    });
}

bool KeluBrimble::registerCustomFontWithName(std::string_view fileName)
{
    auto bundle = KDUtils::frameworkBundle();
    if (!bundle) {
        KDDebug::log("Failed to load font: " + std::string(fileName) + " (the app has no " + std::string(KDUtils::kFrameworkBundleName) + ")");
        return false;
    }
    auto path = bundle->pathForFile(fileName);
    if (!path) {
        KDDebug::log("Failed to load font: " + std::string(fileName) + " is not in the kit bundle");
        return false;
    }
    // The kit asks for its fonts by these names, whatever family the files themselves declare.
    if (!ui::Font::registerFontFile(*path, std::filesystem::path(fileName).stem().string())) {
        KDDebug::log("Failed to load font: " + path->string() + " cannot be read as a font");
        return false;
    }
    return true;
}

std::shared_ptr<KeluBrimble> const& KeluBrimble::sharedInstance()
{
    initialize();
    return core::Context::current().shared<KeluBrimble>([] {
        core::NotificationCenter::defaultCenter(); // made first: the facade observes it until it goes
        return std::make_shared<KeluBrimble>(Token {});
    });
}

KeluBrimble::KeluBrimble(Token)
{
    KDFirebase::sharedInstance();
    auto& center = core::NotificationCenter::defaultCenter();
    // The tokens are members, so the handlers never outlive the facade.
    m_didEnterBackgroundObserver = center.observe(ui::ApplicationDidEnterBackgroundNotification, nullptr,
        [this](core::Notification const& notification) { didEnterBackground(notification); });
    m_didBecomeActiveObserver = center.observe(ui::ApplicationDidBecomeActiveNotification, nullptr,
        [this](core::Notification const& notification) { didBecomeActive(notification); });
}

KeluBrimble::~KeluBrimble() = default;

void KeluBrimble::openURL(std::string const& url, bool modally)
{
    openURL(url, modally, "");
}

void KeluBrimble::openURL(std::string const& url, bool modally, std::string const& messagePrefix)
{
    auto bundle = KDUtils::frameworkBundle();
    if (!bundle || !bundle->pathForResource(KDWebViewController::kInterfaceName, "json")) {
        KDDebug::log(std::string("Not opening the page: the kit bundle has no interface file ") + KDWebViewController::kInterfaceName);
        return;
    }
    auto root = keyRootViewController();
    if (!root) {
        KDDebug::log("Not opening the page: there is no key window with a root view controller");
        return;
    }

    auto screen = KDWebViewController::make(bundle);
    m_webViewController = screen;
    screen->view()->setFrame(root->view()->bounds());
    screen->setIsModal(modally);
    screen->setPrefix(messagePrefix);
    screen->setDeallocateBlock([weakSelf = weakAs<KeluBrimble>()] {
        KDDebug::log("Deallocating webview controller from KeluBrimble");
        // Clears the slot even when a newer screen is stored there by now.
        if (auto self = weakSelf.lock())
            self->m_webViewController.reset();
    });
    screen->openURL(url);
    KDDebug::log(std::string("Is modal? ") + (modally ? "YES" : "NO"));

    if (modally) {
        root->presentViewController(screen, false);
        return;
    }
    root->addChildViewController(screen);
    root->view()->addSubview(screen->view());
    screen->didMoveToParentViewController(root);
}

void KeluBrimble::closeWebView()
{
    // The screen's closing runs the deallocate block, which empties the slot: hold it for the call.
    if (auto screen = m_webViewController)
        screen->closeWebView();
}

void KeluBrimble::showPromoTileWithURL(std::string const& url)
{
    if (!m_promoTileViewController)
        m_promoTileViewController = KDTileViewController::createPromoTile();
    m_promoTileViewController->showPromoWithURL(url);
}

void KeluBrimble::hidePromoTileAnimated(bool animated)
{
    if (m_promoTileViewController)
        m_promoTileViewController->hidePromoAnimated(animated);
}

void KeluBrimble::showParentsTileAnimated(bool animated)
{
    if (!m_parentsTileViewController)
        m_parentsTileViewController = KDTileViewController::createParentsTile();
    m_parentsTileViewController->showParents(animated);
}

void KeluBrimble::hideParentsTileAnimated(bool animated)
{
    if (m_parentsTileViewController)
        m_parentsTileViewController->hideParents(animated);
}

void KeluBrimble::didEnterBackground(core::Notification const&)
{
    if (m_avPlayer)
        m_avPlayer->pause();
    KDAnalytics::sharedInstance()->trackEvent(kAppClosedEvent);
}

void KeluBrimble::didBecomeActive(core::Notification const&)
{
    // A movie that is set up goes on, and the host waits again while it does.
    if (m_avPlayer) {
        KDUnity::pause();
        m_avPlayer->play();
    }
    // Only a timer: no event of this name is ever sent.
    KDMixpanel::timeEvent(kAppOpenedEvent);
}
