#pragma once
// media::MoviePlayerView: where a MoviePlayer's picture shows - a view whose bounds the movie fills,
// aspect kept; in the bars beside the picture the view's own background colour (clear by default)
// shows what lies behind. With the gravity ResizeAspectFill the picture fills the bounds instead,
// cropped. Like a layer it takes no touches: they go to the views below it. Add it to
// a view tree like any view; while it is in the key window and neither it nor a superview is hidden
// or transparent, the player's backend shows the picture at the view's place on the screen (the GTK
// backend moves a native widget over the canvas with the view, animations included; that widget
// covers whatever the tree draws above the view). Removing the view hides the picture; the player
// goes on playing. The player's latest view is the one that shows it. Main thread only.

#include "media/VideoGravity.h"

#include "ui/View.h"

#include <memory>

namespace media {

class MoviePlayer;

class MoviePlayerView : public ui::View {
public:
    // Owns `player` (which may be null: the view then shows nothing) and becomes where it shows.
    static std::shared_ptr<MoviePlayerView> make(std::shared_ptr<MoviePlayer> player);
    explicit MoviePlayerView(std::shared_ptr<MoviePlayer> player);

    std::shared_ptr<MoviePlayer> const& player() const { return m_player; }
    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity);

private:
    std::shared_ptr<MoviePlayer> m_player;
    VideoGravity m_gravity = VideoGravity::ResizeAspect;
};

} // namespace media
