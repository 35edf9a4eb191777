#pragma once
// shell::MoviePlacement: where a view is on the screen at a moment, for a native widget that has
// to sit exactly over it (the movie picture): the bounding box of the view's bounds in screen points
// and its opacity, both from the presentation (on-screen) values of the view and its superviews, so an
// animated move or fade is followed frame by frame - the same composition the render tree makes.
// Nothing while the view is not in the key window, or it or a superview is hidden or transparent.
// Main thread only.

#include "ui/Geometry.h"

#include "core/Clock.h"

#include <optional>

namespace ui {
class View;
}

namespace shell {

struct MoviePlacement {
    ui::Rect screenFrame;
    double opacity = 1; // the view's opacity times its superviews'
    bool operator==(MoviePlacement const&) const = default;

    static std::optional<MoviePlacement> of(ui::View const& view, core::TimePoint now);
};

} // namespace shell
