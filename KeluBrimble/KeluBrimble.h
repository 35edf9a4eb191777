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

#include "core/NotificationCenter.h"
#include "core/Object.h"

#include <memory>
#include <string>
#include <string_view>

class KDWebViewController;
class KDPromoTileViewController;
class KDParentsTileViewController;

class KeluBrimble final : public core::Object {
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

    core::NotificationCenter::Token m_didEnterBackgroundObserver;
    core::NotificationCenter::Token m_didBecomeActiveObserver;
};
