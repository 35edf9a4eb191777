/*
 * Registers each new view with its player's backend and keeps the view's stored gravity and the
 * backend's in step.
 */
#include "media/MoviePlayerView.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerBackend.h"

namespace media {

std::shared_ptr<MoviePlayerView> MoviePlayerView::make(std::shared_ptr<MoviePlayer> player)
{
    auto view = std::make_shared<MoviePlayerView>(std::move(player));
    if (auto const& shown = view->m_player) {
        // Done here rather than in the constructor, since showIn's weak pointer needs the view
        // already held by a shared_ptr.
        shown->backend()->showIn(view);
        shown->backend()->setVideoGravity(view->m_gravity);
    }
    return view;
}

MoviePlayerView::MoviePlayerView(std::shared_ptr<MoviePlayer> player)
    : m_player(std::move(player))
{
    setUserInteractionEnabled(false);
}

void MoviePlayerView::setVideoGravity(VideoGravity gravity)
{
    m_gravity = gravity;
    if (m_player)
        m_player->backend()->setVideoGravity(gravity);
}

} // namespace media
