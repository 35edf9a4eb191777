#pragma once
// The app's host hooks for the kit's host bridge (KeluBrimble/KDUnity.h), registered at launch.

#include "KeluBrimble/KDUnity.h"

// A message from the kit becomes an app notification named after its method text, posted on the
// calling (main) thread with no sender and no user info; the receiver and the message text are not
// passed on. The app has no engine to pause or audio session to switch, so the other hooks do nothing.
void HostHookSendMessage(char const* receiver, char const* method, char const* message);
void HostHookPause();
void HostHookResume();
bool HostHookIsPaused();
void HostHookActivateAudio();
void HostHookDeactivateAudio();

// The six, for KDUnity::setHostHooks.
KDHostHooks appHostHooks();
