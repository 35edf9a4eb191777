// The app's host hooks, bound by name to the kit's host bridge (KeluBrimble/KDUnity.h). A message from
// the kit becomes an app notification named after its method text, posted on the calling (main)
// thread with no sender and no user info; the receiver and the message text are not passed on. The app
// has no engine to pause or audio session to switch, so the other hooks do nothing.

#include "KeluBrimble/KDUnity.h"

#include "core/NotificationCenter.h"

#include <string>

extern "C" {

void HostHookSendMessage(char const* /*receiver*/, char const* method, char const* /*message*/)
{
    if (!method)
        return;
    core::NotificationCenter::defaultCenter().post(std::string(method));
}

void HostHookPause() {}

void HostHookResume() {}

bool HostHookIsPaused() { return false; }

void HostHookActivateAudio() {}

void HostHookDeactivateAudio() {}

}
