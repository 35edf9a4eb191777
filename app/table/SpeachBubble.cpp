/*
 * Lays out the speech bubble: the bubble art for each tail side, the content view centred in it,
 * and the frame that puts the tail on a given point. Each orientation looks up its picture, tail
 * anchor and content centre in one table, and both points are scaled by
 * DeviceScale::pictureScale() where they are used. Setting an orientation swaps the art and
 * re-places the current content. The setContentFor calls pick the content and askingType, and
 * showAtPoint positions, reparents and unhides the bubble.
 */
#include "table/SpeachBubble.h"

#include "catalogue/DeviceScale.h"
#include "catalogue/GameAssetManager.h"
#include "ui/Image.h"

#include <limits>

namespace {

struct OrientationArt {
    char const* picture;
    ui::Point tailAnchor;
    ui::Point contentCentre;
};

// Indexed by orientation; a value outside the three falls back to bottom-left.
constexpr OrientationArt kArt[] = {
    { "bottomleft.png", { 3, 117 }, { 102, 67 } },
    { "bottomright.png", { 173, 117 }, { 76, 66 } },
    { "topright.png", { 173, 20 }, { 71, 71 } },
};

OrientationArt const& artFor(SpeachBubbleOrientation orientation)
{
    // A negative or too-large orientation reads the bottom-left row instead of indexing past the
    // table.
    return orientation >= 0 && orientation < 3 ? kArt[orientation] : kArt[0];
}

ui::Size sizeOf(std::shared_ptr<ui::Image const> const& image)
{
    return image ? image->size() : ui::Size {};
}

} // namespace

SpeachBubble::SpeachBubble(Token)
{
    m_contentView = ui::ImageView::make();
    m_contentView->setContentMode(ui::ContentMode::Center);
}

std::shared_ptr<SpeachBubble> SpeachBubble::make()
{
    auto bubble = std::make_shared<SpeachBubble>(Token {});
    bubble->View::addSubview(bubble->m_contentView);
    bubble->setOrientation(SpeachBubbleOrientationBottomLeft);
    // Hidden from the start, so a bubble appears only through showAtPoint.
    bubble->setHidden(true);
    return bubble;
}

ui::Point SpeachBubble::tailAnchor(SpeachBubbleOrientation orientation)
{
    return artFor(orientation).tailAnchor;
}

ui::Point SpeachBubble::contentCentre(SpeachBubbleOrientation orientation)
{
    return artFor(orientation).contentCentre;
}

void SpeachBubble::setOrientation(SpeachBubbleOrientation orientation)
{
    m_orientation = orientation;
    setImage(ui::Image::named(artFor(orientation).picture));
    // Re-applies the current content so it moves to the new orientation's content centre; a null
    // content stays null.
    setContent(content());
}

std::shared_ptr<ui::Image const> const& SpeachBubble::content() const
{
    return m_contentView->image();
}

// Example: with a picture scale of 0.5, the bottom-left content centre (102, 67) becomes (51,
// 33.5), and a 40 x 30 picture gets the frame (31, 18.5, 40, 30).
void SpeachBubble::setContent(std::shared_ptr<ui::Image const> content)
{
    auto const size = sizeOf(content);
    // The art's points are the tablet drawing's; a phone's bubble is the same drawing, smaller.
    auto const centre = contentCentre(m_orientation) * DeviceScale::pictureScale();
    m_contentView->setImage(std::move(content));
    m_contentView->setFrame({ centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height });
}

void SpeachBubble::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        setHidden(true);
}

void SpeachBubble::setContentForCookie(std::int64_t design)
{
    // A design outside the int32 range gets no picture instead of a wrapped index.
    bool const known = design >= 0 && design <= std::numeric_limits<std::int32_t>::max();
    setContent(known ? GameAssetManager::sharedAssetManager().imageForTypeAndMode("cookies.mini", std::int32_t(design)) : nullptr);
    m_askingType = AccessoryTypeCookie;
}

void SpeachBubble::setContentForTeaPot()
{
    setContent(ui::Image::named("tekanna_mini.png"));
    m_askingType = AccessoryTypeCup;
}

void SpeachBubble::setContentForLemonadePot()
{
    setContent(ui::Image::named("saftkanna_mini.png"));
    m_askingType = AccessoryTypeCup;
}

void SpeachBubble::setContentForTissueDispenser()
{
    setContent(ui::Image::named("servetthallare_mini.png"));
    m_askingType = AccessoryTypeCup;
}

// Subtracting the scaled tail anchor from the point gives the frame origin. Example: the
// bottom-right anchor (173, 117) at scale 1 and the point (500, 400) give the origin (327, 283);
// the size stays the current bounds. The bubble is added to view only when it is not already
// there.
void SpeachBubble::showAtPoint(ui::Point point, std::shared_ptr<ui::View> const& view)
{
    if (!m_enabled || !view)
        return;
    auto const anchor = tailAnchor(m_orientation) * DeviceScale::pictureScale();
    auto const size = bounds().size;
    setFrame({ point.x - anchor.x, point.y - anchor.y, size.width, size.height });
    if (superview() != view)
        view->addSubview(sharedAs<SpeachBubble>());
    setHidden(false);
}

// Keeps the old centre, so new art of another size grows or shrinks about the same point.
void SpeachBubble::setImage(std::shared_ptr<ui::Image const> image)
{
    auto const centre = center();
    auto const size = sizeOf(image);
    ImageView::setImage(std::move(image));
    setFrame({ centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height });
}
