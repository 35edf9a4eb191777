#pragma once
// KDDebug: the kit's process-wide debug-log switch. Off when the process starts; while it is on, every
// log() call writes one system log line "KeluBrimble.Native -> <text>". Nothing in the app switches it
// on, so the kit's debug lines stay silent unless a host or a test asks for them.

#include <string_view>

class KDDebug {
public:
    KDDebug() = delete;

    static void setEnabled(bool enabled);
    static bool isEnabled();

    // One system log line while the switch is on; nothing while it is off.
    static void log(std::string_view text);
};
