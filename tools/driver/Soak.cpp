#include "driver/Soak.h"

#include "driver/LaunchTarget.h"

#include "headless/HeadlessHost.h"
#include "headless/ScriptRunner.h"

#include "core/RunLoop.h"

#include <algorithm>
#include <array>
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
constexpr Point kRestartButton { 459, 535 };
// Where the game-over menu's two buttons (home, restart) lie together.
constexpr struct {
    double x, y, width, height;
} kGameOverButtons { 244, 470, 280, 130 };

// The table as the tray lays it, stage by stage: the cloth, then the tops of the plate, cup and cookie
// stacks; the mats (left, right, top) and the cups' places beside them.
constexpr Point kClothSlot { 177.6, 909 };
constexpr Point kClothPlace { 384, 440 };
constexpr Point kPlateSlots[] = { { 177.6, 889 }, { 385.1, 889 }, { 592.7, 889 } };
constexpr Point kCupSlots[] = { { 180.6, 924 }, { 331.2, 924 }, { 481.8, 924 } };
constexpr Point kCookieSlots[] = { { 149.1, 939 }, { 267.2, 939 }, { 385.4, 939 } };
constexpr Point kMats[] = { { 125, 455 }, { 633, 520 }, { 414, 155 } };
constexpr Point kCupPlaces[] = { { 245, 565 }, { 513, 410 }, { 304, 275 } };
// The serving plates' cookies, three to a plate, each plate's from the top of its pile down.
constexpr Point kServingCookies[3][3] = { { { 160, 884 }, { 200, 944 }, { 105, 924 } },
    { { 399, 884 }, { 439, 944 }, { 344, 924 } }, { { 638, 884 }, { 678, 944 }, { 583, 924 } } };
// Where the two pots stand (tea, lemonade), and where a pot's centre goes to hold its spout over a cup.
constexpr Point kPots[] = { { 570, 695 }, { 195, 695 } };
constexpr Point kSpoutToCentre { 75, 21 };
// The scenery a child pokes at while serving: the radio and the three candles.
constexpr Point kScenery[] = { { 662, 72 }, { 400, 370 }, { 330, 440 }, { 400, 510 } };
// Where the dish bowl stands while washing up.
constexpr Point kBowl { 384, 850 };
constexpr int kBites = 5;

// A party from one seed: the table laid from the tray in a random order, a random amount of sipping
// and pouring, every guest served until the last cookie of the serving plates is eaten, the washing up
// by drags into the bowl and by tilting, and the restart from the game-over menu; with random
// interludes of play all along (tilts, trips to the background, two fingers, pokes at the scenery,
// pauses) that a child would make but that leave the party able to go on. After the restart, until
// `partySeconds` of virtual time, random play of any kind.
class PartyMaker {
public:
    explicit PartyMaker(std::uint64_t seed) : m_random(seed) {}

    std::string script(std::uint64_t seed, double partySeconds)
    {
        m_text << "# the random party of seed " << seed << "\n";
        m_text << "screen 768 1024\nseed " << seed << "\n";
        bool const instructions = !chance(0.7);
        if (!instructions)
            m_text << "defaults InstructionsViewShownCount 6\n";
        m_text << "advance 0.5\n";
        tap(kIntro);
        advance(1.5);
        tap(kPlayButton);
        advance(2);
        layTable();
        if (instructions) { // the instructions fade in once the table is laid, and go at a touch
            advance(uniform(1.2, 4));
            tap(anywhere());
            advance(1.2);
        }
        serve();
        washUp();
        line("# the game-over menu, then a new party");
        tap(jitter(kRestartButton, 20));
        advance(1.5);
        drag(jitter(kClothSlot, 5), jitter(kClothPlace, 30), uniform(0.2, 0.8));
        advance(2.6);
        while (m_seconds < partySeconds)
            randomStep();
        return m_text.str();
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    bool chance(double p) { return uniform(0, 1) < p; }
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    template<std::size_t N>
    Point pick(Point const (&points)[N], double spread)
    {
        return jitter(points[below(N)], spread);
    }
    Point jitter(Point p, double spread) { return { p.x + uniform(-spread, spread), p.y + uniform(-spread, spread) }; }
    Point anywhere() { return { uniform(0, 768), uniform(0, 1024) }; }
    std::array<std::size_t, 3> shuffled()
    {
        std::array<std::size_t, 3> order { 0, 1, 2 };
        std::shuffle(order.begin(), order.end(), m_random);
        return order;
    }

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

    // A stage of the tray: each piece from its slot onto its own place, in a random order.
    void layStage(Point const (&slots)[3], Point const (&places)[3], double afterStage)
    {
        for (std::size_t piece : shuffled()) {
            interlude();
            drag(jitter(slots[piece], 4), jitter(places[piece], 15), uniform(0.2, 0.8));
            advance(0.3 + uniform(0, 0.5));
        }
        advance(afterStage);
    }

    void layTable()
    {
        line("# the table laid");
        drag(jitter(kClothSlot, 4), jitter(kClothPlace, 30), uniform(0.2, 0.8));
        advance(2.6);
        layStage(kPlateSlots, kMats, 2.3);
        layStage(kCupSlots, kCupPlaces, 2.3);
        layStage(kCookieSlots, kMats, 2.6);
    }

    // Holds a pot's spout over a cup for a while, then lets go.
    void pour(Point pot, Point cup)
    {
        Point const over { cup.x + kSpoutToCentre.x, cup.y + kSpoutToCentre.y };
        line("down 1 " + at(pot));
        int const steps = 10;
        for (int step = 1; step <= steps; ++step) {
            double t = double(step) / steps;
            line("move 1 " + at({ pot.x + (over.x - pot.x) * t, pot.y + (over.y - pot.y) * t }));
            line("frames 1");
        }
        int const held = int(uniform(20, 120));
        line("frames " + std::to_string(held));
        line("up 1 " + at(over));
        m_seconds += (steps + held) / 60.0;
        advance(0.5);
    }

    void serve()
    {
        line("# sips and pouring");
        for (std::size_t cup : shuffled()) {
            for (int sips = int(below(3)); sips > 0; --sips) {
                tap(jitter(kCupPlaces[cup], 8));
                advance(uniform(0.1, 0.6));
            }
        }
        auto cups = shuffled();
        bool const teaFirst = chance(0.5);
        pour(kPots[teaFirst ? 0 : 1], kCupPlaces[cups[0]]);
        if (chance(0.7))
            pour(kPots[teaFirst ? 1 : 0], kCupPlaces[cups[1]]);

        line("# every guest eats, and gets a cookie of the serving plates after each");
        std::array<int, 3> taken { 0, 0, 0 }; // cookies taken from each serving plate
        for (int round = 0; round < 4; ++round) {
            for (std::size_t mat : shuffled()) {
                interlude();
                for (int bite = 0; bite < kBites; ++bite) {
                    tap(jitter(kMats[mat], 10));
                    advance(uniform(0.1, 0.4));
                }
                if (round == 3)
                    continue;
                std::size_t plate = below(3);
                while (taken[plate] == 3)
                    plate = (plate + 1) % 3;
                drag(jitter(kServingCookies[plate][taken[plate]++], 3), jitter(kMats[mat], 15), uniform(0.2, 0.8));
                advance(0.3 + uniform(0, 0.4));
            }
        }
    }

    void washUp()
    {
        line("# the bowl waits 2 s and slides in for 2 s; some pieces dragged into it, the rest tilted in");
        advance(4.2);
        std::vector<Point> pieces(std::begin(kMats), std::end(kMats));
        pieces.insert(pieces.end(), std::begin(kCupPlaces), std::end(kCupPlaces));
        std::shuffle(pieces.begin(), pieces.end(), m_random);
        for (Point piece : pieces) {
            if (!chance(0.4))
                continue;
            drag(jitter(piece, 5), jitter(kBowl, 40), uniform(0.3, 0.9));
            advance(uniform(0.1, 0.6));
        }
        // Down, down and left, down and right, in turn, for as long as the party script tilts; now
        // and then a finger holds a piece still meanwhile.
        for (int tilt = 0; tilt < 15; ++tilt) {
            double const x = tilt % 3 == 0 ? 0 : (tilt % 3 == 1 ? -1 : 1) * uniform(0.5, 0.8);
            line("tilt " + number(x) + " " + number(-uniform(0.6, 0.8)));
            if (chance(0.1)) {
                // Never where the game-over menu's buttons come: the pieces may all be washed by now.
                Point held = pieces[below(pieces.size())];
                if (held.x > kGameOverButtons.x && held.x < kGameOverButtons.x + kGameOverButtons.width
                    && held.y > kGameOverButtons.y && held.y < kGameOverButtons.y + kGameOverButtons.height)
                    held = kCupPlaces[2];
                line("down 3 " + at(held));
                advance(uniform(0.3, 1));
                line("up 3 " + at(held));
            } else {
                advance(uniform(0.8, 1.2));
            }
        }
        line("tilt 0.0 0.0");
        line("# the bowl leaves (2 s wait, 2 s slide) and the game-over menu slides in");
        advance(5.5);
    }

    // Now and then, between the steps of the party, something a child does that the party survives.
    void interlude()
    {
        if (!chance(0.3))
            return;
        double roll = uniform(0, 1);
        if (roll < 0.25) {
            advance(uniform(0.05, 3));
        } else if (roll < 0.45) { // a tilt (nothing slides before the washing up)
            line("tilt " + number(uniform(-1, 1)) + " " + number(uniform(-1, 1)));
            advance(uniform(0.2, 1.5));
            line("tilt 0.0 0.0");
        } else if (roll < 0.6) {
            line("lifecycle background");
            advance(uniform(0, 3));
            line("lifecycle foreground");
            advance(0.2);
        } else if (roll < 0.8) { // the radio or a candle
            tap(pick(kScenery, 10));
            advance(uniform(0.1, 1));
        } else { // two fingers on the cloth beside the table, one lifted early or cancelled
            Point a { uniform(20, 100), uniform(620, 800) };
            Point b { uniform(660, 750), uniform(620, 800) };
            line("down 1 " + at(a));
            line("down 2 " + at(b));
            advance(0.1);
            line("move 1 " + at(jitter(a, 15)));
            line(chance(0.5) ? "up 2 " + at(b) : "cancel 2");
            advance(0.1);
            line("up 1 " + at(a));
        }
    }

    // Play of any kind, after the restart.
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

constexpr std::string_view kNewStateMarker = "kGameStateChangeNewStateNotification object=GameState(";
constexpr int kGameOverState = 8;

// The highest n of the "GameState(n)" notifications in the trace; 0 without one.
int furthestGameState(std::string const& trace)
{
    int furthest = 0;
    for (auto at = trace.find(kNewStateMarker); at != std::string::npos; at = trace.find(kNewStateMarker, at + 1))
        furthest = std::max(furthest, std::atoi(trace.c_str() + at + kNewStateMarker.size()));
    return furthest;
}

// Whether a new party began after the game-over state: the game state changed again after it.
bool restartedAfterGameOver(std::string const& trace)
{
    std::string const gameOver = std::string(kNewStateMarker) + std::to_string(kGameOverState) + ")";
    auto at = trace.find(gameOver);
    return at != std::string::npos && trace.find(kNewStateMarker, at + gameOver.size()) != std::string::npos;
}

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
    bool restarted = false;
    double seconds = 0;
    {
        headless::HeadlessHost host;
        if (trace)
            host.trace().setEcho([&out](std::string const& line) { out << line << '\n'; });
        headless::ScriptRunner runner(host, launchTarget(Target::App), errors);
        status = runner.run(script);
        host.trace().setEcho(nullptr);
        furthest = furthestGameState(host.trace().text());
        restarted = restartedAfterGameOver(host.trace().text());
        seconds = core::toSeconds(host.elapsed());
    }
    bool ended = furthest >= kGameOverState;
    out << "party " << seed << ": furthest game state " << furthest << (ended ? (restarted ? " (ended, restarted)" : " (ended)") : "") << " after "
        << std::fixed << std::setprecision(1) << seconds << " s of play\n";
    if (status != headless::ScriptRunner::Success) {
        out << errors.str();
        return status;
    }
    return options.requireEnd && !(ended && restarted) ? kDidNotEnd : 0;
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
    int ended = 0;
    int restarted = 0;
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
            ended += report.find("(ended") != std::string::npos;
            restarted += report.find("restarted)") != std::string::npos;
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
    out << "; " << ended << " reached game over, " << restarted << " of them restarted; " << findings.size() << " with findings\n";
    for (auto const& [seed, finding] : findings)
        out << "  seed " << seed << ": " << finding << "\n";
    if (!findings.empty())
        out << "replay one with: zorbel-driver --party SEED [--trace] (or --party-script SEED for its script)\n";
    return findings.empty() ? 0 : 1;
}

} // namespace driver
