#pragma once
// MenuViewController: the main menu, the app's one screen under the intro and the play scenes. Its
// view and two buttons come from the interface file "MenuViewController": the play button opens a new
// play scene, the parents' button leads through the year-of-birth gate to the maker's parents' page.
//
// Layout (viewDidLoad): the play button is scaled and moved from the 768 x 1024 canvas to the screen
// (DeviceScale); the parents' button is removed when "ForParentsEnabledKey" reads NO. Each time the
// menu has appeared (after the intro, after every play scene) it asks the promotion service for the
// tile, while "CrossPromotionEnabledKey" reads YES.
//
// The parents' page lies at "https://<host>/for-parents/kelu-zorbel/", its host the setting
// "ParentsPageHost" (services::Settings); a loopback host (the local stand-in, "127.0.0.1:8080") is
// asked over plain http. The menu lives as long as the process. Main thread only.

#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class View;
}

inline constexpr char const* kSoundEnabledKey = "SoundEnabledKey";
inline constexpr char const* kCrossPromotionEnabledKey = "CrossPromotionEnabledKey";
inline constexpr char const* kForParentsEnabledKey = "ForParentsEnabledKey";
inline constexpr char const* kLaunchCountKey = "LaunchCountKey";

class MenuViewController final : public ui::ViewController {
public:
    MenuViewController() = default;

    static constexpr char const* kParentsPageHostSetting = "ParentsPageHost";
    static constexpr char const* kParentsPagePath = "/for-parents/kelu-zorbel/";
    // How long after the menu has appeared the promotion tile shows, in seconds.
    static constexpr float kPromoTileDelay = 0.5f;

    // The parents' page address from the settings; nothing (and a system log line) when the host
    // setting is missing or is not a host name.
    static std::optional<std::string> parentsPageAddress();

    std::shared_ptr<ui::Button> const& playButton() const { return m_playButton; }
    std::shared_ptr<ui::Button> const& forParentsButton() const { return m_forParentsButton; }

    // --- Actions ---
    // Hides the promotion tile and presents a new play scene, full screen, cross-dissolving.
    void playGame();
    // Logs the click and shows the parental gate; its answer logs the outcome and, after an accepted
    // year, opens the parents' page inline.
    void parentsButtonPressed();
    void hidePromoTile();
    // Fades `view` out over 0.5 s, then takes it off its superview.
    static void hideSplash(std::shared_ptr<ui::View> const& view);

    // --- ui::ViewController ---
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;
    ActionHandler actionNamed(std::string const& name) override;

private:
    static void parentsGateCompletion();
    static void parentsGateFailure();

    std::shared_ptr<ui::Button> m_forParentsButton;
    std::shared_ptr<ui::Button> m_playButton;
};
