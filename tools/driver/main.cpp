// zorbel-driver [--target app|demo] SCRIPT: runs a script (see headless/Script.h) in the headless host
// with the app (the default) or the platform demo scene, and writes the trace to standard output, one
// line per event as it happens. Exit status: 0 when the script ran and every expectation held, 1
// otherwise, 2 for bad arguments or a script that cannot be read or parsed (with the line number).
//
// Random parties (driver/Soak.h):
//   zorbel-driver --soak PARTIES [--seed N] [--jobs J] [--party-seconds S] [--stuck-after S] [--require-end]
//   zorbel-driver --party SEED [--party-seconds S] [--require-end] [--trace]   one party, here
//   zorbel-driver --party-script SEED [--party-seconds S]                       its script

#include "driver/LaunchTarget.h"
#include "driver/Soak.h"

#include "headless/HeadlessHost.h"
#include "headless/ScriptRunner.h"

#include "core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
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

namespace {

// Whether `text` is a whole decimal number (put in `value`).
bool integerArgument(char const* text, std::uint64_t& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return !errno && end != text && !*end && *text != '-';
}

// --soak, --party and --party-script; answers -1 when the arguments do not parse.
int soakMain(int argc, char** argv)
{
    std::string_view mode = argv[1];
    std::uint64_t first = 0;
    if (argc < 3 || !integerArgument(argv[2], first))
        return -1;
    driver::SoakOptions options;
    bool trace = false;
    for (int i = 3; i < argc; ++i) {
        std::string_view option = argv[i];
        std::uint64_t value = 0;
        bool hasValue = i + 1 < argc && integerArgument(argv[i + 1], value);
        if (option == "--require-end") {
            options.requireEnd = true;
        } else if (option == "--trace") {
            trace = true;
        } else if (option == "--party-seconds" && i + 1 < argc) {
            options.partySeconds = std::atof(argv[++i]);
        } else if (option == "--seed" && hasValue) {
            options.seed = value;
            ++i;
        } else if (option == "--jobs" && hasValue) {
            options.jobs = int(value);
            ++i;
        } else if (option == "--stuck-after" && hasValue) {
            options.stuckAfter = std::chrono::seconds(value);
            ++i;
        } else {
            return -1;
        }
    }
    if (mode == "--party-script") {
        std::cout << driver::partyScript(first, options.partySeconds);
        return 0;
    }
    core::Log::setSystemToStandardError(false);
    if (mode == "--party")
        return driver::runParty(first, options, trace, std::cout);
    options.parties = int(first);
    return driver::runSoak("/proc/self/exe", options, std::cout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::string_view(argv[1]) == "--soak" || std::string_view(argv[1]) == "--party" || std::string_view(argv[1]) == "--party-script")) {
        int status = soakMain(argc, argv);
        if (status >= 0)
            return status;
        std::cerr << "usage: zorbel-driver --soak PARTIES [--seed N] [--jobs J] [--party-seconds S] [--stuck-after S] [--require-end]\n"
                     "       zorbel-driver --party SEED [--party-seconds S] [--require-end] [--trace]\n"
                     "       zorbel-driver --party-script SEED [--party-seconds S]\n";
        return headless::ScriptRunner::BadScript;
    }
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
        host.trace().setEcho(nullptr); // the host's clean-up is no part of the script's trace
    }
    return status;
}
