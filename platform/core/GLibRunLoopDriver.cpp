/*
 * Drives a RunLoop from GLib's default main context. A custom GSource carries a pointer to the
 * loop: its prepare and check callbacks ask the loop how long until work is due, and its dispatch
 * runs the pending work. A separate timeout source calls runFrame(). The constructor attaches both
 * and registers the driver and a wake-up, and the destructor undoes this.
 */
#include "core/GLibRunLoopDriver.h"

#include <glib.h>


namespace core {

namespace {

// base must come first: g_source_new allocates sizeof(LoopSource) and hands back a GSource*, which
// is cast to reach loop.
struct LoopSource {
    GSource base;
    RunLoop* loop;
};

// 0 means ready now, -1 means wait without limit, and anything else is milliseconds rounded up, so
// 2.3 ms left gives 3.
gint timeoutUntilDue(RunLoop& loop)
{
    if (loop.hasPostedTasks())
        return 0;
    auto due = loop.nextDue();
    if (!due)
        return -1;
    auto remaining = *due - loop.now();
    if (remaining <= Duration::zero())
        return 0;
    // Round up so that the loop never wakes a little early and spins.
    return gint(std::chrono::ceil<std::chrono::milliseconds>(remaining).count());
}

gboolean sourcePrepare(GSource* source, gint* timeout)
{
    auto& loop = *reinterpret_cast<LoopSource*>(source)->loop;
    *timeout = timeoutUntilDue(loop);
    return *timeout == 0;
}

gboolean sourceCheck(GSource* source)
{
    auto& loop = *reinterpret_cast<LoopSource*>(source)->loop;
    // Asked again after the poll, since time has passed while waiting.
    return timeoutUntilDue(loop) == 0;
}

gboolean sourceDispatch(GSource* source, GSourceFunc, gpointer)
{
    reinterpret_cast<LoopSource*>(source)->loop->runPending();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs sourceFuncs = { sourcePrepare, sourceCheck, sourceDispatch, nullptr, nullptr, nullptr };

} // namespace

GLibRunLoopDriver::GLibRunLoopDriver(RunLoop& loop)
    : m_loop(loop)
{
    m_source = g_source_new(&sourceFuncs, sizeof(LoopSource));
    reinterpret_cast<LoopSource*>(m_source)->loop = &loop;
    g_source_set_priority(m_source, G_PRIORITY_DEFAULT);
    g_source_attach(m_source, nullptr);
    m_loop.setDriver(this);
    m_loop.setWakeUp([] { g_main_context_wakeup(nullptr); });
    startFrameSource();
}

GLibRunLoopDriver::~GLibRunLoopDriver()
{
    // Frames stop, and the loop forgets the wake-up and, if still registered, this driver before
    // the source goes.
    stopFrameSource();
    m_loop.setWakeUp(nullptr);
    if (m_loop.driver() == this)
        m_loop.setDriver(nullptr);
    g_source_destroy(m_source);
    g_source_unref(m_source);
    if (m_mainLoop)
        g_main_loop_unref(m_mainLoop);
}

void GLibRunLoopDriver::setExternalFrames(bool external)
{
    if (external)
        stopFrameSource();
    else
        startFrameSource();
}

void GLibRunLoopDriver::startFrameSource()
{
    if (m_frameSourceId)
        return;
    // 1000 / 60 is 16 in integer arithmetic, so frames come every 16 ms.
    m_frameSourceId = g_timeout_add_full(G_PRIORITY_DEFAULT, 1000 / 60, [](gpointer data) -> gboolean {
        static_cast<RunLoop*>(data)->runFrame();
        return G_SOURCE_CONTINUE;
    }, &m_loop, nullptr);
}

void GLibRunLoopDriver::stopFrameSource()
{
    if (m_frameSourceId)
        g_source_remove(m_frameSourceId);
    m_frameSourceId = 0;
}

void GLibRunLoopDriver::run()
{
    if (!m_mainLoop)
        m_mainLoop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_mainLoop);
}

void GLibRunLoopDriver::quit()
{
    if (m_mainLoop)
        g_main_loop_quit(m_mainLoop);
}

bool GLibRunLoopDriver::runUntil(std::function<bool()> const& done, Duration timeout)
{
    TimePoint deadline = m_loop.now() + timeout;
    bool timedOut = false;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    // A negative timeout waits 0 ms; the GLib timer wakes the blocking iteration below, so the
    // deadline is noticed even when nothing else happens.
    guint timeoutId = g_timeout_add(guint(std::max<decltype(ms)>(ms, 0)), [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
    }, &timedOut);
    while (!done()) {
        if (timedOut || m_loop.now() >= deadline) {
            // A fired one-shot source has removed itself, so only a pending one is removed.
            if (!timedOut)
                g_source_remove(timeoutId);
            // done() is asked once more so that work finished in the last iteration still counts.
            return done();
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!timedOut)
        g_source_remove(timeoutId);
    return true;
}

} // namespace core
