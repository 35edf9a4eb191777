/* The yardstick of the start-up script: a bare GTK 4 window of the app's size (675 x 900) that
 * decodes nothing and paints an empty frame, started under the app's session-bus conditions.
 * Prints how long after the process started its first frame was painted, as the app does. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double process_start_since_boot(void)
{
    char stat[1024] = { 0 };
    FILE* file = fopen("/proc/self/stat", "r");
    if (!file)
        return -1;
    size_t length = fread(stat, 1, sizeof stat - 1, file);
    fclose(file);
    stat[length] = 0;
    char* p = strrchr(stat, ')');
    if (!p)
        return -1;
    p += 2;
    /* Fields after the name start at number 3; the start time is number 22. */
    for (int number = 3; number < 22 && p; ++number) {
        p = strchr(p, ' ');
        if (p)
            ++p;
    }
    return p ? strtod(p, NULL) / (double)sysconf(_SC_CLK_TCK) : -1;
}

static double now_since_boot(void)
{
    struct timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

static gulong after_paint_id;

static void on_after_paint(GdkFrameClock* clock, gpointer data)
{
    (void)data;
    double start = process_start_since_boot();
    fprintf(stderr, "bare: first frame %.0f ms after the process started\n", (now_since_boot() - start) * 1000);
    g_signal_handler_disconnect(clock, after_paint_id);
}

static void on_map(GtkWidget* window, gpointer data)
{
    (void)data;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    after_paint_id = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), NULL);
}

static void activate(GtkApplication* app, gpointer data)
{
    (void)data;
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 675, 900);
    g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);
    gtk_window_present(GTK_WINDOW(window));
}

/* As the app does first thing: where no session bus can be found, mark it absent, so that GLib fails
 * at once instead of trying to start one (dbus-launch, tens of milliseconds) that the app never pays. */
static void no_session_bus_to_launch(void)
{
    if (getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    char const* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        char path[4096];
        struct stat info;
        snprintf(path, sizeof path, "%s/bus", runtime);
        if (stat(path, &info) == 0)
            return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

int main(int argc, char** argv)
{
    (void)argc;
    no_session_bus_to_launch();
    GtkApplication* app = gtk_application_new("org.example.BareWindow", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
    int status = g_application_run(G_APPLICATION(app), 1, argv);
    g_object_unref(app);
    return status;
}
