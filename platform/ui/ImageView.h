#pragma once
// ui::ImageView: a view that shows a picture (or, while highlighted, its highlighted picture) as its
// content mode says, or plays a list of pictures as a frame animation. Made with a picture it takes
// the picture's size in points; setImage() later does not resize. Image views take no touches by
// default (user interaction off).
//
// Frame animation: startAnimating() plays animationImages over imageAnimationDuration (0: 1/30 s per
// picture), imageAnimationRepeatCount times (0: without end), then shows the still picture again.
// Starting one that runs already does not restart it. The frame shown is a pure function of the run
// loop's time since the start. (The frame-animation settings carry "image" in their names so that
// they never hide View's static animation-block settings in subclasses.)

#include "ui/Animator.h"
#include "ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class Image;

class ImageView : public View, public AnimatedContent {
public:
    explicit ImageView(std::shared_ptr<Image const> image = nullptr);
    explicit ImageView(Rect frame);
    static std::shared_ptr<ImageView> make(std::shared_ptr<Image const> image = nullptr)
    {
        return std::make_shared<ImageView>(std::move(image));
    }

    std::shared_ptr<Image const> const& image() const { return m_image; }
    virtual void setImage(std::shared_ptr<Image const> image);
    std::shared_ptr<Image const> const& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image const> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    std::vector<std::shared_ptr<Image const>> const& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<Image const>> images);
    core::Duration imageAnimationDuration() const { return m_animationDuration; }
    void setImageAnimationDuration(core::Duration duration) { m_animationDuration = duration; }
    int imageAnimationRepeatCount() const { return m_repeatCount; }
    void setImageAnimationRepeatCount(int count) { m_repeatCount = count; }
    virtual void startAnimating();
    virtual void stopAnimating();
    bool isAnimating() const override;

    // The picture on screen at `now` (a frame while animating, else the still picture).
    std::shared_ptr<Image const> displayedImage(core::TimePoint now) const;

    Size sizeThatFits(Size size) const override;
    void fillRenderNode(RenderNode& node, RenderContext const& context) const override;

private:
    core::Duration cycleDuration() const;

    std::shared_ptr<Image const> m_image;
    std::shared_ptr<Image const> m_highlightedImage;
    bool m_highlighted = false;
    std::vector<std::shared_ptr<Image const>> m_animationImages;
    core::Duration m_animationDuration {};
    int m_repeatCount = 0;
    bool m_animating = false;
    core::TimePoint m_animationStart;
};

} // namespace ui
