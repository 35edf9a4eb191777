/*
 * Builds the movie screen: loadView makes a black root view, the control bar along its bottom and
 * then the picture view beneath the bar, and layout sizes the picture around the bar. setPlayer
 * swaps the observed player and, once the view is loaded, rebuilds the picture view. The
 * play/pause title is recomputed after every toggle, player change, appearance and end
 * notification.
 */
#include "media/MoviePlayerViewController.h"

#include "media/MoviePlayer.h"
#include "media/MoviePlayerView.h"

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace media {

namespace {

constexpr double kButtonWidth = 120;
constexpr double kButtonHeight = 48;

// A button that shows its text in a label (buttons draw only pictures).
std::shared_ptr<ui::Label> addTitle(ui::Button& button, std::string text)
{
    auto label = ui::Label::make(button.bounds());
    label->setText(std::move(text));
    label->setFont(ui::Font::boldSystemFont(22));
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    label->setAutoresizingMask(ui::AutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight));
    button.addSubview(label);
    return label;
}

} // namespace

void MoviePlayerViewController::setPlayer(std::shared_ptr<MoviePlayer> player)
{
    // The same player keeps its view and its end observation; nothing is rebuilt.
    if (m_player == player)
        return;
    m_player = std::move(player);
    // Stops hearing the old player's end before observing the new one, and leaves no observation
    // at all for a null player.
    m_endObservation.reset();
    if (m_player) {
        m_endObservation = core::NotificationCenter::defaultCenter().observe(MoviePlayer::kDidPlayToEndNotification, m_player,
            [weak = weakAs<MoviePlayerViewController>()](core::Notification const&) {
                if (auto self = weak.lock())
                    self->updatePlayPauseTitle();
            });
    }
    // Before loading, the showPlayer call in loadView builds the picture view instead.
    if (isViewLoaded())
        showPlayer();
}

void MoviePlayerViewController::setVideoGravity(VideoGravity gravity)
{
    m_gravity = gravity;
    if (m_playerView)
        m_playerView->setVideoGravity(gravity);
}

void MoviePlayerViewController::setShowsPlaybackControls(bool shows)
{
    m_showsControls = shows;
    // layout hides or shows the bar and takes its height from the picture or gives it back.
    if (isViewLoaded())
        layout();
}

std::string MoviePlayerViewController::playPauseTitle() const
{
    return m_playPauseLabel ? m_playPauseLabel->text() : std::string();
}

void MoviePlayerViewController::togglePlayback()
{
    // Without a player the button does nothing and its title stays Play.
    if (!m_player)
        return;
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
    updatePlayPauseTitle();
}

void MoviePlayerViewController::done()
{
    dismissViewController(false);
}

void MoviePlayerViewController::loadView()
{
    ui::ViewController::loadView();
    view()->setBackgroundColor(ui::Color::black());
    // The bar must exist before showPlayer, which inserts the picture view below it and calls
    // layout, which dereferences it.
    buildControlBar();
    showPlayer();
}

void MoviePlayerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    updatePlayPauseTitle(); // the player may have been started after the view was made
}

void MoviePlayerViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    updatePlayPauseTitle(); // or while it was being presented
}

void MoviePlayerViewController::buildControlBar()
{
    auto const bounds = view()->bounds();
    // Sits on the bottom edge; the flexible top margin keeps it there when the root view's height
    // changes.
    m_controlBar = ui::View::make({ 0, bounds.height() - kControlBarHeight, bounds.width(), kControlBarHeight });
    m_controlBar->setBackgroundColor(ui::Color::white(0.1, 0.9));
    m_controlBar->setAutoresizingMask(ui::AutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin));
    // Centres the buttons vertically in the bar: (64 - 48) / 2 = 8.
    double const y = (kControlBarHeight - kButtonHeight) / 2;

    m_doneButton = ui::Button::make({ 12, y, kButtonWidth, kButtonHeight });
    addTitle(*m_doneButton, "Done");
    m_doneButton->addAction(ui::ControlEvent::TouchUpInside, [weak = weakAs<MoviePlayerViewController>()](ui::Button&) {
        if (auto self = weak.lock())
            self->done();
    });
    m_controlBar->addSubview(m_doneButton);

    // Centred horizontally: in a 320-wide view x is (320 - 120) / 2 = 100, and the flexible side
    // margins keep it centred on resize.
    m_playPauseButton = ui::Button::make({ (bounds.width() - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight });
    m_playPauseButton->setAutoresizingMask(ui::AutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin));
    // Only this label is kept, since updatePlayPauseTitle rewrites it; the Done title never
    // changes.
    m_playPauseLabel = addTitle(*m_playPauseButton, "Play");
    m_playPauseButton->addAction(ui::ControlEvent::TouchUpInside, [weak = weakAs<MoviePlayerViewController>()](ui::Button&) {
        if (auto self = weak.lock())
            self->togglePlayback();
    });
    m_controlBar->addSubview(m_playPauseButton);
    view()->addSubview(m_controlBar);
}

void MoviePlayerViewController::showPlayer()
{
    // Each call makes a fresh view, and the player's latest view is the one that shows it, so the
    // old one is taken out of the tree.
    if (m_playerView)
        m_playerView->removeFromSuperview();
    m_playerView = m_player ? MoviePlayerView::make(m_player) : nullptr;
    if (m_playerView) {
        m_playerView->setVideoGravity(m_gravity);
        m_playerView->setClipsToBounds(true);
        // Below the bar, so the bar stays in front in the view order.
        view()->insertSubviewBelow(m_playerView, *m_controlBar);
    }
    layout();
    updatePlayPauseTitle();
}

void MoviePlayerViewController::layout()
{
    auto const bounds = view()->bounds();
    m_controlBar->setHidden(!m_showsControls);
    double const barHeight = m_showsControls ? kControlBarHeight : 0;
    if (m_playerView) {
        // With controls the picture stops at the bar: a 768-high view gives a 704-high picture;
        // without them it takes the full height.
        m_playerView->setFrame({ 0, 0, bounds.width(), bounds.height() - barHeight });
        m_playerView->setAutoresizingMask(ui::AutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight));
    }
}

// Does nothing before the view is loaded, when the label is null; with no player the title is
// Play.
void MoviePlayerViewController::updatePlayPauseTitle()
{
    // What a touch would do next.
    if (m_playPauseLabel)
        m_playPauseLabel->setText(m_player && m_player->isPlaying() ? "Pause" : "Play");
}

} // namespace media
