/*
 * Runs the main menu: it lays out the play button for the device, shows or removes the parents'
 * button by a user default, and asks for the promotion tile on every appearance. The interface
 * loader fills the two button outlets through setOutlet and wires the buttons through actionNamed,
 * whose handlers hold the menu weakly. The play action presents a fresh scene. The parents' action
 * goes through the parental gate, whose static callbacks log the answer and, on success, build the
 * page address from the settings and open it.
 */
#include "MenuViewController.h"

#include "ZorbelViewController.h"

#include "catalogue/DeviceScale.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDParentalLock.h"
#include "promotion/BrimbleService.h"

#include "services/Settings.h"

#include "ui/Button.h"
#include "ui/Geometry.h"
#include "ui/NavigationController.h"
#include "ui/View.h"

#include "core/Device.h"
#include "core/HostAndPort.h"
#include "core/Log.h"
#include "core/UserDefaults.h"

namespace {

constexpr char const* kParentsClickEvent = "For Parents - Clicks Home Screen Icon";
constexpr char const* kLockScreenEvent = "Lock Screen - Impression";

// Each gate answer is logged under one event with "unlocks" set to "yes" or "no" and a fixed
// context.
void trackLockScreen(char const* unlocks)
{
    KDAnalytics::sharedInstance()->trackEvent(kLockScreenEvent, { { "unlocks", core::Value(unlocks) }, { "context", core::Value("for parents") } });
}

} // namespace

std::optional<std::string> MenuViewController::parentsPageAddress()
{
    auto setting = services::Settings::shared().text(kParentsPageHostSetting);
    auto host = setting ? core::HostAndPort::parse(*setting) : std::nullopt;
    // A missing setting and an unparsable one take this same path: one system log line and no
    // address.
    if (!host) {
        core::Log::system(std::string("The setting ") + kParentsPageHostSetting + " is missing or not a host name; the parents' page cannot open");
        return std::nullopt;
    }
    // The local stand-in of the maker's pages serves plain http on this machine only.
    if (core::isLoopbackHost(host->host))
        return "http://" + host->text() + kParentsPagePath;
    return "https://" + host->text() + kParentsPagePath;
}

void MenuViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Without the outlet, the layout is skipped.
    if (m_playButton) {
        auto const scale = DeviceScale::scale();
        if (core::Device::current().idiom() == core::Idiom::Phone) {
            // A phone's screen is taller than the tablet's for its width: one factor for both
            // directions keeps the round button round, and the canvas is centred on the screen (the
            // phone's background picture is drawn for the whole screen around it).
            double const factor = std::min(scale.x, scale.y);
            auto const screen = core::Device::current().screenSize();
            ui::Point const margin { (screen.width - DeviceScale::kCanvasWidth * factor) / 2, (screen.height - DeviceScale::kCanvasHeight * factor) / 2 };
            m_playButton->setTransform(ui::AffineTransform::makeScale(factor, factor));
            m_playButton->setCenter(m_playButton->center() * factor + margin);
        } else {
            // On a tablet the two directions are scaled separately, and DeviceScale places the
            // centre.
            m_playButton->setTransform(ui::AffineTransform::makeScale(scale.x, scale.y));
            m_playButton->setCenter(DeviceScale::centerPoint(*m_playButton));
        }
    }
    // The button stays only while the key reads YES; the outlet check means a missing button does
    // no harm.
    if (!core::UserDefaults::standard().boolForKey(kForParentsEnabledKey) && m_forParentsButton)
        m_forParentsButton->removeFromSuperview();
}

void MenuViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Runs on every appearance, including the return from each play scene, so the tile is
    // requested again each time.
    if (core::UserDefaults::standard().boolForKey(kCrossPromotionEnabledKey))
        BrimbleService::sharedInstance()->reloadPromoContentShowPromoTileAfterDelay(kPromoTileDelay);
}

void MenuViewController::playGame()
{
    // Keeps the menu alive until the presentation call has returned.
    auto protector = shared_from_this();
    // The tile goes away at once, without animation, before the scene covers the menu.
    hidePromoTile();
    auto scene = ZorbelViewController::make();
    scene->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    scene->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    // The presentation keeps the scene alive; the menu keeps no reference.
    if (auto navigation = navigationController())
        navigation->presentViewController(scene, true);
    else
        presentViewController(scene, true);
}

void MenuViewController::parentsButtonPressed()
{
    KDAnalytics::sharedInstance()->trackEvent(kParentsClickEvent);
    // Static member functions are passed, so the gate's answer reaches no particular menu; neither
    // callback uses menu state.
    KDParentalLock::view()->displayWithCompletion(&MenuViewController::parentsGateCompletion, &MenuViewController::parentsGateFailure);
}

void MenuViewController::parentsGateCompletion()
{
    trackLockScreen("yes");
    // Without an address nothing opens; the log line from parentsPageAddress is the only trace.
    if (auto address = parentsPageAddress())
        BrimbleService::sharedInstance()->openURL(*address, false);
}

void MenuViewController::parentsGateFailure()
{
    trackLockScreen("no");
}

void MenuViewController::hidePromoTile()
{
    BrimbleService::sharedInstance()->hidePromoTileAnimated(false);
}

void MenuViewController::hideSplash(std::shared_ptr<ui::View> const& view)
{
    // A null view is a no-op.
    if (!view)
        return;
    // Both closures capture the view, so it stays alive until it has been removed, even if the
    // caller lets go of it.
    ui::View::animate(core::seconds(0.5), [view] { view->setAlpha(0); }, [view](bool) { view->removeFromSuperview(); });
}

bool MenuViewController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    // Unknown names fall through to the base class; assign's result says whether the object
    // fitted.
    if (name == "forParentsButton")
        return assign(m_forParentsButton, object);
    if (name == "playButton")
        return assign(m_playButton, object);
    return ui::ViewController::setOutlet(name, object);
}

ui::InterfaceConnectable::ActionHandler MenuViewController::actionNamed(std::string const& name)
{
    // The buttons keep the handlers, which hold the menu only weakly; a press after the menu is
    // gone does nothing.
    auto weak = weakAs<MenuViewController>();
    if (name == "playGame")
        return [weak](core::Object&) {
            if (auto self = weak.lock())
                self->playGame();
        };
    if (name == "parentsButtonPressed")
        return [weak](core::Object&) {
            if (auto self = weak.lock())
                self->parentsButtonPressed();
        };
    return ui::ViewController::actionNamed(name);
}
