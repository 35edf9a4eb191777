#include "shell/Shell.h"

#include "shell/MovieBackend.h"
#include "shell/RendererChoice.h"
#include "shell/ShellWindow.h"
#include "shell/WebWidgetHost.h"
#include "shell/UrlLauncher.h"

#include "ui/Application.h"
#include "ui/Window.h"

#include "core/GLibRunLoopDriver.h"
#include "core/Log.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>
#include <glib-unix.h>

#include <csignal>
#include <string_view>
#include <vector>

namespace shell {

namespace {

// The app's screens leave the key window: each web view gives its widget back to the window's host
// and no movie is placed any longer. What the app or the kit still keeps of them lives on off the
// screen until the platform context goes, and draws through nothing of the window.
void takeScreensOffTheWindow()
{
    auto window = ui::Window::keyWindow();
    if (!window)
        return;
    auto const screens = window->subviews();
    for (auto const& screen : screens)
        screen->removeFromSuperview();
}

} // namespace

Shell::Shell(ShellOptions options, Launch launch)
    : m_options(std::move(options))
    , m_launch(std::move(launch))
{
}

Shell::~Shell() = default;

std::optional<ScreenChoice> ScreenChoice::named(std::string_view name)
{
    if (name == "tablet")
        return ScreenChoice { { 768, 1024 }, 2, core::Idiom::Tablet };
    if (name == "phone")
        return ScreenChoice { { 375, 667 }, 2, core::Idiom::Phone };
    return std::nullopt;
}

ShellOptions Shell::optionsFromArguments(int argc, char** argv, ShellOptions options)
{
    constexpr std::string_view screenOption = "--screen";
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--fullscreen") {
            options.fullscreen = true;
        } else if (argument == "--tilt-control") {
            options.showTiltControl = true;
        } else if (argument.starts_with(screenOption)) {
            std::string_view name;
            if (argument.size() > screenOption.size() && argument[screenOption.size()] == '=')
                name = argument.substr(screenOption.size() + 1);
            else if (argument == screenOption && i + 1 < argc)
                name = argv[++i];
            else if (argument != screenOption)
                continue; // another option that merely starts alike
            if (auto screen = ScreenChoice::named(name))
                options.screen = screen;
            else
                core::Log::system("Unknown screen \"" + std::string(name) + "\" (use tablet or phone); the screen stays as it was");
        }
    }
    return options;
}

int Shell::run()
{
    if (m_options.screen)
        core::Device::current().setScreen(m_options.screen->size, m_options.screen->scale, m_options.screen->idiom);
    core::GLibRunLoopDriver driver(core::RunLoop::main());
    driver.setExternalFrames(true);
    GtkApplication* application = gtk_application_new(m_options.applicationId.c_str(), G_APPLICATION_NON_UNIQUE);
    // A logout through the desktop's session manager then quits the application as the close button
    // does, instead of the session going away under it. Without a session manager nothing changes.
    g_object_set(application, "register-session", TRUE, nullptr);
    g_signal_connect(application, "activate", G_CALLBACK(+[](GtkApplication* app, gpointer data) {
        static_cast<Shell*>(data)->activate(app);
    }),
        this);
    // The end, in this order whatever is on the screen: the app is told and the settings are written
    // (nothing is taken down yet); the screens leave the window and the app's own go with its
    // delegate; then what they drew through goes.
    g_signal_connect(application, "shutdown", G_CALLBACK(+[](GtkApplication*, gpointer data) {
        auto* self = static_cast<Shell*>(data);
        ui::Application::shared().terminate();
        takeScreensOffTheWindow();
        self->m_delegate.reset();
        MovieBackend::uninstall();
        WebWidgetHost::uninstall();
        self->m_window.reset();
    }),
        this);
    // A logout, a shutdown or Ctrl+C ends the app the way the close button does: through the main loop,
    // so that the app is told it terminates and the settings are written at exit.
    std::vector<guint> signalSources;
    for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
        signalSources.push_back(g_unix_signal_add(signal, +[](gpointer app) -> gboolean {
            core::Log::system("Quitting on a termination signal");
            g_application_quit(G_APPLICATION(app));
            return G_SOURCE_CONTINUE;
        }, application));
    }
    // Our own options were read already; GApplication sees only the program name.
    char* programName = nullptr;
    int status = g_application_run(G_APPLICATION(application), 0, &programName);
    for (guint source : signalSources)
        g_source_remove(source);
    g_object_unref(application);
    m_delegate.reset(); // when the application never started
    return status;
}

void Shell::activate(GtkApplication* application)
{
    if (m_window) {
        m_window->present();
        return;
    }
    // Before the window: GSK makes its renderer when the window is realised.
    RendererChoice::apply(gdk_display_get_default());
    m_window = std::make_unique<ShellWindow>(application);
    // Movies play in the window from the first player on (the intro is made during launch).
    MovieBackend::install(*m_window);
    // Web pages show in the window too; the engine itself starts only with the first page.
    WebWidgetHost::install(*m_window);
    gtk_window_set_title(GTK_WINDOW(m_window->window()), m_options.title.c_str());
    ui::Application::shared().setOpenURLHandler([](std::string const& address) { return UrlLauncher::open(address); });
    m_delegate = m_launch ? m_launch() : nullptr;
    if (!m_delegate || !ui::Application::shared().launch(m_delegate))
        core::Log::system("The app did not launch");
    if (m_firstPaint)
        m_window->canvas().afterFirstPaint(m_firstPaint);
    if (m_firstMoviePicture)
        MovieBackend::afterFirstPicture(m_firstMoviePicture);
    if (m_firstTouchPaint)
        m_window->canvas().afterFirstTouchPaint(m_firstTouchPaint);
    if (m_options.fullscreen)
        m_window->toggleFullscreen();
    m_window->setTiltControlVisible(m_options.showTiltControl && !m_window->hasAccelerometer());
    m_window->present();
}

} // namespace shell
