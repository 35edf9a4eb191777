/*
 * Computes a view's screen rectangle and combined opacity by walking from the view up through its
 * superviews. Each layer's transform is composed, using presentation values while it animates.
 * Nothing is returned if the view is outside the key window, or if any layer on the path is hidden
 * or fully transparent.
 */
#include "shell/MoviePlacement.h"

#include "ui/Layer.h"
#include "ui/Window.h"

#include <algorithm>
#include <memory>

namespace shell {

std::optional<MoviePlacement> MoviePlacement::of(ui::View const& view, core::TimePoint now)
{
    auto window = view.window();
    auto key = ui::Window::keyWindow();
    if (!window || window.get() != key.get())
        return std::nullopt;

    // Up to the root, as the render tree composes it: the root's own geometry is the screen's.
    ui::AffineTransform toScreen = ui::AffineTransform::identity();
    ui::Rect bounds;
    double opacity = 1;
    std::shared_ptr<ui::View const> parent; // keeps each superview alive while it is read
    for (ui::View const* current = &view; current;) {
        ui::Layer const& layer = current->layer();
        if (layer.isHidden())
            return std::nullopt;
        ui::LayerState const state = layer.hasAnimations() ? layer.presentationAt(now) : layer.model();
        if (state.opacity <= 0)
            return std::nullopt;
        // Opacities multiply, each clamped to 1: a view at 0.5 under a parent at 0.5 gives 0.25.
        opacity *= std::min(1.0, state.opacity);
        if (current == &view)
            bounds = state.bounds;
        parent = current->superview();
        // The root's state is never composed.
        if (!parent)
            break;
        // Each layer maps its bounds' centre to its position through its transform: bounds
        // 0,0,100,50 at 200,300 shift by -50,-25, take the transform, then move by 200,300.
        ui::Point const c = state.bounds.center();
        toScreen = toScreen.concat(ui::AffineTransform::makeTranslation(-c.x, -c.y)
                                       .concat(state.transform)
                                       .concat(ui::AffineTransform::makeTranslation(state.position.x, state.position.y)));
        current = parent.get();
    }
    return MoviePlacement { toScreen.apply(bounds), opacity };
}

} // namespace shell
