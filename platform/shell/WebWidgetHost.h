#pragma once
// shell::WebWidgetHost: puts web views' engine widgets into the ShellWindow. Each widget is a native
// widget over the canvas, moved every frame (while there is one) to where its view is on the screen
// (MoviePlacement: presentation values, so animated moves and fades are followed), at its view's opacity, and zoomed
// by the window's scale so that the page lays out in screen points. While its view is gone, out of the
// key window, hidden or transparent the widget is hidden. The widgets take pointer and touch input;
// the views above a web view are drawn over it by the window's UpperCanvas, which takes the input
// where they are.
//
// install() makes it the host of web views made from then on; uninstall() (the window is going away)
// takes every widget off the window. Main thread only; GTK must be initialised.

#include "web/NativeWidgetHost.h"

#include "core/ScheduledCall.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace shell {

class ShellWindow;

class WebWidgetHost final : public web::NativeWidgetHost {
public:
    static void install(ShellWindow& window);
    static void uninstall();
    static WebWidgetHost* installedHost();

    explicit WebWidgetHost(ShellWindow& window);
    ~WebWidgetHost() override;
    WebWidgetHost(WebWidgetHost const&) = delete;
    WebWidgetHost& operator=(WebWidgetHost const&) = delete;

    void show(GtkWidget* widget, std::weak_ptr<ui::View> view) override;
    void hide(GtkWidget* widget) override;

    // Puts every widget where its view is now (done every frame), and tells the window's upper
    // canvas which views its widgets show.
    void place();
    // The views whose widgets show now.
    std::vector<std::uint64_t> const& shownViews() const { return m_shownViews; }

private:
    ShellWindow& m_window;
    std::map<GtkWidget*, std::weak_ptr<ui::View>> m_widgets;
    std::vector<std::uint64_t> m_shownViews;
    core::ScheduledCall m_frame;
};

} // namespace shell
