#include "shell/HeapTrim.h"

#include <glib.h>
#include <malloc.h>

#include <thread>

namespace shell::heap {

namespace {

std::size_t g_released = 0;
bool g_pending = false;
void (*g_trim)() = [] { malloc_trim(0); };
// The latest trim (main thread only); joined by the next, or as the process ends.
std::jthread g_trimming;

// Gives the free pages back on a thread of its own. The kernel takes its time over them (8 to 25 ms
// for the 40 MB or so freed when the menu's pictures go at 2560 x 1600, on a virtual machine), which
// on the main thread was the one long frame of a still screen. The trim holds the heap's lock, but
// the frames drawn meanwhile were not late in traces: they take little from the heap itself.
void trimAside()
{
    if (g_trimming.joinable())
        g_trimming.join(); // started a second ago or more: over
    g_trimming = std::jthread(g_trim);
}

} // namespace

void configure()
{
    mallopt(M_ARENA_MAX, 1);
}

void trimSoon()
{
    if (g_pending)
        return;
    g_pending = true;
    g_timeout_add_seconds(1, +[](gpointer) -> gboolean {
        g_pending = false;
        g_released = 0;
        trimAside();
        return G_SOURCE_REMOVE;
    }, nullptr);
}

void released(std::size_t bytes)
{
    g_released += bytes;
    if (g_released >= std::size_t(1) << 20)
        trimSoon();
}

void setTrimForTesting(void (*trim)())
{
    if (g_trimming.joinable())
        g_trimming.join();
    g_trim = trim;
}

} // namespace shell::heap
