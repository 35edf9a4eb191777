#include "KeluBrimble/KDUnity.h"

void KDUnity::sendMessageToGameObject(std::string const& receiver, std::string const& method, std::string const& message)
{
    // The three strings outlive the call, so their C forms stay valid while the hook runs.
    HostHookSendMessage(receiver.c_str(), method.c_str(), message.c_str());
}

void KDUnity::pause() { HostHookPause(); }

void KDUnity::resume() { HostHookResume(); }

bool KDUnity::isPaused() { return HostHookIsPaused(); }

void KDUnity::activateAudio() { HostHookActivateAudio(); }

void KDUnity::deactivateAudio() { HostHookDeactivateAudio(); }
