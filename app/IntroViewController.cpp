/*
 * Plays a launch movie picked by screen scale and reports the intro's end to a weakly held
 * delegate exactly once. viewDidLoad builds the player and subscribes to its end and failure
 * notifications. viewWillAppear adds the picture view and starts playback. viewDidAppear, or a
 * failure arriving after it, schedules an end on a later run-loop turn when nothing can play. A
 * touch, the movie's end and that scheduled call all meet in finish(), whose m_finished flag makes
 * the first of them the only one the delegate hears.
 */
#include "IntroViewController.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerView.h"

#include "ui/Color.h"
#include "ui/View.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/RunLoop.h"

IntroViewController::~IntroViewController() = default; // the observation token stops observing

std::string IntroViewController::movieNameForScale(double scale)
{
    // Exact comparison: a scale of 2.0 picks "intro-ipadhd", while 1.0 or 3.0 both pick "intro".
    return scale == 2.0 ? "intro-ipadhd" : "intro";
}

void IntroViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto const name = movieNameForScale(core::Device::current().scale());
    // A missing file leaves m_player null, which viewWillAppear and viewDidAppear both test.
    if (auto path = core::Bundle::main()->pathForResource(name, kMovieType))
        m_player = media::MoviePlayer::make(*path);
    // Any player's end, as the intro's is the only movie playing while it is up.
    m_endObservation = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kDidPlayToEndNotification, nullptr,
        [weak = weakAs<IntroViewController>()](core::Notification const& notification) {
            // The closure holds only a weak reference, so the observation never keeps the
            // controller alive; after it is gone, an end is ignored.
            if (auto self = weak.lock())
                self->moviePlaybackDidFinish(notification);
        });
    if (m_player) {
        m_failureObservation = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kFailedToPlayNotification, m_player,
            [weak = weakAs<IntroViewController>()](core::Notification const&) {
                // A failure before appearance is ignored here; viewDidAppear checks
                // m_player->failure() itself, so either order still ends the intro.
                if (auto self = weak.lock(); self && self->m_appeared)
                    self->endWithoutMovie();
            });
    }
    view()->setBackgroundColor(ui::Color::whiteColor());
}

void IntroViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // The m_playerView guard keeps a second appearance from adding another picture view or
    // restarting playback.
    if (!m_player || m_playerView)
        return;
    m_playerView = media::MoviePlayerView::make(m_player);
    m_playerView->setFrame(view()->bounds());
    view()->addSubview(m_playerView);
    m_player->play();
}

void IntroViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Set before the check so that a failure notification arriving from now on goes straight to
    // endWithoutMovie.
    m_appeared = true;
    if (!m_player || m_player->failure())
        endWithoutMovie();
}

void IntroViewController::endWithoutMovie()
{
    // Both the failure notification and viewDidAppear can get here; this keeps it to one scheduled
    // call, and none after a touch has ended the intro.
    if (m_finished || m_missingMovieEnd.isScheduled())
        return;
    // Over at once, on a later turn than the appearance.
    m_missingMovieEnd = core::RunLoop::main().after(core::Duration::zero(), [weak = weakAs<IntroViewController>()] {
        if (auto self = weak.lock())
            self->finish();
    });
}

void IntroViewController::touchesBegan(ui::TouchSet const&, ui::Event const*)
{
    if (m_player)
        m_player->pause();
    finish();
}

void IntroViewController::moviePlaybackDidFinish(core::Notification const&)
{
    finish();
}

void IntroViewController::finish()
{
    if (m_finished)
        return;
    // Set before the delegate call so that a touch or movie end during the dismissal returns
    // early.
    m_finished = true;
    // A zero-delay end still pending after a touch must not run later.
    m_missingMovieEnd.cancel();
    // Keeps this controller alive while the delegate dismisses it and may drop the last other
    // reference.
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->introViewControllerDidFinish(*this);
}
