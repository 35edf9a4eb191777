#pragma once
// The host hooks of the movie test program, registered in every test's context: pausing and resuming the host are recorded, in order, as
// "pause" and "resume"; messages as "message <method>".

#include <string>
#include <vector>

std::vector<std::string>& hostHooks();
