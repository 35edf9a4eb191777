/*
 * Shows a promotion tile whose picture arrives asynchronously. showPromoWithURL marks the tile
 * visible, makes sure the view and button exist, and asks the shared remote loader for the
 * picture. The completion turns the pixel rows into an image at screen scale, stores it in the
 * button and calls pictureLoaded. pictureLoaded re-reads m_stateVisible before sliding the tile up
 * from just below its anchor. hidePromoAnimated clears that flag first, so a hide that arrives
 * during the load wins.
 */
#include "KeluBrimble/KDPromoTileViewController.h"

#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDDeviceInfo.h"

#include "net/RemoteImageLoader.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/View.h"

#include "core/Log.h"

#include <chrono>

namespace {

constexpr auto kSlideDuration = std::chrono::milliseconds(200);

// Returns a copy of the rect with only its origin shifted; the size stays unchanged.
ui::Rect movedBy(ui::Rect rect, double dx, double dy)
{
    rect.origin.x += dx;
    rect.origin.y += dy;
    return rect;
}

} // namespace

KDPromoTileViewController::KDPromoTileViewController()
{
    setTileAlignment(KDTileAlignmentBottomRight);
    setCallback(kCallback);
}

void KDPromoTileViewController::showPromoWithURL(std::string const& url)
{
    KDDebug::log("Showing promo with URL: " + url);
    m_stateVisible = true;
    // The button is created when the view loads, so it must exist before the completion sets the
    // image on it.
    loadViewIfNeeded();
    // The completion holds the tile until it has run.
    net::RemoteImageLoader::shared().load(url, [self = sharedAs<KDPromoTileViewController>()](core::Result<net::RemoteImageLoader::Picture> loaded) {
        std::shared_ptr<ui::Image const> picture;
        std::string error;
        if (!loaded) {
            error = loaded.error();
        } else {
            auto const& rows = **loaded;
            picture = ui::Image::fromRgbRows(rows.width, rows.height, rows.rowStride, rows.hasAlpha, rows.bytes.data(), rows.bytes.size(),
                KDDeviceInfo::facts().screenScale());
            if (!picture)
                error = "the picture cannot be drawn";
        }
        // The button shows the picture whatever happens next, as a later show would find it.
        if (picture)
            self->button()->setImage(picture, ui::ControlState::Normal);
        // `failed` is derived from the image itself, so both a load error and a picture that
        // cannot be drawn take the failure path.
        self->pictureLoaded(!picture, error);
    });
}

void KDPromoTileViewController::pictureLoaded(bool failed, std::string const& error)
{
    // A hide issued while the picture was loading cleared the flag, so the tile stays hidden.
    if (!m_stateVisible) {
        KDDebug::log("State is hidden - won't show promo tile");
        return;
    }
    if (failed) {
        core::Log::system("Couldnt load promo image, not showing button: " + error);
        return;
    }
    // The image is read back from the button, where the completion stored it just before calling
    // here.
    auto picture = button()->image(ui::ControlState::Normal);
    double const scale = KDDeviceInfo::facts().screenScale();
    // Pixels are converted to points: a 300 by 150 pixel picture at scale 2 becomes 150 by 75
    // points.
    double const width = picture->pixelWidth() / scale;
    double const height = picture->pixelHeight() / scale;

    // With the anchor at (1024, 768), start is {874, 768, 150, 75}, just below the bottom edge,
    // and end is {874, 693}, flush in the corner. In landscape, both rects shift 37.5 points to
    // the left.
    ui::Rect start { anchor().x - width, anchor().y, width, height };
    ui::Rect end = movedBy(start, 0, -height);
    if (isStatusBarLandscape()) {
        start = movedBy(start, -width / 4, 0);
        end = movedBy(end, -width / 4, 0);
    }

    auto tileView = view();
    tileView->layer().removeAllAnimations();
    // The view is unhidden before the slide so that the motion is visible.
    tileView->setHidden(false);
    button()->setUserInteractionEnabled(true);
    tileView->setFrame(start);
    KDDebug::log("Animate promo tile from: " + ui::textFromRect(start) + " to: " + ui::textFromRect(end));
    ui::View::animate(kSlideDuration, [&] { tileView->setFrame(end); });
}

void KDPromoTileViewController::hidePromoAnimated(bool animated)
{
    // The flag is cleared first so that a load still in flight will not show the tile afterwards.
    m_stateVisible = false;
    auto tileView = view();
    // The target is the current frame moved down by its own height, which puts a shown tile back
    // just below the edge.
    ui::Rect const target = movedBy(tileView->frame(), 0, tileView->frame().size.height);
    tileView->layer().removeAllAnimations();
    // Without animation the tile is moved, hidden and made untouchable at once, with no completion
    // involved.
    if (!animated) {
        tileView->setFrame(target);
        tileView->setHidden(true);
        button()->setUserInteractionEnabled(false);
        return;
    }
    ui::View::animate(kSlideDuration, [&] { tileView->setFrame(target); },
        [self = sharedAs<KDPromoTileViewController>()](bool finished) {
            if (!finished)
                return;
            self->view()->setHidden(true);
            self->button()->setUserInteractionEnabled(false);
        });
}
