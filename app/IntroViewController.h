#pragma once
// IntroViewController: the intro movie, shown full screen over the menu at launch. It plays the movie
// from the moment it is about to appear and tells its delegate that the intro is over at the first
// touch (pausing the movie) or when the movie has played to its end, whichever comes first, and only
// then: later touches and ends do nothing. The delegate dismisses it.
//
// The movie is "intro-ipadhd.m4v" of the main bundle on a screen of scale exactly 2.0, else
// "intro.m4v". When that file is missing, or the player finds it cannot play it (the player writes
// the log line), the intro ends as soon as it has appeared (on a later turn of the run loop), so the
// child is never left in front of a blank screen or a still picture.
//
// The view is white; the movie's picture (media::MoviePlayerView) fills it, on top. The controller
// observes the player's did-play-to-end and failed-to-play notifications until it is destroyed. Main
// thread only.

#include "ui/ViewController.h"

#include "core/NotificationCenter.h"
#include "core/ScheduledCall.h"

#include <memory>
#include <string>

namespace media {
class MoviePlayer;
class MoviePlayerView;
}

class IntroViewController;

// Told once when the intro is over.
class IntroViewControllerDelegate {
public:
    virtual ~IntroViewControllerDelegate() = default;
    virtual void introViewControllerDidFinish(IntroViewController& intro) = 0;
};

class IntroViewController final : public ui::ViewController {
public:
    IntroViewController() = default;
    ~IntroViewController() override;

    // The movie resource name for a screen of `scale`: "intro-ipadhd" at exactly 2.0, else "intro".
    static std::string movieNameForScale(double scale);
    static constexpr char const* kMovieType = "m4v";

    std::shared_ptr<IntroViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<IntroViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The player (null before the view is loaded, or when the movie file is missing).
    std::shared_ptr<media::MoviePlayer> const& player() const { return m_player; }
    // Whether the intro has told its delegate it is over.
    bool hasFinished() const { return m_finished; }

    // --- ui::ViewController ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;

private:
    void moviePlaybackDidFinish(core::Notification const& notification);
    // No movie will play: the intro ends once it has appeared.
    void endWithoutMovie();
    // Tells the delegate, the first time only.
    void finish();

    std::weak_ptr<IntroViewControllerDelegate> m_delegate;
    std::shared_ptr<media::MoviePlayer> m_player;
    std::shared_ptr<media::MoviePlayerView> m_playerView;
    core::NotificationCenter::Token m_endObservation;
    core::NotificationCenter::Token m_failureObservation;
    core::ScheduledCall m_missingMovieEnd;
    bool m_appeared = false;
    bool m_finished = false;
};
