#pragma once
// KDUnity: the kit's bridge to its host app. Each operation forwards to a host hook, a plain C function
// that the host app defines and the linker binds by its unmangled name; the hooks do the work. In this
// app the hooks live in promotion/HostHooks.cpp. Main thread only.

#include <string>

extern "C" {
// receiver, method and message are NUL-terminated UTF-8 texts, valid only for the call.
void HostHookSendMessage(char const* receiver, char const* method, char const* message);
void HostHookPause();
void HostHookResume();
bool HostHookIsPaused();
void HostHookActivateAudio();
void HostHookDeactivateAudio();
}

class KDUnity {
public:
    KDUnity() = delete;

    static void sendMessageToGameObject(std::string const& receiver, std::string const& method, std::string const& message);
    static void pause();
    static void resume();
    static bool isPaused();
    static void activateAudio();
    static void deactivateAudio();
};
