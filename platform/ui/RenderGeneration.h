#pragma once
// A process-wide count of visible model changes (geometry, hierarchy, content, animations added or
// removed). The render tree is rebuilt only when it moved or while something animates. Main thread.

#include <cstdint>

namespace ui {

inline std::uint64_t& renderGenerationCounter()
{
    static std::uint64_t generation = 1;
    return generation;
}
inline void noteVisualChange() { ++renderGenerationCounter(); }
inline std::uint64_t renderGeneration() { return renderGenerationCounter(); }

} // namespace ui
