#pragma once
// shell::MediaStart: starts the media framework under GTK's media files (GStreamer) on a worker thread.
// Its start reads its plugin registry and, on a first run, builds it (half a second to seconds, with a
// helper process per plugin); GTK would do that on the main thread inside the first media file it
// opens, and the window would take no touch meanwhile. MovieBackend opens its file only once the start
// is over, when GTK's own call to start the framework finds it started.
//
// whenStarted(call) starts it (once per process) and runs `call` on the main loop once it has started;
// at once when it has. Where GTK's media files use another backend (GTK_MEDIA names one) or the
// framework's library cannot be loaded, it counts as started at once and GTK does what it does. A
// start that fails is a debug log line; GTK then reports the failure with the first file. Main thread;
// nothing of GTK runs on the worker.

#include <functional>

namespace shell {

class MediaStart {
public:
    static void whenStarted(std::function<void()> call);
    static bool hasStarted();
};

} // namespace shell
