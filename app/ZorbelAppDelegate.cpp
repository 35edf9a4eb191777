#include "ZorbelAppDelegate.h"

#include "MenuViewController.h"

#include "catalogue/QMSoundManager.h"
#include "promotion/BrimbleService.h"

#include "ui/NavigationController.h"
#include "ui/View.h"
#include "ui/Window.h"

#include "core/Log.h"
#include "core/RunLoop.h"
#include "core/UserDefaults.h"

#include <atomic>

// What the delegate and its start-up thread share. The job shares the clock with the run loop, so the
// clock it sleeps on lives as long as the sleep.
struct ZorbelAppDelegate::StartupJob {
    std::shared_ptr<core::Clock> clock;
    core::TimePoint wake;
    std::atomic<bool> awake = false; // the sleep is over
};

ZorbelAppDelegate::ZorbelAppDelegate() = default;

ZorbelAppDelegate::~ZorbelAppDelegate()
{
    // A job still asleep is woken and does nothing; one at work is waited for, so it never outlives
    // the services it uses.
    if (m_startupThread.joinable()) {
        m_startupThread.request_stop();
        m_startupThread.join();
    }
}

bool ZorbelAppDelegate::didFinishLaunching(core::Value const&)
{
    if (!m_window || !m_navigationController) {
        core::Log::system("The main interface file gave the app delegate no window or no navigation controller");
        return false;
    }
    auto protector = shared_from_this();
    auto& service = BrimbleService::sharedInstance();
    service->loadAsync();

    auto& defaults = core::UserDefaults::standard();
    if (!defaults.dictionaryRepresentation().contains(kCrossPromotionEnabledKey)) {
        defaults.setBool(kSoundEnabledKey, true);
        defaults.setBool(kCrossPromotionEnabledKey, true);
        defaults.setBool(kForParentsEnabledKey, true);
        defaults.synchronize();
    }
    defaults.incrementInteger(kLaunchCountKey);

    m_menuVC = std::make_shared<MenuViewController>();
    m_menuVC->view()->setHidden(true);
    // The intro ends at a touch with the menu's reveal: its pictures are ready by then.
    m_menuVC->view()->setPreparesPicturesWhileHidden(true);
    m_navigationController->setViewControllers({ m_menuVC });
    m_window->setRootViewController(m_navigationController);

    auto intro = std::make_shared<IntroViewController>();
    intro->setDelegate(weakAs<ZorbelAppDelegate>());
    intro->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    intro->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
    m_navigationController->presentViewController(intro, false);
    intro.reset();

    m_window->makeKeyAndVisible();
    startBackgroundStartup();
    ui::Application::shared().setStatusBarHidden(true);
    ui::Application::shared().setIdleTimerDisabled(true);
    return true;
}

void ZorbelAppDelegate::introViewControllerDidFinish(IntroViewController&)
{
    auto protector = shared_from_this();
    if (m_menuVC)
        m_menuVC->view()->setHidden(false);
    dismissIntro();
}

void ZorbelAppDelegate::dismissIntro()
{
    if (!m_navigationController || !m_navigationController->presentedViewController())
        return;
    // An intro that ends while its own presentation is still finishing (a touch or a missing movie in
    // the first turns) is dismissed once that is done, instead of the dismissal being ignored.
    if (m_navigationController->isTransitioning()) {
        core::RunLoop::main().afterWeak<ZorbelAppDelegate>(core::Duration::zero(), weakAs<ZorbelAppDelegate>(),
            [](ZorbelAppDelegate& self) { self.dismissIntro(); });
        return;
    }
    m_navigationController->dismissViewController(true);
}

bool ZorbelAppDelegate::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "window")
        return assign(m_window, object);
    if (name == "navigationController")
        return assign(m_navigationController, object);
    return false;
}

// --- The background sound set-up ---

void ZorbelAppDelegate::startBackgroundStartup()
{
    if (m_startupThread.joinable())
        return;
    auto& loop = core::RunLoop::main();
    m_startupJob = std::make_shared<StartupJob>(loop.sharedClock(), loop.now() + kBackgroundStartupDelay);
    m_startupThread = std::jthread([job = m_startupJob](std::stop_token stop) { backgroundStartup(*job, stop); });
}

void ZorbelAppDelegate::backgroundStartup(StartupJob& job, std::stop_token stop)
{
    // Until the wake time fixed at the start, however late the thread gets going (and however the
    // clock moves before it sleeps).
    if (!job.clock->sleepUntil(job.wake, stop))
        return;
    job.awake = true;
    auto& defaults = core::UserDefaults::standard();
    auto& sound = QMSoundManager::sharedSoundManager();
    sound.setBackgroundMusicMuted(!defaults.boolForKey(kSoundEnabledKey));
    sound.setSoundEffectsMuted(!defaults.boolForKey(kSoundEnabledKey));
    sound.preloadAllSoundEffects();
}

std::optional<core::TimePoint> ZorbelAppDelegate::backgroundStartupWakeTime() const
{
    if (!m_startupJob || m_startupJob->awake)
        return std::nullopt;
    return m_startupJob->wake;
}

void ZorbelAppDelegate::waitForBackgroundStartup()
{
    if (m_startupThread.joinable())
        m_startupThread.join();
}
