#pragma once
// web::NativeWidgetHost: puts a web view's engine widget on the screen. The shell installs one for its
// window: it stacks the widget over the canvas where the view is, following the view frame by frame,
// and draws the views that lie above it in the tree over the widget. Without a host (tests, the
// headless host) pages still load and run, unseen. Main thread only.
//
// The installer owns the host; web views hold it weakly, so a view that outlives its window (the
// window closed while a screen with a page was still kept) never calls a host that has gone.

#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace ui {
class View;
}

namespace web {

class NativeWidgetHost {
public:
    virtual ~NativeWidgetHost() = default;

    // Shows `widget` where `view` is, until hide(). The host keeps its own reference to the widget.
    virtual void show(GtkWidget* widget, std::weak_ptr<ui::View> view) = 0;
    virtual void hide(GtkWidget* widget) = 0;

    // The host web views use from now on (null: none). Views shown before keep theirs while it lives.
    static void install(std::weak_ptr<NativeWidgetHost> host);
    static std::shared_ptr<NativeWidgetHost> installed();
};

} // namespace web
