// The facade's movie playback: an intro movie over the host's root view that a tap skips after its
// first second, and a movie in the full-screen player screen. The host is paused while either plays.
#include "KeluBrimble/KeluBrimble.h"

#include "KeluBrimble/CustomPlayerController.h"
#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDUnity.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerView.h"

#include "ui/Color.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <filesystem>
#include <sstream>

namespace {

// The host's screen the movies go on; null without a key window or root.
std::shared_ptr<ui::ViewController> movieHostController()
{
    auto window = ui::Window::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// A movie name without an extension plays the ".mp4" file of that name.
std::filesystem::path withMovieExtension(std::filesystem::path file)
{
    if (!file.has_extension())
        file += ".mp4";
    return file;
}

// Written even when the kit's debug log is off: a host that forgot its movie should hear of it.
void warnIfMissing(std::filesystem::path const& file)
{
    std::error_code error;
    if (std::filesystem::exists(file, error))
        return;
    core::Log::system("WARNING! Couldn't find intro movie at path: " + file.string()
        + ". The movie file should be located in the StreamingAssets folder in the Unity project.");
}

std::string secondsText(double seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
}

} // namespace

std::filesystem::path KeluBrimble::introMoviePath(std::string const& fileName)
{
    auto bundle = core::Bundle::main();
    std::filesystem::path const folder = (bundle ? bundle->resourcePath() : std::filesystem::path()) / "Data" / "Raw";
    return folder / withMovieExtension(fileName);
}

void KeluBrimble::playIntroMovie(std::string const& fileName)
{
    KDUnity::pause();
    KDDebug::log("Play intro movie: " + fileName);
    auto host = movieHostController();
    auto view = host ? host->view() : nullptr;

    auto const file = introMoviePath(fileName);
    warnIfMissing(file);
    m_avPlayer = media::MoviePlayer::make(file);

    m_playerLayer = media::MoviePlayerView::make(m_avPlayer);
    m_playerLayer->setVideoGravity(media::VideoGravity::ResizeAspectFill);
    m_playerLayer->setClipsToBounds(true);
    if (view) {
        m_playerLayer->setFrame(view->bounds());
        view->addSubview(m_playerLayer);
    }

    m_tapGestureRecognizer = ui::TapGestureRecognizer::make([weak = weakAs<KeluBrimble>()](ui::TapGestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->handleTap(recognizer);
    });
    m_tapGestureRecognizer->setEnabled(false);
    if (view)
        view->addGestureRecognizer(m_tapGestureRecognizer);
    // The skip tap comes alive after the movie's first second: a touch that was meant for the host
    // does not end the movie at once.
    m_enableSkipTap = core::RunLoop::main().after(kIntroSkipDelay, [weak = weakAs<KeluBrimble>()] {
        if (auto self = weak.lock(); self && self->m_tapGestureRecognizer)
            self->m_tapGestureRecognizer->setEnabled(true);
    });

    m_introEndObserver = core::NotificationCenter::defaultCenter().observe(media::MoviePlayer::kDidPlayToEndNotification, m_avPlayer,
        [weak = weakAs<KeluBrimble>()](core::Notification const& notification) {
            if (auto self = weak.lock())
                self->didFinishPlayingIntroMovie(notification);
        });
    m_avPlayer->play();
}

void KeluBrimble::didFinishPlayingIntroMovie(core::Notification const&)
{
    KDDebug::log("Did finish playing movie");
    closeIntroVideo();
}

void KeluBrimble::handleTap(ui::TapGestureRecognizer& recognizer)
{
    KDDebug::log("Did skip video");
    if (&recognizer == m_tapGestureRecognizer.get() && recognizer.state() == ui::GestureRecognizerState::Ended)
        closeIntroVideo();
}

void KeluBrimble::closeIntroVideo()
{
    auto protector = shared_from_this();
    m_introEndObserver.reset();
    if (m_avPlayer)
        m_avPlayer->pause();
    // Off its view the recognizer gets no touches, so its action (holding the facade weakly) never runs
    // again.
    if (auto tap = std::move(m_tapGestureRecognizer)) {
        if (auto view = tap->view())
            view->removeGestureRecognizer(*tap);
    }
    if (m_playerLayer)
        m_playerLayer->removeFromSuperview();
    m_avPlayer.reset();
    KDUnity::resume();
}

void KeluBrimble::playMovie(std::string const& path, std::string const& backgroundColor, double startTime, bool aspectFit)
{
    KDUnity::pause();
    KDDebug::log("Play movie with path: " + path + ", backgroundColor: " + backgroundColor + ", startTime: " + secondsText(startTime)
        + ", aspectFit: " + (aspectFit ? "YES" : "NO"));
    auto const file = withMovieExtension(path);
    warnIfMissing(file);
    m_avPlayer = media::MoviePlayer::make(file);

    auto screen = std::make_shared<CustomPlayerController>();
    screen->setCustomDelegate(std::static_pointer_cast<CustomPlayerControllerDelegate>(sharedAs<KeluBrimble>()));
    screen->setPlayer(m_avPlayer);
    screen->view()->setBackgroundColor(ui::Color::whiteColor());
    screen->setShowsPlaybackControls(true);
    screen->setAllowsPictureInPicturePlayback(false);
    m_avPlayerViewController = screen;

    // The player keeps the seek until the file is ready to play.
    m_avPlayer->seek(std::chrono::duration_cast<core::Duration>(std::chrono::duration<double>(startTime)));
    screen->setVideoGravity(aspectFit ? media::VideoGravity::ResizeAspect : media::VideoGravity::ResizeAspectFill);
    if (auto host = movieHostController())
        host->presentViewController(screen, false);
    m_avPlayer->play();
}

void KeluBrimble::didDismissCustomPlayerController()
{
    m_avPlayerViewController.reset();
    if (m_avPlayer)
        m_avPlayer->pause();
    m_avPlayer.reset();
    KDUnity::resume();
}
