/*
 * Forwards kit operations to host function pointers stored as a service of the current
 * core::Context. Every call reads the hooks again, so a later setHostHooks takes effect at once.
 * Any hook left null turns its operation into a no-op; the exceptions are sendMessage, which logs
 * instead, and isPaused, which reports false.
 */
#include "KeluBrimble/KDUnity.h"

#include "core/Context.h"
#include "core/Log.h"

namespace {

struct RegisteredHooks {
    KDHostHooks hooks;
};

KDHostHooks& hooks()
{
    return core::Context::current().service<RegisteredHooks>().hooks;
}

} // namespace

void KDUnity::setHostHooks(KDHostHooks registered)
{
    // The whole set is replaced, so a field left null disables that operation even if an earlier
    // registration set it.
    hooks() = registered;
}

void KDUnity::sendMessageToGameObject(std::string const& receiver, std::string const& method, std::string const& message)
{
    // A local copy of the pointer is tested and called, so the same value is used for both.
    auto const send = hooks().sendMessage;
    if (!send) {
        core::Log::system("KDUnity: no host hook takes messages; \"" + method + "\" goes nowhere");
        return;
    }
    // The three strings outlive the call, so their C forms stay valid while the hook runs.
    send(receiver.c_str(), method.c_str(), message.c_str());
}

void KDUnity::pause()
{
    if (auto const hook = hooks().pause)
        hook();
}

void KDUnity::resume()
{
    if (auto const hook = hooks().resume)
        hook();
}

bool KDUnity::isPaused()
{
    auto const hook = hooks().isPaused;
    // Without a hook the host reads as not paused.
    return hook && hook();
}

void KDUnity::activateAudio()
{
    if (auto const hook = hooks().activateAudio)
        hook();
}

void KDUnity::deactivateAudio()
{
    if (auto const hook = hooks().deactivateAudio)
        hook();
}
