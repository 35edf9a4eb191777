#include "driver/Soak.h"

#include "driver/LaunchTarget.h"

#include "headless/HeadlessHost.h"
#include "headless/ScriptRunner.h"

#include "core/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace driver {

namespace {

// Screen points (768 x 1024) where the tray shows its pieces, and where the table takes them: the
// cloth's hint, the three mats, the cups' places beside the plates.
struct Point {
    double x;
    double y;
};
constexpr Point kTraySlots[] = { { 149.1, 939 }, { 177.6, 889 }, { 177.6, 909 }, { 180.6, 924 }, { 267.2, 939 }, { 331.2, 924 },
    { 385.1, 889 }, { 385.4, 939 }, { 481.8, 924 }, { 592.7, 889 } };
constexpr Point kTablePlaces[] = { { 384, 440 }, { 125, 455 }, { 633, 520 }, { 414, 155 }, { 245, 565 }, { 513, 410 }, { 304, 275 } };
constexpr Point kIntro { 384, 300 };
constexpr Point kPlayButton { 384, 700 };

class PartyMaker {
public:
    explicit PartyMaker(std::uint64_t seed) : m_random(seed) {}

    std::string script(std::uint64_t seed, double partySeconds)
    {
        m_text << "# the random party of seed " << seed << "\n";
        m_text << "screen 768 1024\nseed " << seed << "\n";
        if (chance(0.7))
            m_text << "defaults InstructionsViewShownCount 6\n";
        m_text << "advance 0.5\n";
        tap(kIntro);
        advance(1.5);
        tap(kPlayButton);
        advance(2);
        while (m_seconds < partySeconds)
            randomStep();
        return m_text.str();
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    bool chance(double p) { return uniform(0, 1) < p; }
    template<std::size_t N>
    Point pick(Point const (&points)[N], double jitter)
    {
        Point p = points[std::uniform_int_distribution<std::size_t>(0, N - 1)(m_random)];
        return { p.x + uniform(-jitter, jitter), p.y + uniform(-jitter, jitter) };
    }
    Point anywhere() { return { uniform(0, 768), uniform(0, 1024) }; }

    void line(std::string const& text) { m_text << text << "\n"; }
    static std::string number(double value)
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(1) << value;
        return text.str();
    }
    static std::string at(Point p) { return number(p.x) + " " + number(p.y); }

    void advance(double seconds)
    {
        line("advance " + number(seconds));
        m_seconds += seconds;
    }
    void tap(Point p)
    {
        line("tap " + at(p));
        m_seconds += 3.0 / 60;
    }
    void drag(Point from, Point to, double seconds)
    {
        line("drag " + at(from) + " " + at(to) + " " + number(seconds));
        m_seconds += seconds;
    }

    void randomStep()
    {
        double roll = uniform(0, 1);
        if (roll < 0.40) { // a piece from the tray onto the table, as a child means to
            drag(pick(kTraySlots, 12), pick(kTablePlaces, 40), uniform(0.1, 0.8));
            advance(uniform(0, 0.6));
        } else if (roll < 0.55) { // a drag from anywhere to anywhere
            drag(anywhere(), anywhere(), uniform(0.05, 1.2));
        } else if (roll < 0.65) {
            tap(anywhere());
        } else if (roll < 0.70) { // back to the party after the home button
            tap(kPlayButton);
            advance(1);
        } else if (roll < 0.77) { // a tilt held for a while, then level again
            line("tilt " + number(uniform(-1, 1)) + " " + number(uniform(-1, 1)));
            advance(uniform(0.2, 2));
            line("tilt 0.0 0.0");
        } else if (roll < 0.82) { // two fingers at once, one lifted early or cancelled
            Point a = pick(kTraySlots, 20);
            Point b = anywhere();
            line("down 1 " + at(a));
            line("down 2 " + at(b));
            advance(0.1);
            Point a2 = pick(kTablePlaces, 60);
            line("move 1 " + at(a2));
            line("move 2 " + at(anywhere()));
            advance(0.1);
            line(chance(0.5) ? "up 2 " + at(b) : "cancel 2");
            line("up 1 " + at(a2));
        } else if (roll < 0.85) { // away and back
            line("lifecycle background");
            advance(uniform(0, 3));
            line("lifecycle foreground");
        } else {
            advance(uniform(0.05, 3));
        }
    }

    std::mt19937_64 m_random;
    std::ostringstream m_text;
    double m_seconds = 0;
};

// The highest n of the "GameState(n)" notifications in the trace; 0 without one.
int furthestGameState(std::string const& trace)
{
    static constexpr std::string_view marker = "kGameStateChangeNewStateNotification object=GameState(";
    int furthest = 0;
    for (auto at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at + 1))
        furthest = std::max(furthest, std::atoi(trace.c_str() + at + marker.size()));
    return furthest;
}

constexpr int kGameOverState = 8;
constexpr int kDidNotEnd = 3;

struct Child {
    std::uint64_t seed = 0;
    pid_t pid = -1;
    std::filesystem::path output;
    std::filesystem::path errors;
    std::chrono::steady_clock::time_point started;
};

std::string readAll(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string firstLineWith(std::string const& text, std::string_view what)
{
    auto at = text.find(what);
    if (at == std::string::npos)
        return {};
    auto begin = text.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    auto end = text.find('\n', at);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// What went wrong in a party that has ended, from its status and its standard error; "" for nothing.
std::string findingOf(int status, std::string const& errors)
{
    if (auto leak = firstLineWith(errors, "LeakSanitizer"); !leak.empty())
        return "leak: " + leak;
    if (auto memory = firstLineWith(errors, "AddressSanitizer"); !memory.empty())
        return "memory error: " + memory;
    if (auto undefined = firstLineWith(errors, "runtime error:"); !undefined.empty())
        return "undefined behaviour: " + undefined;
    if (WIFSIGNALED(status))
        return std::string("crash: signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == kDidNotEnd)
        return "did not end";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "failed with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return {};
}

std::optional<Child> spawnParty(std::string const& self, std::uint64_t seed, SoakOptions const& options, std::filesystem::path const& folder)
{
    Child child;
    child.seed = seed;
    child.output = folder / (std::to_string(seed) + ".out");
    child.errors = folder / (std::to_string(seed) + ".err");
    std::vector<std::string> arguments = { self, "--party", std::to_string(seed), "--party-seconds", std::to_string(options.partySeconds) };
    if (options.requireEnd)
        arguments.push_back("--require-end");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, child.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, child.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int error = posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::nullopt;
    child.started = std::chrono::steady_clock::now();
    return child;
}

} // namespace

std::string partyScript(std::uint64_t seed, double partySeconds)
{
    return PartyMaker(seed).script(seed, partySeconds);
}

int runParty(std::uint64_t seed, SoakOptions const& options, bool trace, std::ostream& out)
{
    std::string script = partyScript(seed, options.partySeconds);
    std::ostringstream errors;
    int status = 0;
    int furthest = 0;
    double seconds = 0;
    {
        headless::HeadlessHost host;
        if (trace)
            host.trace().setEcho([&out](std::string const& line) { out << line << '\n'; });
        headless::ScriptRunner runner(host, launchTarget(Target::App), errors);
        status = runner.run(script);
        host.trace().setEcho(nullptr);
        furthest = furthestGameState(host.trace().text());
        seconds = core::toSeconds(host.elapsed());
    }
    bool ended = furthest >= kGameOverState;
    out << "party " << seed << ": furthest game state " << furthest << (ended ? " (ended)" : "") << " after "
        << std::fixed << std::setprecision(1) << seconds << " s of play\n";
    if (status != headless::ScriptRunner::Success) {
        out << errors.str();
        return status;
    }
    return options.requireEnd && !ended ? kDidNotEnd : 0;
}

int runSoak(std::string const& self, SoakOptions const& options, std::ostream& out)
{
    std::uint64_t firstSeed = options.seed ? *options.seed : std::random_device {}() % 1000000000u;
    out << "soak: " << options.parties << " parties of " << options.partySeconds << " s from seed " << firstSeed << ", " << options.jobs
        << " at a time" << (options.requireEnd ? ", each must end" : "") << "\n"
        << std::flush;

    std::string pattern = (std::filesystem::temp_directory_path() / "zorbel-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        out << "soak: cannot make a temporary folder\n";
        return 1;
    }
    std::filesystem::path folder = pattern;

    auto const began = std::chrono::steady_clock::now();
    std::map<int, int> furthestStates; // state -> parties
    std::vector<std::pair<std::uint64_t, std::string>> findings;
    std::vector<Child> running;
    int next = 0;
    int finished = 0;
    while (finished < options.parties) {
        while (next < options.parties && int(running.size()) < std::max(1, options.jobs)) {
            std::uint64_t seed = firstSeed + std::uint64_t(next++);
            if (auto child = spawnParty(self, seed, options, folder)) {
                running.push_back(*child);
            } else {
                findings.emplace_back(seed, "could not be started");
                ++finished;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            pid_t done = waitpid(it->pid, &status, WNOHANG);
            std::string finding;
            if (done == 0) {
                if (std::chrono::steady_clock::now() - it->started < options.stuckAfter) {
                    ++it;
                    continue;
                }
                kill(it->pid, SIGKILL);
                waitpid(it->pid, &status, 0);
                finding = "stuck: no end after " + std::to_string(options.stuckAfter.count()) + " s";
            } else {
                finding = findingOf(status, readAll(it->errors));
            }
            std::string report = readAll(it->output);
            if (!report.empty() && report.back() == '\n')
                report.pop_back();
            out << (report.empty() ? "party " + std::to_string(it->seed) : report.substr(0, report.find('\n')))
                << (finding.empty() ? "" : " -- " + finding) << "\n"
                << std::flush;
            if (auto at = report.find("furthest game state "); at != std::string::npos)
                ++furthestStates[std::atoi(report.c_str() + at + 20)];
            if (!finding.empty())
                findings.emplace_back(it->seed, finding);
            std::error_code ignored;
            std::filesystem::remove(it->output, ignored);
            std::filesystem::remove(it->errors, ignored);
            it = running.erase(it);
            ++finished;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    out << "soak: " << options.parties << " parties in " << std::fixed << std::setprecision(1) << seconds << " s; furthest states:";
    for (auto const& [state, count] : furthestStates)
        out << " " << state << "x" << count;
    out << "; " << findings.size() << " with findings\n";
    for (auto const& [seed, finding] : findings)
        out << "  seed " << seed << ": " << finding << "\n";
    if (!findings.empty())
        out << "replay one with: zorbel-driver --party SEED [--trace] (or --party-script SEED for its script)\n";
    return findings.empty() ? 0 : 1;
}

} // namespace driver
