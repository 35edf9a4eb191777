#pragma once
// Every test program's main (TestMain.cpp): each test runs in a core::Context of its own, made before
// the fixture and destroyed after it, inside one context for the whole program (for global
// environments, suite set-ups and the child process of a "threadsafe" death test). So a whole program runs in one process as if each test had a
// process of its own, and no test resets a service by hand.
//
// A program whose tests all need a service set up the same way (the sound engine on its recording
// backend, say) registers that once; it then runs in every test's context just after it is made.

#include <functional>

namespace testsupport {

void configureEachContext(std::function<void()> configure);

} // namespace testsupport
