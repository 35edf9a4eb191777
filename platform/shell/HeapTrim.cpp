#include "shell/HeapTrim.h"

#include <glib.h>
#include <malloc.h>

namespace shell::heap {

namespace {

std::size_t g_released = 0;
bool g_pending = false;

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
        malloc_trim(0);
        return G_SOURCE_REMOVE;
    }, nullptr);
}

void released(std::size_t bytes)
{
    g_released += bytes;
    if (g_released >= std::size_t(1) << 20)
        trimSoon();
}

} // namespace shell::heap
