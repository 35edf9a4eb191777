#pragma once
// driver::Soak: random parties of the app in the headless host, to find crashes, leaks and hangs.
//
// A party is a driver script made from one seed (partyScript): the intro skipped, play pressed, the
// table laid from the tray in a random order, random sipping and pouring, every guest served until
// the serving plates are empty, the washing up by dragging random pieces into the bowl and tilting the
// rest in, and the restart from the game-over menu; random interludes (tilts, trips to the background,
// two fingers, the radio and the candles, pauses) come between the steps. After the restart, until
// `partySeconds` of virtual time, a random mix of drags (mostly from the tray onto the table, some
// anywhere), taps, two-finger touches, tilts, trips to the background and pauses. The app's own random
// source is seeded with the same seed. Each party runs in a process of its own (this program with
// "--party SEED"), so that a crash, a sanitizer report or a hang is one party's finding with its seed,
// and the others still run. A party that has not ended after `stuckAfter` of real time is killed and
// counted as stuck. With `requireEnd`, a party whose trace never reaches the game-over state and a
// new party after it counts as failed too.
//
// One line per party and a summary (how many parties reached game over, how many of them restarted)
// go to `out`; the seeds of the parties with findings are listed with the command that replays one.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace driver {

struct SoakOptions {
    int parties = 24;
    std::optional<std::uint64_t> seed; // of the first party; the next ones count up. None: a random one
    int jobs = 2;                      // parties at a time
    double partySeconds = 60;          // virtual time of play, the random play after the restart included
    std::chrono::seconds stuckAfter { 120 };
    bool requireEnd = false;
};

// The script of the party of `seed` (see Script.h), reproducible from the seed alone.
std::string partyScript(std::uint64_t seed, double partySeconds);

// Runs the parties as child processes of `self` (this program's path); answers 0 when none crashed,
// leaked, hung or (with requireEnd) failed to end, else 1.
int runSoak(std::string const& self, SoakOptions const& options, std::ostream& out);

// One party in this process. Answers 0 when its script ran (and, with requireEnd, the party ended),
// else 3. `out` gets one line: the furthest game state reached, the commands run, the virtual time.
// With `trace`, the whole trace goes to `out` as it happens.
int runParty(std::uint64_t seed, SoakOptions const& options, bool trace, std::ostream& out);

} // namespace driver
