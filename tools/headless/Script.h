#pragma once
// headless::Script: a driver script, parsed and checked as a whole before anything runs. One command
// per line; blank lines and lines starting with '#' are skipped; words are separated by spaces.
//
//     screen W H [scale S] [phone|tablet]   the simulated screen (only as the first command)
//     random V1 V2 ...                      scripted 32-bit random values, used in order
//     seed N                                the random generator's seed
//     defaults KEY VALUE                    a stored setting, before launch (VALUE: true/false,
//                                           an integer, a decimal number, or else the text as it stands)
//     advance SECONDS                       frames at 60 Hz and everything due
//     frames N                              N frames
//     down ID X Y | move ID X Y | up ID X Y a finger (screen points)
//     cancel ID                             cancels a finger that is down
//     tap X Y                               down, 3 frames, up
//     drag X1 Y1 X2 Y2 SECONDS              down, a move every frame along the line, up
//     tilt X Y                              an accelerometer reading of (X, Y) g
//     lifecycle background|foreground
//     type TEXT                             typed text (the rest of the line)
//     dump [FILE]                           the view tree, to FILE or into the trace
//     snapshot FILE.png                     a PNG of the screen
//     expect-trace TEXT                     the run fails unless a trace line so far contains TEXT
//
// The app launches before the first command that is not screen, random, seed or defaults.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

struct ScriptCommand {
    enum class Kind {
        Screen, Random, Seed, Defaults, Advance, Frames, Down, Move, Up, Cancel, Tap, Drag, Tilt, Background,
        Foreground, Type, Dump, Snapshot, ExpectTrace,
    };
    Kind kind = Kind::Advance;
    int line = 0;
    std::vector<double> numbers;
    std::vector<std::uint64_t> integers; // random values, seed, finger id, frame count
    std::string text;                    // type, dump, snapshot, expect-trace, defaults key
    std::string value;                   // defaults value
    bool phone = false;                  // screen idiom
    double scale = 0;                    // screen scale (0: keep)
};

struct Script {
    std::vector<ScriptCommand> commands;

    struct Error {
        int line = 0;
        std::string message;
    };
    // The commands of `text`, or the first error (with its line number).
    static Script parse(std::string_view text, std::optional<Error>& error);

    // Whether the command is one of the settings that run before launch.
    static bool isSetting(ScriptCommand::Kind kind);
};

} // namespace headless
