/*
 * Implements the six hooks that appHostHooks() hands to the kit. Only the message hook acts: it
 * posts the kit's method text as a notification on the default center.
 */
#include "promotion/HostHooks.h"

#include "core/NotificationCenter.h"

#include <string>

void HostHookSendMessage(char const* /*receiver*/, char const* method, char const* /*message*/)
{
    // A null method gives no notification name, so the message is dropped.
    if (!method)
        return;
    core::NotificationCenter::defaultCenter().post(std::string(method));
}

void HostHookPause() {}

void HostHookResume() {}

bool HostHookIsPaused() { return false; }

void HostHookActivateAudio() {}

void HostHookDeactivateAudio() {}

KDHostHooks appHostHooks()
{
    return { HostHookSendMessage, HostHookPause, HostHookResume, HostHookIsPaused, HostHookActivateAudio, HostHookDeactivateAudio };
}
