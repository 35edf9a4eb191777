#pragma once
// CustomPlayerController: the kit's full-screen movie screen, the platform's movie screen with its
// playback controls. Each time it is about to go off screen (its "Done" button, or whoever presented
// it dismissing it) it first does the platform's handling and then tells its delegate, which is held
// weakly. Main thread only.

#include "KeluBrimble/CustomPlayerControllerDelegate.h"

#include "media/MoviePlayerViewController.h"

#include <memory>

class CustomPlayerController final : public media::MoviePlayerViewController {
public:
    CustomPlayerController() = default;

    std::shared_ptr<CustomPlayerControllerDelegate> customDelegate() const { return m_customDelegate.lock(); }
    void setCustomDelegate(std::weak_ptr<CustomPlayerControllerDelegate> delegate) { m_customDelegate = std::move(delegate); }

    // --- ui::ViewController ---
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<CustomPlayerControllerDelegate> m_customDelegate;
};
