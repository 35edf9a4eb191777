#pragma once
// media::MoviePlayerView: where a MoviePlayer's picture shows - a view whose bounds the movie fills,
// aspect kept; in the bars beside the picture the view's own background colour (clear by default)
// shows what lies behind. Like a layer it takes no touches: they go to the views below it. Add it to
// a view tree like any view; while it is in the key window, not hidden and not transparent (nor any
// of its superviews), the player's backend shows the picture at the view's place on the screen (the
// GTK backend moves a native widget over the canvas with the view, animations included; that widget
// covers whatever the tree draws above the view). Removing the view hides the picture; the player
// goes on playing. The player's latest view is the one that shows it. Main thread only.

#include "ui/Geometry.h"
#include "ui/View.h"

#include "core/Clock.h"

#include <memory>
#include <optional>

namespace media {

class MoviePlayer;

class MoviePlayerView : public ui::View {
public:
    // Owns `player` (which may be null: the view then shows nothing) and becomes where it shows.
    static std::shared_ptr<MoviePlayerView> make(std::shared_ptr<MoviePlayer> player);
    explicit MoviePlayerView(std::shared_ptr<MoviePlayer> player);

    std::shared_ptr<MoviePlayer> const& player() const { return m_player; }

    // Where the picture goes on the screen at `now`, from the presentation (on-screen) values of
    // this view and its superviews, the way the renderer places the view.
    struct Placement {
        ui::Rect screenFrame; // the bounding box of the view's bounds, in screen points
        double opacity = 1;   // the view's opacity times its superviews'
        bool operator==(Placement const&) const = default;
    };
    // Nothing while the view is not in the key window or is hidden or transparent, itself or above.
    std::optional<Placement> placement(core::TimePoint now) const;

private:
    std::shared_ptr<MoviePlayer> m_player;
};

} // namespace media
