/*
 * A process-wide atomic switch gates log(). Relaxed ordering is enough because the flag guards no
 * other data.
 */
#include "KeluBrimble/KDDebug.h"

#include "core/Log.h"

#include <atomic>
#include <string>

namespace {

std::atomic<bool> s_enabled { false };

} // namespace

void KDDebug::setEnabled(bool enabled) { s_enabled.store(enabled, std::memory_order_relaxed); }

bool KDDebug::isEnabled() { return s_enabled.load(std::memory_order_relaxed); }

void KDDebug::log(std::string_view text)
{
    if (!isEnabled())
        return;
    std::string line = "KeluBrimble.Native -> ";
    line += text;
    core::Log::system(line);
}
