#pragma once
// media::MoviePlayerView: where a MoviePlayer's picture shows - a view whose bounds the movie fills
// (aspect kept, letterboxed in black). Add it to a view tree like any view; while it is in a window
// and not hidden, the player's backend shows the picture at the view's place on the screen (the GTK
// backend moves its native widget with the view). Removing the view hides the picture; the player
// goes on playing. Main thread only.

#include "ui/View.h"

#include <memory>

namespace media {

class MoviePlayer;

class MoviePlayerView : public ui::View {
public:
    static std::shared_ptr<MoviePlayerView> make(std::shared_ptr<MoviePlayer> player);

    std::shared_ptr<MoviePlayer> const& player() const { return m_player; }

private:
    std::shared_ptr<MoviePlayer> m_player;
};

} // namespace media
