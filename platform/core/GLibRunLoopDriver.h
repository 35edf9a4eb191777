#pragma once
// core::GLibRunLoopDriver: runs a RunLoop from the GLib main loop (the default main context) on the
// system clock. Timers wake the main loop when due; post() from any thread wakes it at once. Frames come
// from a 60 Hz GLib source unless a frame provider (the GTK frame clock) calls RunLoop::runFrame() itself.

#include "core/RunLoop.h"

typedef struct _GSource GSource;
typedef struct _GMainLoop GMainLoop;

namespace core {

class GLibRunLoopDriver final : public RunLoopDriver {
public:
    explicit GLibRunLoopDriver(RunLoop& loop);
    ~GLibRunLoopDriver() override;

    // true: somebody else calls runFrame() (the window's frame clock); false: a 60 Hz source does.
    void setExternalFrames(bool external);

    // Runs the GLib main loop until quit().
    void run();
    void quit();

    bool runUntil(std::function<bool()> const& done, Duration timeout) override;

private:
    void startFrameSource();
    void stopFrameSource();

    RunLoop& m_loop;
    GSource* m_source = nullptr;
    unsigned m_frameSourceId = 0;
    GMainLoop* m_mainLoop = nullptr;
};

} // namespace core
