/*
 * Keeps one process-wide host in a function-local shared pointer that is also registered with
 * web::NativeWidgetHost. show and hide track engine widgets with weak references to their views
 * and add them to or take them off the window. A frame callback runs place while any widget is
 * held; place moves, fades, shows or hides and zooms each widget, then passes the ids of the views
 * it shows to the window's UpperCanvas.
 */
#include "shell/WebWidgetHost.h"

#include "shell/MoviePlacement.h"
#include "shell/ShellWindow.h"
#include "shell/UpperCanvas.h"

#include "ui/View.h"

#include "core/RunLoop.h"

#include <gtk/gtk.h>

namespace shell {

namespace {

std::shared_ptr<WebWidgetHost>& liveHost()
{
    static std::shared_ptr<WebWidgetHost> host;
    return host;
}

} // namespace

void WebWidgetHost::install(ShellWindow& window)
{
    liveHost() = std::make_shared<WebWidgetHost>(window);
    web::NativeWidgetHost::install(liveHost());
}

void WebWidgetHost::uninstall()
{
    // Unregistered before the last reference here is dropped.
    web::NativeWidgetHost::install({});
    liveHost().reset();
}

WebWidgetHost* WebWidgetHost::installedHost()
{
    return liveHost().get();
}

WebWidgetHost::WebWidgetHost(ShellWindow& window)
    : m_window(window)
{
}

WebWidgetHost::~WebWidgetHost()
{
    // The frame callback captures this, so it is cancelled before anything else is torn down.
    m_frame.cancel();
    for (auto const& [widget, view] : m_widgets)
        m_window.removeNativeWidget(widget);
    // With no widget left, the upper canvas draws nothing and takes no input.
    m_window.upperCanvas().setCoveredViews({});
}

void WebWidgetHost::show(GtkWidget* widget, std::weak_ptr<ui::View> view)
{
    if (!widget)
        return;
    // Keyed by widget: showing the same widget again replaces its view.
    m_widgets[widget] = std::move(view);
    // Kept hidden until place finds a frame for it.
    gtk_widget_set_visible(widget, FALSE);
    m_window.addNativeWidget(widget, {});
    // Placed every frame while a page shows; without one the frame clock may rest.
    if (!m_frame.isScheduled())
        m_frame = core::RunLoop::main().onFrame([this] { place(); });
    place();
}

void WebWidgetHost::hide(GtkWidget* widget)
{
    if (m_widgets.erase(widget))
        m_window.removeNativeWidget(widget);
    place();
    // The frame callback stops once the last widget is gone.
    if (m_widgets.empty())
        m_frame.cancel();
}

void WebWidgetHost::place()
{
    auto now = core::RunLoop::main().now();
    double scale = m_window.canvas().letterbox().scale;
    std::vector<std::uint64_t> shown;
    for (auto const& [widget, weakView] : m_widgets) {
        auto view = weakView.lock();
        auto placement = view ? MoviePlacement::of(*view, now) : std::nullopt;
        // A widget without a live view, a placement or a non-empty frame is hidden and does not
        // count as covering its view.
        if (!placement || placement->screenFrame.isEmpty()) {
            gtk_widget_set_visible(widget, FALSE);
            continue;
        }
        shown.push_back(view->viewId());
        m_window.setNativeWidgetFrame(widget, placement->screenFrame);
        gtk_widget_set_opacity(widget, placement->opacity);
        gtk_widget_set_visible(widget, TRUE);
        // The engine's zoom, by its property's name: the shell does not link the engine.
        if (scale > 0 && g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "zoom-level")) {
            double zoom = 0;
            g_object_get(widget, "zoom-level", &zoom, nullptr);
            // Written only on a change, so the page is not given a new zoom every frame.
            if (zoom != scale)
                g_object_set(widget, "zoom-level", scale, nullptr);
        }
    }
    // The ids follow the map's widget order; the upper canvas is told only when that list changes.
    if (shown != m_shownViews) {
        m_shownViews = shown;
        m_window.upperCanvas().setCoveredViews(m_shownViews);
    }
}

} // namespace shell
