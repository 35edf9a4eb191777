#pragma once
// KDUnity: the kit's bridge to its host app. Each operation forwards to a host hook, a plain function
// that the host app supplies and registers at launch (setHostHooks); the hooks do the work. In this app
// the hooks live in promotion/HostHooks.cpp. The registration belongs to the current core::Context;
// without one, a message goes nowhere (and says so in the log), the host is never paused and the
// other operations do nothing. Main thread only.

#include <string>

// The host hooks. receiver, method and message are NUL-terminated UTF-8 texts, valid only for the call.
struct KDHostHooks {
    void (*sendMessage)(char const* receiver, char const* method, char const* message) = nullptr;
    void (*pause)() = nullptr;
    void (*resume)() = nullptr;
    bool (*isPaused)() = nullptr;
    void (*activateAudio)() = nullptr;
    void (*deactivateAudio)() = nullptr;
};

class KDUnity {
public:
    KDUnity() = delete;

    // The host's hooks for the current context, replacing any registered before.
    static void setHostHooks(KDHostHooks hooks);

    static void sendMessageToGameObject(std::string const& receiver, std::string const& method, std::string const& message);
    static void pause();
    static void resume();
    static bool isPaused();
    static void activateAudio();
    static void deactivateAudio();
};
