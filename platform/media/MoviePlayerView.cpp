#include "media/MoviePlayerView.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerBackend.h"

namespace media {

std::shared_ptr<MoviePlayerView> MoviePlayerView::make(std::shared_ptr<MoviePlayer> player)
{
    auto view = std::make_shared<MoviePlayerView>(std::move(player));
    if (auto const& shown = view->m_player)
        shown->backend()->showIn(view);
    return view;
}

MoviePlayerView::MoviePlayerView(std::shared_ptr<MoviePlayer> player)
    : m_player(std::move(player))
{
    setUserInteractionEnabled(false);
}

} // namespace media
