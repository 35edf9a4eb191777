#include "media/MoviePlayerView.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerBackend.h"

#include "ui/Layer.h"
#include "ui/Window.h"

#include <algorithm>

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

std::optional<MoviePlayerView::Placement> MoviePlayerView::placement(core::TimePoint now) const
{
    auto window = this->window();
    if (!window || window != std::static_pointer_cast<ui::View>(ui::Window::keyWindow()))
        return std::nullopt;

    // Up to the root, as the render tree composes it: the root's own geometry is the screen's.
    ui::AffineTransform toScreen = ui::AffineTransform::identity();
    ui::Rect bounds;
    double opacity = 1;
    std::shared_ptr<ui::View const> holder; // keeps each superview alive while it is read
    for (ui::View const* view = this; view;) {
        ui::Layer const& layer = view->layer();
        if (layer.isHidden())
            return std::nullopt;
        ui::LayerState const state = layer.hasAnimations() ? layer.presentationAt(now) : layer.model();
        if (state.opacity <= 0)
            return std::nullopt;
        opacity *= std::min(1.0, state.opacity);
        if (view == this)
            bounds = state.bounds;
        holder = view->superview();
        if (!holder)
            break;
        ui::Point const c = state.bounds.center();
        toScreen = toScreen.concat(ui::AffineTransform::makeTranslation(-c.x, -c.y)
                                       .concat(state.transform)
                                       .concat(ui::AffineTransform::makeTranslation(state.position.x, state.position.y)));
        view = holder.get();
    }
    return Placement { toScreen.apply(bounds), opacity };
}

} // namespace media
