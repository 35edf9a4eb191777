// zorbel-driver [--target app|demo] SCRIPT: runs a script (see headless/Script.h) in the headless host
// with the app (the default) or the platform demo scene, and writes the trace to standard output, one
// line per event as it happens. Exit status: 0 when the script ran and every expectation held, 1
// otherwise, 2 for bad arguments or a script that cannot be read or parsed (with the line number).

#include "driver/LaunchTarget.h"

#include "headless/HeadlessHost.h"
#include "headless/ScriptRunner.h"

#include "core/Log.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds (the tests run the driver): the font stack's never-freed caches are not our leaks.
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2-1.0.so\n";
}
#endif

int main(int argc, char** argv)
{
    std::optional<driver::Target> target = driver::Target::App;
    char const* scriptPath = nullptr;
    if (argc == 2) {
        scriptPath = argv[1];
    } else if (argc == 4 && std::string_view(argv[1]) == "--target") {
        target = driver::targetNamed(argv[2]);
        scriptPath = argv[3];
    }
    if (!scriptPath || !target) {
        std::cerr << "usage: zorbel-driver [--target app|demo] SCRIPT\n";
        return headless::ScriptRunner::BadScript;
    }
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        std::cerr << "zorbel-driver: cannot read " << scriptPath << "\n";
        return headless::ScriptRunner::BadScript;
    }
    std::ostringstream text;
    text << file.rdbuf();

    // Log lines go into the trace; standard output carries the trace alone.
    core::Log::setSystemToStandardError(false);
    int status = 0;
    {
        headless::HeadlessHost host;
        host.trace().setEcho([](std::string const& line) { std::cout << line << '\n'; });
        headless::ScriptRunner runner(host, driver::launchTarget(*target), std::cerr);
        status = runner.run(text.str());
        std::cout.flush();
        host.trace().setEcho(nullptr); // the clean-up below is no part of the script's trace
        driver::finishRun(*target, host);
    }
    return status;
}
