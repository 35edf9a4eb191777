/* The yardstick of the start-up script: a bare GTK 4 window of the app's size holding one GtkPicture.
 * Prints how long after the process started its first frame was painted, as the app does. */
#include <gtk/gtk.h>
#include <stdio.h>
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

static void activate(GtkApplication* app, gpointer picture_path)
{
    GtkWidget* window = gtk_application_window_new(app);
    gtk_window_set_default_size(GTK_WINDOW(window), 675, 900);
    GtkWidget* picture = gtk_picture_new_for_filename((char const*)picture_path);
    gtk_window_set_child(GTK_WINDOW(window), picture);
    g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv)
{
    GtkApplication* app = gtk_application_new("org.example.BareWindow", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "activate", G_CALLBACK(activate), argc > 1 ? argv[1] : "");
    int status = g_application_run(G_APPLICATION(app), 1, argv);
    g_object_unref(app);
    return status;
}
