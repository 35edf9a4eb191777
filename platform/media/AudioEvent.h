#pragma once
// media::AudioEvent: what a player did, as told to the audio engine's listener (the headless host
// writes one trace line per event; tests record them). Reported on the main thread, in call order.

#include <string>

namespace media {

enum class AudioEventKind { Play, Pause, Resume, Stop, Finish };

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    // The name the player was made with (the sound's file name).
    std::string name;
    // The player's loops (0 once, -1 forever, n: n extra times) and volume when the event happened.
    int numberOfLoops = 0;
    float volume = 1;
};

// "play", "pause", "resume", "stop", "finish".
char const* toString(AudioEventKind kind);

} // namespace media
