/*
 * Builds a player around a backend, either from the installed factory or the fake, and turns the
 * backend's end and failure callbacks into notifications. Both callbacks hold the player weakly,
 * so they do nothing once it is gone. m_playing mirrors play and pause so that a late end after a
 * pause is dropped, and a failure, kept once, blocks play() for good.
 */
#include "media/MoviePlayer.h"

#include "media/MovieFakeBackend.h"
#include "media/MoviePlayerBackend.h"

#include "core/Log.h"
#include "core/NotificationCenter.h"

#include <algorithm>

namespace media {

MoviePlayer::BackendFactory MoviePlayer::s_backendFactory;

void MoviePlayer::setBackendFactory(BackendFactory factory)
{
    s_backendFactory = std::move(factory);
}

std::shared_ptr<MoviePlayer> MoviePlayer::make(std::filesystem::path file)
{
    // make_shared needs a public constructor; this local subclass reaches the protected one.
    struct Made : MoviePlayer {
        explicit Made(std::filesystem::path file) : MoviePlayer(std::move(file)) { }
    };
    std::shared_ptr<MoviePlayer> player = std::make_shared<Made>(std::move(file));
    // The backend may outlive nothing of the player; it reaches it weakly.
    std::function<void()> ended = [weak = std::weak_ptr<MoviePlayer>(player)] {
        if (auto strong = weak.lock())
            strong->didPlayToEnd();
    };
    auto const factory = s_backendFactory; // a copy: a factory may install another
    if (factory)
        player->m_backend = factory(player->m_file, ended);
    // Also covers a factory that returned null for this file.
    if (!player->m_backend)
        player->m_backend = std::make_unique<MovieFakeBackend>(player->m_file, std::move(ended));
    player->m_backend->setFailureHandler([weak = std::weak_ptr<MoviePlayer>(player)](std::string const& why) {
        if (auto strong = weak.lock())
            strong->didFail(why);
    });
    return player;
}

MoviePlayer::MoviePlayer(std::filesystem::path file)
    : m_file(std::move(file))
{
}

MoviePlayer::~MoviePlayer() = default;

void MoviePlayer::play()
{
    if (m_playing || m_failure)
        return;
    m_playing = true;
    m_backend->play();
}

void MoviePlayer::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_backend->pause();
}

void MoviePlayer::seek(core::Duration time)
{
    // Negative times go to zero: seek(-2s) seeks to 0.
    m_backend->seek(std::max(time, core::Duration::zero()));
}

std::optional<core::Duration> MoviePlayer::duration() const
{
    return m_backend->duration();
}

void MoviePlayer::didPlayToEnd()
{
    // An end that was on its way when the movie was paused belongs to no play-through any more.
    if (!m_playing)
        return;
    m_playing = false;
    // Keeps the player alive through the post, since an observer may drop the last reference.
    auto protector = shared_from_this();
    core::NotificationCenter::defaultCenter().post(kDidPlayToEndNotification, protector);
}

void MoviePlayer::didFail(std::string const& why)
{
    if (m_failure)
        return;
    // With no newline, find gives npos and the whole text is kept.
    m_failure = why.substr(0, why.find('\n')); // one line: media frameworks append their debug details
    m_playing = false;
    core::Log::system("The movie " + m_file.string() + " cannot be played: " + *m_failure);
    auto protector = shared_from_this();
    core::NotificationCenter::defaultCenter().post(kFailedToPlayNotification, protector);
}

} // namespace media
