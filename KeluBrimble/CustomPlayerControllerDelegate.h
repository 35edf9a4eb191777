#pragma once
// CustomPlayerControllerDelegate: told when the kit's full-screen movie screen goes away.

class CustomPlayerControllerDelegate {
public:
    virtual ~CustomPlayerControllerDelegate() = default;

    virtual void didDismissCustomPlayerController() = 0;
};
