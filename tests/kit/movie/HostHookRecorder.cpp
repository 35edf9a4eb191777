/*
 * Records each host hook as a string in one process-wide vector. A static initialiser registers,
 * for every test context, hooks that append "pause", "resume" or "message <method>". Tests clear
 * it and read it through hostHooks().
 */
#include "HostHookRecorder.h"

#include "KeluBrimble/KDUnity.h"

#include "support/TestContext.h"

std::vector<std::string>& hostHooks()
{
    // A function-local static avoids initialisation-order trouble with the registering initialiser
    // below.
    static std::vector<std::string> calls;
    return calls;
}

namespace {

void sendMessage(char const*, char const* method, char const*) { hostHooks().push_back(std::string("message ") + method); }
void pause() { hostHooks().push_back("pause"); }
void resume() { hostHooks().push_back("resume"); }

// Every test's context has the recording hooks.
bool const registered = (testsupport::configureEachContext([] {
    KDHostHooks hooks;
    hooks.sendMessage = sendMessage;
    hooks.pause = pause;
    hooks.resume = resume;
    KDUnity::setHostHooks(hooks);
}),
    true);

} // namespace
