#pragma once
// headless::Trace: the headless host's record of what the app did, one line per event, in the order
// the events happened. Every layer can add to it through the static Trace::record(); while no trace is
// recording, record() does nothing, so calls may stay in production code.
//
// Line format (stable; tools and tests compare it):
//
//     <seconds> <kind> <text>
//
// <seconds> is the virtual time since the host started, with exactly three decimals ("12.345");
// <kind> is one word; <text> is free text on one line (line breaks in it are written as "\n",
// backslashes as "\\"). Kinds in use:
//     notification  "<name> object=<class of the sender or null>[ userInfo=<JSON>]"
//     lifecycle     "background" | "foreground" (what the host was told to do; the app's own
//                   lifecycle notifications follow as notification lines)
//     system, debug the app's system and debug log lines
//     input         the host's scripted input ("down 0 100,200", "tilt 0.5 0", "type abc")
//     dump          one line of a view-tree dump asked for without a file
//     sound         "<play|pause|resume|stop|finish> <file> loops=<n> volume=<v>" (recording audio backend)
//     http          "<GET|POST> <address>[ body=<JSON>]" for every request issued
//     analytics     "<usage|attribution|cloud> <event name>[ properties=<JSON>]"
//
// Thread-safe: log lines may come from background threads.

#include "core/Clock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

class Trace {
public:
    // Adds a line to the trace that is recording, if any.
    static void record(std::string_view kind, std::string_view text);
    // The trace that is recording (null when none).
    static Trace* current();

    // A trace stamped with `clock`'s time relative to the clock's time now. It records once start()ed.
    explicit Trace(std::shared_ptr<core::Clock const> clock);
    ~Trace();
    Trace(Trace const&) = delete;
    Trace& operator=(Trace const&) = delete;

    // Makes this the recording trace (replacing any other) / stops it recording.
    void start();
    void stop();

    // Also hands every new line to `echo` as it is recorded (the driver prints them at once).
    void setEcho(std::function<void(std::string const&)> echo);

    void add(std::string_view kind, std::string_view text);
    std::vector<std::string> lines() const;
    // Whether a line so far contains `text`.
    bool contains(std::string_view text) const;
    std::string text() const;

    // "12.345" for a duration since the start.
    static std::string formatSeconds(core::Duration sinceStart);
    // The text with line breaks and backslashes escaped.
    static std::string oneLine(std::string_view text);

private:
    std::shared_ptr<core::Clock const> m_clock;
    core::TimePoint m_start;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::function<void(std::string const&)> m_echo;
};

} // namespace headless
