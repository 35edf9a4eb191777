#include "shell/MediaStart.h"

#include "core/Log.h"

#include <gio/gio.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace shell {

namespace {

enum class State { Idle, Starting, Started };

State state = State::Idle;

std::vector<std::function<void()>>& waiting()
{
    static std::vector<std::function<void()>> calls;
    return calls;
}

void started()
{
    state = State::Started;
    auto calls = std::move(waiting());
    waiting().clear();
    for (auto& call : calls)
        call();
}

bool gtkUsesGStreamer()
{
    char const* chosen = std::getenv("GTK_MEDIA");
    return !chosen || !*chosen || std::strcmp(chosen, "gstreamer") == 0;
}

// On the worker: loads the framework's library (GTK's media module links the same one) and starts it.
// Answers why not, or null.
char* startFramework()
{
    void* library = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return g_strdup_printf("cannot load the media framework: %s", dlerror());
    using InitCheck = int (*)(int*, char***, GError**);
    auto const initCheck = reinterpret_cast<InitCheck>(dlsym(library, "gst_init_check"));
    if (!initCheck)
        return g_strdup("the media framework has no start function");
    GError* error = nullptr;
    if (!initCheck(nullptr, nullptr, &error)) {
        char* why = g_strdup_printf("the media framework did not start: %s", error ? error->message : "no reason given");
        g_clear_error(&error);
        return why;
    }
    return nullptr; // the library stays loaded: the framework lives as long as the process
}

} // namespace

bool MediaStart::hasStarted()
{
    return state == State::Started;
}

void MediaStart::whenStarted(std::function<void()> call)
{
    if (state == State::Started) {
        call();
        return;
    }
    waiting().push_back(std::move(call));
    if (state == State::Starting)
        return;
    if (!gtkUsesGStreamer()) {
        started();
        return;
    }
    state = State::Starting;
    // The task's callback comes on the main context, in a later turn of the main loop.
    GTask* task = g_task_new(nullptr, nullptr, +[](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        g_task_propagate_boolean(G_TASK(result), &error);
        if (error)
            core::Log::debug(error->message);
        g_clear_error(&error);
        started();
    }, nullptr);
    g_task_run_in_thread(task, +[](GTask* task, gpointer, gpointer, GCancellable*) {
        if (char* why = startFramework()) {
            g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "%s", why);
            g_free(why);
        } else {
            g_task_return_boolean(task, TRUE);
        }
    });
    g_object_unref(task);
}

} // namespace shell
