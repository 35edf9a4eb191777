#pragma once
// DishBowl: the washing-up bowl of the last stage, an image view (its picture is the bowl's bottom)
// made by the scene's interface file. Over the bottom lie, back to front, the back foam (with its
// bubbles), whatever the bowl is given (washed pieces, rising bubbles; addSubview() puts every other
// child directly behind the front foam), the front foam (with its bubbles) and the rim. The two foams
// wobble gently for the bowl's whole life.
//
// It starts out of sight (moved down by its height plus 50 points, as a layer transform; the view
// itself is never hidden) and slides in and out when the scene asks: an animated slide holds where
// it starts for 2.0 s, then moves for 2.0 s. A request in the direction the bowl already goes
// (waiting, sliding or done) changes nothing; a request the other way replaces the slide. The
// delegate (held weakly) hears will-appear / will-disappear when a slide is asked for and
// did-appear / did-disappear when it has ended (at once when not animated); a replaced slide reports
// nothing. While in sight (not isBowlHidden) it takes touches anywhere, so pieces it holds outside its
// frame can still be dragged; while out of sight, or leaving, it takes none.
//
// washAccessory() sinks a piece into the water with a splash; animateBubbles() sends up two bubbles,
// at most one burst in any 0.6 s. It never decides by itself when to show, hide or wash. Main thread.

#include "table/DishBowlDelegate.h"

#include "catalogue/QMAudioPlayer.h"

#include "core/Clock.h"
#include "ui/Animation.h"
#include "ui/ImageView.h"

#include <memory>
#include <optional>
#include <vector>

class Accessory;

class DishBowl : public ui::ImageView, public ui::AnimationDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    // A bowl with its picture and layers at `frame`, wobbling, out of sight (no delegate is told).
    static std::shared_ptr<DishBowl> make(ui::Rect frame = {});
    explicit DishBowl(Token);

    std::shared_ptr<DishBowlDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<DishBowlDelegate> delegate) { m_delegate = std::move(delegate); }

    // --- Layers ---
    std::shared_ptr<ui::ImageView> const& foamBack() const { return m_foamBack; }
    std::shared_ptr<ui::ImageView> const& foamFront() const { return m_foamFront; }
    std::shared_ptr<ui::ImageView> const& bubblesBack() const { return m_bubblesBack; }
    std::shared_ptr<ui::ImageView> const& bubblesFront() const { return m_bubblesFront; }
    std::shared_ptr<ui::ImageView> const& rim() const { return m_rim; }

    // --- The slide ---
    // The target of the latest slide: true while out of sight or on the way out.
    bool isBowlHidden() const { return m_hidden; }
    void setHidden(bool hidden, bool animated);
    using ui::View::setHidden;
    static constexpr core::Duration slideDelay() { return std::chrono::seconds(2); }
    static constexpr core::Duration slideDuration() { return std::chrono::seconds(2); }

    // --- Washing ---
    // Splash; the piece becomes the bowl's (keeping its place on screen), can no longer be dragged,
    // and sinks in 3.5 s to 80 points below the middle of the bowl's bottom edge, where it goes.
    void washAccessory(std::shared_ptr<Accessory> const& piece);
    static constexpr core::Duration sinkDuration() { return std::chrono::milliseconds(3500); }
    // Two bubbles rise 200 points and fade; nothing when the last burst was 0.6 s ago or less.
    void animateBubbles();
    std::vector<std::shared_ptr<ui::ImageView>> const& bubbleViews() const { return m_bubbleViews; }
    // The bowl's own sound token (the applause as it leaves).
    SoundContext soundContext() const { return m_soundContext; }

    // --- ui::View ---
    // Every child but the bowl's own layers goes directly behind the front foam.
    void addSubview(std::shared_ptr<ui::View> const& view) override;
    bool pointInside(ui::Point point, ui::Event const* event) const override;

    // --- ui::AnimationDelegate: the end of a slide or of a rising bubble ---
    void animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished) override;

private:
    void addLayers();
    void startWobble();
    ui::AffineTransform transformForHidden(bool hidden) const;
    bool isSliding() const;
    void tellDelegateDidSlide();
    std::shared_ptr<ui::ImageView> makeBubble(char const* picture, bool leftOfCentre);

    std::shared_ptr<ui::ImageView> m_foamBack;
    std::shared_ptr<ui::ImageView> m_foamFront;
    std::shared_ptr<ui::ImageView> m_bubblesBack;
    std::shared_ptr<ui::ImageView> m_bubblesFront;
    std::shared_ptr<ui::ImageView> m_rim;
    std::vector<std::shared_ptr<ui::ImageView>> m_bubbleViews;
    std::optional<core::TimePoint> m_previousAnimationTime;
    bool m_hidden = false;
    bool m_slid = false; // a slide has been asked for (the first one always goes)
    std::weak_ptr<DishBowlDelegate> m_delegate;
    SoundContext const m_soundContext = SoundContext::make();
};
