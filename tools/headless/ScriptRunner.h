#pragma once
// headless::ScriptRunner: runs a parsed Script in a HeadlessHost and answers the driver's exit code:
// 0 when every command ran and every expectation held, 1 when an expectation failed or an output file
// could not be written (the run goes on to the end), 2 for a script that does not parse. Messages
// about failures go to `errors`, naming the script line. Main thread.

#include "headless/HeadlessHost.h"
#include "headless/Script.h"

#include <ostream>
#include <string_view>

namespace headless {

class ScriptRunner {
public:
    enum ExitCode { Success = 0, Failed = 1, BadScript = 2 };

    ScriptRunner(HeadlessHost& host, HeadlessHost::Launch launch, std::ostream& errors);

    // Parses and runs; a script that does not parse runs nothing.
    int run(std::string_view scriptText);
    int run(Script const& script);

private:
    void ensureLaunched();
    bool execute(ScriptCommand const& command);

    HeadlessHost& m_host;
    HeadlessHost::Launch m_launch;
    std::ostream& m_errors;
    bool m_launchTried = false;
};

} // namespace headless
