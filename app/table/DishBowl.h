#pragma once
// DishBowl: the washing-up bowl of the last stage, an image view made by the scene's interface file.
// It starts out of sight (moved down by its height plus 50 points, as a layer transform; the view
// itself is never hidden) and slides in and out when the scene asks: an animated slide waits 2.0 s,
// then moves for 2.0 s. Its delegate (held weakly) hears will-appear / will-disappear at the moment a
// slide is asked for and did-appear / did-disappear when it has ended (at once when not animated); a
// slide replaced by a newer one reports nothing. While in sight (not bowlHidden) it takes touches
// anywhere, so pieces it holds outside its frame can still be dragged; while out of sight it takes
// none. animateBubbles() sends up two bubbles, at most one burst in any 0.6 s. Main thread only.

#include "table/DishBowlDelegate.h"

#include "core/Clock.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"

#include <memory>
#include <optional>
#include <vector>

class DishBowl : public ui::ImageView, public ui::AnimationDelegate {
public:
    explicit DishBowl(std::shared_ptr<ui::Image const> image = nullptr);
    // A bowl with its picture, out of sight.
    static std::shared_ptr<DishBowl> make();

    std::shared_ptr<DishBowlDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DishBowlDelegate> delegate) { m_delegate = std::move(delegate); }

    // The target of the latest slide: true while out of sight or on the way out.
    bool isBowlHidden() const { return m_hidden; }
    void setHidden(bool hidden, bool animated);
    using ui::View::setHidden;

    // Two bubbles rise 200 points and fade; nothing when the last burst was 0.6 s ago or less.
    void animateBubbles();
    std::vector<std::shared_ptr<ui::ImageView>> const& bubbleViews() const { return m_bubbleViews; }

    bool pointInside(ui::Point point, ui::Event const* event) const override;

    // --- ui::AnimationDelegate: the end of a slide ---
    void animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished) override;

    static constexpr core::Duration slideDelay() { return std::chrono::seconds(2); }
    static constexpr core::Duration slideDuration() { return std::chrono::seconds(2); }

private:
    ui::AffineTransform transformForHidden(bool hidden) const;
    void tellDelegateDidSlide();
    std::shared_ptr<ui::ImageView> makeBubble(char const* picture, bool leftOfCentre);

    std::weak_ptr<DishBowlDelegate> m_delegate;
    bool m_hidden = false;
    std::vector<std::shared_ptr<ui::ImageView>> m_bubbleViews;
    std::optional<core::TimePoint> m_previousAnimationTime;
};
