#pragma once
// SpeachBubble: a guest's speech bubble, an image view of the bubble art (one picture per tail side)
// with one child, the content view, that shows what the guest asks for - a drink (tea or lemonade),
// a cookie of one design, or a tissue. askingType says what kind of piece answers the request: a cup
// for drinks and tissues, a cookie for cookies. The bubble is hidden while no request is up; a
// disabled bubble never shows. Owned by its place mat and shown in the scene view. Main thread only.

#include "table/GameTypes.h"

#include "ui/ImageView.h"

#include <cstdint>
#include <memory>

enum SpeachBubbleOrientation : std::int32_t {
    SpeachBubbleOrientationBottomLeft = 0,
    SpeachBubbleOrientationBottomRight = 1,
    SpeachBubbleOrientationTopRight = 2,
};

class SpeachBubble : public ui::ImageView {
    struct Token {
        explicit Token() = default;
    };

public:
    // Bottom-left orientation, hidden, enabled.
    static std::shared_ptr<SpeachBubble> make();
    explicit SpeachBubble(Token);

    // The point of the bubble art that sits on the spot the guest points at, and where the middle
    // of the content goes, both in the tablet drawing's own coordinates (a phone's bubble is the same
    // drawing, smaller by DeviceScale::pictureScale(), and scales them with it).
    static ui::Point tailAnchor(SpeachBubbleOrientation orientation);
    static ui::Point contentCentre(SpeachBubbleOrientation orientation);

    SpeachBubbleOrientation orientation() const { return m_orientation; }
    // The bubble art of `orientation` (the bubble takes its size about its centre) with the content
    // moved to the new content centre.
    void setOrientation(SpeachBubbleOrientation orientation);
    std::shared_ptr<ui::Image const> const& content() const;
    void setContent(std::shared_ptr<ui::Image const> content);
    std::shared_ptr<ui::ImageView> const& contentView() const { return m_contentView; }
    AccessoryType askingType() const { return m_askingType; }
    bool isEnabled() const { return m_enabled; }
    // Disabling hides the bubble; enabling does not show it.
    void setEnabled(bool enabled);

    // The requests: the content picture and what answers it. A cookie design without a picture in
    // "cookies.mini" leaves the content empty.
    void setContentForCookie(std::int64_t design);
    void setContentForTeaPot();
    void setContentForLemonadePot();
    void setContentForTissueDispenser();

    // Puts the tail anchor on `point` of `view` (the bubble moves into `view`) and shows the bubble;
    // nothing when disabled.
    void showAtPoint(ui::Point point, std::shared_ptr<ui::View> const& view);

    // The image view's picture; the bubble takes the picture's size about its centre.
    void setImage(std::shared_ptr<ui::Image const> image) override;

private:
    SpeachBubbleOrientation m_orientation = SpeachBubbleOrientationBottomLeft;
    std::shared_ptr<ui::ImageView> m_contentView;
    AccessoryType m_askingType = AccessoryTypeUnknown;
    bool m_enabled = true;
};
