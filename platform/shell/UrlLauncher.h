#pragma once
// shell::UrlLauncher: opens an address outside the app, the shell's handler for
// ui::Application::openURL(). Only absolute http and https addresses with a host are accepted; they
// go to the desktop's default handler through GIO with the address as one argument - never through a
// shell. Anything else is refused with a system log line. Main thread.

#include <string>
#include <vector>

namespace shell {

class UrlLauncher {
public:
    // Whether `address` may be opened: it parses as an absolute URI whose scheme is http or https
    // (in any case) and that names a host.
    static bool isAcceptable(std::string const& address);
    // Opens an acceptable address with the default handler; answers whether it was handed on.
    static bool open(std::string const& address);
    // The environment the handler is started with: the app's own, less what the app set only for
    // itself (the renderer it picked for its window).
    static std::vector<std::string> launchEnvironment();
};

} // namespace shell
