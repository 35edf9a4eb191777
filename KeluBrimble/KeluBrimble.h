#pragma once
// KeluBrimble: the kit's single entry object for a host app. It makes the kit's two fonts available
// (once per process, before the first instance), sets up the cloud configuration (KDFirebase),
// reports the app going to the background ("App Closed") and becoming active (the "App Opened"
// timer), opens the kit's web page screen inside the host's screen or presented over it, and owns the
// two corner tiles, each made on its first show and then kept.
//
// Screens and tiles hang on the key window's root view controller: a page opened inline and the tiles
// become child controllers whose views go on top of the root controller's view; a modal page is
// presented from it without animation. Without a key window (or without the web page screen's
// interface file) a page does not open: one debug line and nothing else.
//
// The web page screen slot holds the screen opened last; the screen's deallocate block clears the slot
// when that screen closes, also when a newer screen was opened meanwhile (the newer one then stays
// open, unknown to the facade).
//
// One instance per core::Context, made on first use by sharedInstance(); it observes the application
// lifecycle notifications until it goes. Debug lines go through KDDebug::log(). Main thread only.

#include "KeluBrimble/CustomPlayerControllerDelegate.h"

#include "core/Clock.h"
#include "core/NotificationCenter.h"
#include "core/Object.h"
#include "core/ScheduledCall.h"

#include <filesystem>

#include <memory>
#include <string>
#include <string_view>

class KDWebViewController;
class KDPromoTileViewController;
class KDParentsTileViewController;
class CustomPlayerController;

namespace media {
class MoviePlayer;
class MoviePlayerView;
}

namespace ui {
class TapGestureRecognizer;
}

class KeluBrimble final
    : public core::Object
    , public CustomPlayerControllerDelegate {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr std::string_view kBlackFontFileName = "VAGRoundedStd-Black.otf";
    static constexpr std::string_view kLightFontFileName = "VAGRoundedStd-Light.otf";
    static constexpr std::string_view kAppClosedEvent = "App Closed";
    static constexpr std::string_view kAppOpenedEvent = "App Opened";

    // The kit's one-time set-up, run by the first sharedInstance(): registers the two fonts, the black
    // one first. Later calls do nothing.
    static void initialize();
    // Registers one font file of the kit bundle (file name with its extension) under its name without
    // the extension ("VAGRoundedStd-Black"); a debug line "Failed to load font: ..." when it cannot.
    // Answers whether the font was registered.
    static bool registerCustomFontWithName(std::string_view fileName);

    // The facade, made on first use.
    static std::shared_ptr<KeluBrimble> const& sharedInstance();
    // Sets up the cloud platform and starts observing the application's lifecycle.
    explicit KeluBrimble(Token);
    ~KeluBrimble() override;
    KeluBrimble(KeluBrimble const&) = delete;
    KeluBrimble& operator=(KeluBrimble const&) = delete;

    // --- Web pages ---
    void openURL(std::string const& url, bool modally);
    // `prefix` goes into the screen's host-bridge message names ("InvokeOn<prefix>WebViewWillAppear").
    void openURL(std::string const& url, bool modally, std::string const& messagePrefix);
    // Closes the stored screen; nothing when there is none.
    void closeWebView();

    // --- Corner tiles ---
    void showPromoTileWithURL(std::string const& url);
    // Nothing when the tile was never shown.
    void hidePromoTileAnimated(bool animated);
    void showParentsTileAnimated(bool animated);
    void hideParentsTileAnimated(bool animated);

    // --- Application lifecycle ---
    void didEnterBackground(core::Notification const& notification);
    void didBecomeActive(core::Notification const& notification);

    // --- Fields ---
    std::shared_ptr<KDWebViewController> const& webViewController() const { return m_webViewController; }
    void setWebViewController(std::shared_ptr<KDWebViewController> controller) { m_webViewController = std::move(controller); }
    std::shared_ptr<KDPromoTileViewController> const& promoTileViewController() const { return m_promoTileViewController; }
    void setPromoTileViewController(std::shared_ptr<KDPromoTileViewController> tile) { m_promoTileViewController = std::move(tile); }
    std::shared_ptr<KDParentsTileViewController> const& parentsTileViewController() const { return m_parentsTileViewController; }
    void setParentsTileViewController(std::shared_ptr<KDParentsTileViewController> tile) { m_parentsTileViewController = std::move(tile); }

private:
    std::shared_ptr<KDWebViewController> m_webViewController;
    std::shared_ptr<KDPromoTileViewController> m_promoTileViewController;
    std::shared_ptr<KDParentsTileViewController> m_parentsTileViewController;

    // --- Movie playback: its operations and fields follow here ---
public:
    // Movies: the host is paused (KDUnity) while one is set up and resumed once when it closes. A name
    // or path without an extension gets ".mp4"; a missing file is reported on the system log and the
    // movie then shows nothing. Starting a movie while one is set up replaces the fields' movie.
    static constexpr core::Duration kIntroSkipDelay = std::chrono::seconds(1);
    // The intro movie: `fileName` in the folder "Data/Raw" of the main bundle, over the whole root
    // view of the key window (filling it, cropped). It closes at its end, or at a tap on the root view
    // once the first second is over.
    void playIntroMovie(std::string const& fileName);
    // Where playIntroMovie() looks for `fileName`.
    static std::filesystem::path introMoviePath(std::string const& fileName);
    // A movie in the full-screen player screen (CustomPlayerController, white around the picture,
    // playback controls), presented from the key window's root without animation, starting
    // `startTimeSeconds` in (once the movie is ready to play), fitted whole or filling the screen. The
    // colour text is only logged. It plays until the user closes the screen.
    void playMovie(std::string const& path, std::string const& backgroundColor, double startTimeSeconds, bool aspectFit);
    void didFinishPlayingIntroMovie(core::Notification const& notification);
    void closeIntroVideo();
    // The skip tap's action.
    void handleTap(ui::TapGestureRecognizer& recognizer);
    // --- CustomPlayerControllerDelegate ---
    void didDismissCustomPlayerController() override;

    // Set exactly while a movie is set up.
    std::shared_ptr<media::MoviePlayer> const& avPlayer() const { return m_avPlayer; }
    // The intro's picture (kept after the intro closes, off the view tree).
    std::shared_ptr<media::MoviePlayerView> const& playerLayer() const { return m_playerLayer; }
    std::shared_ptr<CustomPlayerController> const& avPlayerViewController() const { return m_avPlayerViewController; }
    std::shared_ptr<ui::TapGestureRecognizer> const& tapGestureRecognizer() const { return m_tapGestureRecognizer; }

private:
    std::shared_ptr<media::MoviePlayer> m_avPlayer;
    std::shared_ptr<media::MoviePlayerView> m_playerLayer;
    std::shared_ptr<CustomPlayerController> m_avPlayerViewController;
    std::shared_ptr<ui::TapGestureRecognizer> m_tapGestureRecognizer;
    core::NotificationCenter::Token m_introEndObserver;
    core::ScheduledCall m_enableSkipTap;

    core::NotificationCenter::Token m_didEnterBackgroundObserver;
    core::NotificationCenter::Token m_didBecomeActiveObserver;
};
