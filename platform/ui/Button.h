#pragma once
// ui::Button: a custom button - a picture per state, or nothing at all (an invisible touch area) -
// with actions for its touch events. It handles its own touches (they do not go on to the superview):
// a touch going down highlights it, moving out of the bounds un-highlights it and moving back in
// highlights it again, lifting inside fires the touch-up-inside actions. A highlighted button without
// a picture of its own for that state shows its picture darkened, so a finger on it is seen. A disabled button ignores
// touches. Actions run with the button kept alive, in the order they were added; adding or removing
// actions from inside an action is safe. Main thread only.

#include "ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Image;

enum class ControlState { Normal, Highlighted, Disabled, Selected };
enum class ControlEvent { TouchDown, TouchUpInside, TouchUpOutside, TouchCancel };

class Button : public View {
public:
    using Action = std::function<void(Button&)>;

    explicit Button(Rect frame = {});
    static std::shared_ptr<Button> make(Rect frame = {}) { return std::make_shared<Button>(frame); }

    // The picture for a state; states without one show the normal picture.
    void setImage(std::shared_ptr<Image const> image, ControlState state = ControlState::Normal);
    std::shared_ptr<Image const> image(ControlState state) const;
    // The picture of the current state (what currentImage() falls back to is drawn darkened while
    // highlighted).
    std::shared_ptr<Image const> currentImage() const;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // Answers an id for removeAction().
    std::uint64_t addAction(ControlEvent event, Action action);
    void removeAction(std::uint64_t id);
    void removeAllActions();
    // Fires the actions of `event` (also for code that taps the button on the user's behalf).
    void sendActions(ControlEvent event);

    void touchesBegan(TouchSet const& touches, Event const* event) override;
    void touchesMoved(TouchSet const& touches, Event const* event) override;
    void touchesEnded(TouchSet const& touches, Event const* event) override;
    void touchesCancelled(TouchSet const& touches, Event const* event) override;

    Size sizeThatFits(Size size) const override;
    void fillRenderNode(RenderNode& node, RenderContext const& context) const override;

private:
    bool isInside(TouchSet const& touches) const;
    // `image` darkened, made once per picture.
    std::shared_ptr<Image const> darkened(std::shared_ptr<Image const> const& image) const;

    struct Registration {
        std::uint64_t id;
        ControlEvent event;
        std::shared_ptr<Action> action;
    };
    std::shared_ptr<Image const> m_images[4];
    std::vector<Registration> m_actions;
    std::uint64_t m_lastActionId = 0;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_tracking = false;
    mutable std::weak_ptr<Image const> m_darkenedSource;
    mutable std::shared_ptr<Image const> m_darkened;
};

} // namespace ui
