#include "HostHookRecorder.h"

#include "KeluBrimble/KDUnity.h"

std::vector<std::string>& hostHooks()
{
    static std::vector<std::string> calls;
    return calls;
}

extern "C" {
void HostHookSendMessage(char const*, char const* method, char const*) { hostHooks().push_back(std::string("message ") + method); }
void HostHookPause() { hostHooks().push_back("pause"); }
void HostHookResume() { hostHooks().push_back("resume"); }
bool HostHookIsPaused() { return false; }
void HostHookActivateAudio() {}
void HostHookDeactivateAudio() {}
}
