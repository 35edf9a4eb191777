/*
 * Defines a GTK widget type whose drawing and hit testing are handed to its owning UpperCanvas,
 * and the UpperCanvas that picks what that widget shows. setCoveredViews and update find, in the
 * Canvas's render tree, the first node painted after the first covered view's subtree, and collect
 * the screen rectangles of the visible nodes from there on. contains maps a widget point through
 * the canvas's letterbox and tests it against those rectangles, so GTK picks this widget only over
 * them. snapshot draws the same nodes through FrameNodes, and events the widget receives go
 * through a legacy controller to the Canvas's handleEvent.
 */
#include "shell/UpperCanvas.h"

#include "shell/Canvas.h"
#include "shell/SnapshotBuilder.h"

#include "core/RunLoop.h"

#include <gtk/gtk.h>

#include <algorithm>

// The upper canvas widget: draws the upper views and is a target only where they are.
struct ZorbelUpperCanvasWidget {
    GtkWidget parent;
    // Null before the constructor sets it and again once the destructor starts, so the snapshot
    // and contains functions then do nothing.
    shell::UpperCanvas* owner;
};
struct ZorbelUpperCanvasWidgetClass {
    GtkWidgetClass parentClass;
};

G_DEFINE_TYPE(ZorbelUpperCanvasWidget, zorbel_upper_canvas_widget, GTK_TYPE_WIDGET)

static void zorbel_upper_canvas_widget_snapshot(GtkWidget* widget, GtkSnapshot* snapshot)
{
    auto* self = reinterpret_cast<ZorbelUpperCanvasWidget*>(widget);
    if (self->owner)
        self->owner->snapshot(snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
}

// GTK asks this while picking the widget under a point; false lets the point fall to the widget
// beneath.
static gboolean zorbel_upper_canvas_widget_contains(GtkWidget* widget, double x, double y)
{
    auto* self = reinterpret_cast<ZorbelUpperCanvasWidget*>(widget);
    return self->owner && self->owner->contains(x, y);
}

static void zorbel_upper_canvas_widget_class_init(ZorbelUpperCanvasWidgetClass* klass)
{
    GTK_WIDGET_CLASS(klass)->snapshot = zorbel_upper_canvas_widget_snapshot;
    GTK_WIDGET_CLASS(klass)->contains = zorbel_upper_canvas_widget_contains;
}

static void zorbel_upper_canvas_widget_init(ZorbelUpperCanvasWidget* self)
{
    self->owner = nullptr;
    gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
}

namespace shell {

namespace {

gboolean onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data)
{
    return static_cast<Canvas*>(data)->handleEvent(event);
}

} // namespace

UpperCanvas::UpperCanvas(Canvas& canvas)
    : m_canvas(canvas)
{
    m_widget = GTK_WIDGET(g_object_new(zorbel_upper_canvas_widget_get_type(), nullptr));
    // Sinks the floating reference so this object holds one of its own, dropped in the destructor;
    // the widget outlives removal from a parent while the UpperCanvas lives.
    g_object_ref_sink(m_widget);
    reinterpret_cast<ZorbelUpperCanvasWidget*>(m_widget)->owner = this;
    // Positions are read against the canvas widget, which has the same place in the window.
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    // The handler's data is the Canvas, not this object; the destructor disconnects handlers by
    // that same pointer.
    g_signal_connect(legacy, "event", G_CALLBACK(onEvent), &m_canvas);
    gtk_widget_add_controller(m_widget, legacy);
}

UpperCanvas::~UpperCanvas()
{
    reinterpret_cast<ZorbelUpperCanvasWidget*>(m_widget)->owner = nullptr;
    // Each item from g_list_model_get_item comes with a reference, released after its handlers are
    // disconnected.
    GListModel* controllers = gtk_widget_observe_controllers(m_widget);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        g_signal_handlers_disconnect_by_data(controller, &m_canvas);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    g_object_unref(m_widget);
}

void UpperCanvas::setCoveredViews(std::vector<std::uint64_t> viewIds)
{
    if (viewIds == m_covered)
        return;
    m_covered = std::move(viewIds);
    // Clearing the cached tree makes update's identity check fail, so it recomputes even when the
    // canvas still holds the same tree.
    m_tree = nullptr; // recompute at the next update
    update();
}

void UpperCanvas::update()
{
    auto const& tree = m_canvas.tree();
    // Compared by pointer: the same tree object gives the same nodes and rectangles, so nothing is
    // redone or redrawn.
    if (tree == m_tree)
        return;
    m_tree = tree;
    m_inputRects.clear();
    // The nodes' count means nothing is drawn; it stays so when no covered view is found in the
    // tree.
    m_firstNode = tree ? tree->nodes().size() : 0;
    if (tree && !m_covered.empty()) {
        auto const& nodes = tree->nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // Nodes are in paint order with each subtree after its root: a covered view at index 3
            // with 2 descendants gives a first node of 6.
            if (std::find(m_covered.begin(), m_covered.end(), nodes[i].viewId) != m_covered.end()) {
                // Everything painted after the lowest covered view's subtree lies above it.
                m_firstNode = i + 1 + nodes[i].descendantCount;
                break;
            }
        }
        for (std::size_t i = m_firstNode; i < nodes.size(); ++i) {
            // Nodes below 0.01 opacity are still drawn but take no input.
            if (nodes[i].screenOpacity >= 0.01)
                m_inputRects.push_back(nodes[i].toScreen.apply(nodes[i].bounds));
        }
    }
    gtk_widget_queue_draw(m_widget);
}

bool UpperCanvas::contains(double widgetX, double widgetY) const
{
    if (m_inputRects.empty())
        return false;
    Letterbox box = m_canvas.letterbox();
    // Points in the letterbox's bars never hit a view.
    if (!box.containsWidgetPoint(widgetX, widgetY))
        return false;
    ui::Point point = box.toScreen(widgetX, widgetY);
    return std::any_of(m_inputRects.begin(), m_inputRects.end(), [&](ui::Rect const& r) { return r.contains(point); });
}

void UpperCanvas::snapshot(GdkSnapshot* snapshot, double width, double height)
{
    // Nothing lies above a covered view, so the widget draws nothing.
    if (!m_tree || m_firstNode >= m_tree->nodes().size())
        return;
    m_frames.setPictures(FrameNodes::picturesFor(m_widget));
    m_frames.appendFrom(snapshot, *m_tree, m_firstNode, width, height, gtk_widget_get_scale_factor(m_widget));
    m_frames.didDraw(core::RunLoop::main().now());
    m_frames.redrawOnceResized(m_widget);
}

} // namespace shell
