#pragma once
// A process-wide count of visible model changes (geometry, hierarchy, content, animations added or
// removed). The render tree is rebuilt only when it moved or while something animates. Main thread.

#include <cstdint>
#include <functional>

namespace ui {

inline std::uint64_t& renderGenerationCounter()
{
    static std::uint64_t generation = 1;
    return generation;
}
// Who hears of every visible change (the window's canvas, to wake its frame clock); one at a time.
inline std::function<void()>& visualChangeListener()
{
    static std::function<void()> listener;
    return listener;
}
inline void setVisualChangeListener(std::function<void()> listener) { visualChangeListener() = std::move(listener); }
inline void noteVisualChange()
{
    ++renderGenerationCounter();
    if (auto const& listener = visualChangeListener())
        listener();
}
inline std::uint64_t renderGeneration() { return renderGenerationCounter(); }

} // namespace ui
