#pragma once
// media::MoviePlayerViewController: a screen that shows a MoviePlayer's picture over the whole screen,
// usually presented modally, with playback controls in a bar along its bottom edge: a play/pause
// button and a "Done" button that dismisses the screen. The bar lies beside the picture, not over it,
// since the picture's native widget would cover views drawn above it. Without controls the picture
// fills the screen. The view's background colour shows where the picture leaves room.
//
// The screen plays nothing by itself: whoever sets the player starts and stops it. The play/pause
// button plays or pauses the player and shows what a touch would do next ("Play" or "Pause"); it
// follows the player's end too. Picture-in-picture does not exist here; the flag is only kept.
// Main thread only.

#include "media/VideoGravity.h"

#include "ui/ViewController.h"

#include "core/NotificationCenter.h"

#include <memory>

namespace ui {
class Button;
class Label;
class View;
}

namespace media {

class MoviePlayer;
class MoviePlayerView;

class MoviePlayerViewController : public ui::ViewController {
public:
    static constexpr double kControlBarHeight = 64;

    MoviePlayerViewController() = default;

    std::shared_ptr<MoviePlayer> const& player() const { return m_player; }
    // Shows `player` (null: nothing) from now on.
    void setPlayer(std::shared_ptr<MoviePlayer> player);

    VideoGravity videoGravity() const { return m_gravity; }
    void setVideoGravity(VideoGravity gravity);

    bool showsPlaybackControls() const { return m_showsControls; }
    void setShowsPlaybackControls(bool shows);

    bool allowsPictureInPicturePlayback() const { return m_allowsPictureInPicture; }
    void setAllowsPictureInPicturePlayback(bool allows) { m_allowsPictureInPicture = allows; }

    // The parts of the screen (null before the view is loaded; the picture view also without a player).
    std::shared_ptr<MoviePlayerView> const& playerView() const { return m_playerView; }
    std::shared_ptr<ui::View> const& controlBar() const { return m_controlBar; }
    std::shared_ptr<ui::Button> const& playPauseButton() const { return m_playPauseButton; }
    std::shared_ptr<ui::Button> const& doneButton() const { return m_doneButton; }
    // The play/pause button's text on screen now (empty before the view is loaded).
    std::string playPauseTitle() const;

    // The controls' actions (also for code that acts for the user).
    void togglePlayback();
    void done();

    // --- ui::ViewController ---
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void buildControlBar();
    void showPlayer();
    void layout();
    void updatePlayPauseTitle();

    std::shared_ptr<MoviePlayer> m_player;
    std::shared_ptr<MoviePlayerView> m_playerView;
    std::shared_ptr<ui::View> m_controlBar;
    std::shared_ptr<ui::Button> m_playPauseButton;
    std::shared_ptr<ui::Label> m_playPauseLabel;
    std::shared_ptr<ui::Button> m_doneButton;
    core::NotificationCenter::Token m_endObservation;
    VideoGravity m_gravity = VideoGravity::ResizeAspect;
    bool m_showsControls = true;
    bool m_allowsPictureInPicture = true;
};

} // namespace media
