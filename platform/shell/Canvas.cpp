/*
 * Shows the key window's render tree inside a custom GtkWidget whose snapshot function hands
 * drawing to the owning Canvas, and fills it black until a tree exists. A frame-clock tick
 * callback drives each frame: it maps and flushes held input, runs the main run loop's frame,
 * takes the cache's tree and queues a redraw when it is a different one. The callback takes itself
 * off once nothing is busy, and requestFrames() adds it again. GDK events come through a legacy
 * controller, are turned from surface into widget coordinates and fed to TouchInput; an idle flush
 * hands the fingers back through deliver() to the key window. The first snapshot with a tree arms
 * a paint wait whose end runs didPaint() and the queued first-paint calls.
 */
#include "shell/Canvas.h"

#include "shell/SnapshotBuilder.h"

#include "ui/RenderGeneration.h"
#include "ui/Window.h"

#include "core/Device.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

// The canvas widget: a plain GtkWidget whose snapshot is the Canvas's drawing.
struct ZorbelCanvasWidget {
    // Kept first so a GtkWidget* of this type can be cast to ZorbelCanvasWidget*, as the snapshot
    // function and Canvas do.
    GtkWidget parent;
    // Set by Canvas's constructor and cleared by its destructor; while null the widget appends
    // nothing to its snapshot.
    shell::Canvas* owner;
};
struct ZorbelCanvasWidgetClass {
    GtkWidgetClass parentClass;
};

G_DEFINE_TYPE(ZorbelCanvasWidget, zorbel_canvas_widget, GTK_TYPE_WIDGET)

static void zorbel_canvas_widget_snapshot(GtkWidget* widget, GtkSnapshot* snapshot)
{
    auto* self = reinterpret_cast<ZorbelCanvasWidget*>(widget);
    // A widget whose canvas has been destroyed has a null owner and draws nothing.
    if (self->owner)
        self->owner->snapshot(snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
}

static void zorbel_canvas_widget_class_init(ZorbelCanvasWidgetClass* klass)
{
    // Only the snapshot function is replaced; the widget measures and lays out as a plain
    // GtkWidget.
    GTK_WIDGET_CLASS(klass)->snapshot = zorbel_canvas_widget_snapshot;
}

static void zorbel_canvas_widget_init(ZorbelCanvasWidget* self)
{
    self->owner = nullptr;
    // Focusable so that a real press can grab focus in handleEvent(); expanding so the letterbox
    // gets all the space its container gives.
    gtk_widget_set_focusable(GTK_WIDGET(self), TRUE);
    gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
}

namespace shell {

namespace {

gboolean onTick(GtkWidget*, GdkFrameClock*, gpointer data)
{
    // On false tick() has already zeroed m_tickId, so the next requestFrames() adds a fresh
    // callback.
    return static_cast<Canvas*>(data)->tick() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data)
{
    // True stops the event from going on to other handlers.
    return static_cast<Canvas*>(data)->handleEvent(event);
}

// Below GDK's event source: it runs once no read event waits to be handled.
constexpr int kDeliveryPriority = G_PRIORITY_DEFAULT + 1;

// With ZORBEL_FRAME_TIME set (tools/perf/frame-cpu.py), each tick is reported with the main thread's
// CPU time so far: from one tick to the next is what a frame costs this thread, drawing included.
void reportTick()
{
    // Static, so the environment is read once per process.
    static bool const report = std::getenv("ZORBEL_FRAME_TIME") != nullptr;
    if (!report)
        return;
    timespec cpu {};
    // Per-thread CPU time: the difference between two successive lines is one frame's cost on this
    // thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "frame: tick at %.3f ms, main thread CPU %.3f ms\n", double(g_get_monotonic_time()) / 1000,
        double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
}

// With ZORBEL_TOUCH_SOUND_TIME set (tools/perf/touch-sound.py), each finger that goes down is
// reported: the event's time (the display server's milliseconds, on the monotonic clock with X) and
// when the canvas got it.
void reportTouchDown(GdkEvent* event)
{
    static bool const report = std::getenv("ZORBEL_TOUCH_SOUND_TIME") != nullptr;
    if (report)
        std::fprintf(stderr, "touch: down at %u ms, handled at %.3f ms\n", gdk_event_get_time(event),
            double(g_get_monotonic_time()) / 1000);
}

} // namespace

Canvas::Canvas()
    : m_input([this](std::vector<Finger> const& fingers) { deliver(fingers); })
{
    m_widget = GTK_WIDGET(g_object_new(zorbel_canvas_widget_get_type(), nullptr));
    // Sinks the floating reference, so the canvas holds its own reference to the widget until its
    // destructor drops it.
    g_object_ref_sink(m_widget);
    reinterpret_cast<ZorbelCanvasWidget*>(m_widget)->owner = this;
    // Model changes and new frame callbacks wake the frame clock.
    ui::setVisualChangeListener([this] { requestFrames(); });
    core::RunLoop::main().setFrameCallbackAdded([this] { requestFrames(); });
    // Ticks at once, so the first frame is built without waiting for a model change.
    requestFrames();
    GtkEventController* legacy = gtk_event_controller_legacy_new();
    g_signal_connect(legacy, "event", G_CALLBACK(onEvent), this);
    gtk_widget_add_controller(m_widget, legacy);
}

Canvas::~Canvas()
{
    // Both listeners capture this; left in place, they would call requestFrames() on a destroyed
    // canvas.
    ui::setVisualChangeListener(nullptr);
    core::RunLoop::main().setFrameCallbackAdded(nullptr);
    // The tick callback and the idle both carry this as their data, so both are removed before the
    // object goes.
    if (m_tickId)
        gtk_widget_remove_tick_callback(m_widget, m_tickId);
    if (m_deliverId)
        g_source_remove(m_deliverId);
    // Keeps didPaint() from running on a destroyed canvas.
    m_firstPaint.cancel();
    reinterpret_cast<ZorbelCanvasWidget*>(m_widget)->owner = nullptr;
    g_signal_handlers_disconnect_by_data(m_widget, this);
    // The legacy controller's handler points at this canvas too.
    GListModel* controllers = gtk_widget_observe_controllers(m_widget);
    // The list model and each item it returns are new references, released in and after the loop.
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        g_signal_handlers_disconnect_by_data(controller, this);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    // Drops the constructor's reference; the widget outlives the canvas only if a container still
    // holds it.
    g_object_unref(m_widget);
}

Letterbox Canvas::letterbox() const
{
    auto screen = core::Device::current().screenSize();
    // Before the widget has a size its width and height are 0, which gives a scale-0 letterbox.
    return Letterbox::fit({ screen.width, screen.height }, gtk_widget_get_width(m_widget), gtk_widget_get_height(m_widget));
}

void Canvas::requestFrames(int count)
{
    // The larger count wins, not the sum: requestFrames(3) then requestFrames(1) leaves 3 frames
    // wanted.
    m_framesWanted = std::max(m_framesWanted, count);
    // One tick callback at most; a zero id means the frame clock is resting.
    if (!m_tickId)
        m_tickId = gtk_widget_add_tick_callback(m_widget, onTick, this, nullptr);
}

bool Canvas::tick()
{
    reportTick();
    ++m_ticks;
    // Refreshed before the flush, so held fingers are mapped against the widget's present size.
    m_input.setLetterbox(letterbox());
    m_input.flush();
    auto& loop = core::RunLoop::main();
    // The frame runs before the tree is taken, so this frame's animations and callbacks show in
    // it.
    loop.runFrame();
    auto window = ui::Window::keyWindow();
    std::shared_ptr<ui::RenderTree const> tree = window ? m_trees.update(*window, loop.now()) : nullptr;
    // Compared by pointer: only a new tree object counts as a change and queues a redraw.
    bool const changed = tree != m_tree;
    if (changed) {
        m_tree = std::move(tree);
        gtk_widget_queue_draw(m_widget);
    }
    if (m_afterTick) {
        // Called through a copy, so the callback may replace m_afterTick while it runs.
        auto afterTick = m_afterTick;
        afterTick();
    }
    // From rest, requestFrames(3) gives three ticks: the count goes 3 to 2, 1, 0, and the third
    // tick stops unless something is busy.
    if (m_framesWanted > 0)
        --m_framesWanted;
    bool const busy = changed || loop.hasFrameCallbacks() || m_input.hasPending();
    if (busy || m_framesWanted > 0)
        return true;
    // Still: the frame clock rests until something wakes it, and the memory of the copies to the
    // window is given back.
    m_tickId = 0;
    m_uploads.release();
    return false;
}

void Canvas::afterFirstPaint(std::function<void()> call)
{
    if (m_painted) {
        call();
        return;
    }
    m_afterFirstPaint.push_back(std::move(call));
}

void Canvas::didPaint()
{
    // Set first: a call that calls afterFirstPaint() while the list runs is run at once instead of
    // being queued.
    m_painted = true;
    // What hidden views want ready is made once the first frame is up, not while it is being made.
    if (m_tree)
        m_frames.textures().prepare(m_tree->picturesToPrepare());
    // Moved out and cleared, so the member is left empty and defined while the calls run.
    auto calls = std::move(m_afterFirstPaint);
    m_afterFirstPaint.clear();
    for (auto& call : calls)
        call();
}

void Canvas::pointer(PointerAction action, double x, double y)
{
    // Unlike handleEvent(), the coordinates are already the widget's and need no translation.
    requestFrames();
    m_input.setLetterbox(letterbox());
    switch (action) {
    case PointerAction::Press:
        m_input.pointerPressed(x, y);
        break;
    case PointerAction::Motion:
        m_input.pointerMoved(x, y);
        break;
    case PointerAction::Release:
        m_input.pointerReleased(x, y);
        break;
    }
    deliverSoon();
}

void Canvas::deliverSoon()
{
    // One pending idle at most; with nothing held there is nothing to flush.
    if (m_deliverId || !m_input.hasPending())
        return;
    m_deliverId = g_idle_add_full(kDeliveryPriority, [](gpointer data) -> gboolean {
        auto* canvas = static_cast<Canvas*>(data);
        // Zeroed first: the idle removes itself, and the destructor must not remove a source that
        // is gone.
        canvas->m_deliverId = 0;
        canvas->m_input.setLetterbox(canvas->letterbox());
        canvas->m_input.flush();
        return G_SOURCE_REMOVE;
    }, this, nullptr);
}

bool Canvas::handleEvent(GdkEvent* event)
{
    GdkEventType type = gdk_event_get_event_type(event);
    double x = 0, y = 0;
    // Events without a position are not used.
    if (!gdk_event_get_position(event, &x, &y))
        return false;
    // Event positions are the surface's; make them the widget's.
    GtkNative* native = gtk_widget_get_native(m_widget);
    if (!native)
        return false;
    double surfaceX = 0, surfaceY = 0;
    // Surface coordinates include the native's offset within its surface: a point at (110, 60)
    // with a transform of (10, 20) becomes (100, 40) in the native.
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    double wx = 0, wy = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(native), m_widget, x - surfaceX, y - surfaceY, &wx, &wy))
        return false;
    m_input.setLetterbox(letterbox());
    // A press wakes frames only after its button checks, so an ignored press requests no frame.
    if (type != GDK_BUTTON_PRESS)
        requestFrames(); // what the fingers change is drawn on the next tick
    bool used = true;
    switch (type) {
    case GDK_BUTTON_PRESS:
        // Emulated pointer events repeat touches that also arrive as touch events, so they are
        // dropped to keep one finger from being seen twice.
        if (gdk_event_get_pointer_emulated(event) || gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY)
            return false;
        reportTouchDown(event);
        gtk_widget_grab_focus(m_widget);
        m_input.pointerPressed(wx, wy);
        requestFrames();
        break;
    case GDK_MOTION_NOTIFY:
        if (gdk_event_get_pointer_emulated(event))
            return false;
        m_input.pointerMoved(wx, wy);
        break;
    case GDK_BUTTON_RELEASE:
        if (gdk_event_get_pointer_emulated(event) || gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY)
            return false;
        m_input.pointerReleased(wx, wy);
        break;
    case GDK_TOUCH_BEGIN:
        reportTouchDown(event);
        // The event sequence names the finger across its begin, updates and end.
        m_input.touchBegan(gdk_event_get_event_sequence(event), wx, wy);
        break;
    case GDK_TOUCH_UPDATE:
        m_input.touchMoved(gdk_event_get_event_sequence(event), wx, wy);
        break;
    case GDK_TOUCH_END:
        m_input.touchEnded(gdk_event_get_event_sequence(event), wx, wy);
        break;
    case GDK_TOUCH_CANCEL:
        m_input.touchCancelled(gdk_event_get_event_sequence(event));
        break;
    default:
        used = false;
        break;
    }
    // Input queued above reaches the window from the idle, ahead of the next tick.
    deliverSoon();
    return used;
}

void Canvas::cancelTouches()
{
    m_input.cancelAll();
}

void Canvas::snapshot(GdkSnapshot* snapshot, double width, double height)
{
    // With no tree yet, the whole widget is filled black.
    if (!m_tree) {
        GdkRGBA black = { 0, 0, 0, 1 };
        graphene_rect_t all = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
        gtk_snapshot_append_color(snapshot, &black, &all);
        return;
    }
    // The first frame with a tree: it is painted once this snapshot has been drawn.
    if (!m_painted && !m_firstPaint.isWaiting())
        m_firstPaint.wait(gtk_widget_get_frame_clock(m_widget), [this] { didPaint(); });
    m_frames.setPictures(FrameNodes::picturesFor(m_widget));
    m_frames.append(snapshot, *m_tree, width, height, gtk_widget_get_scale_factor(m_widget));
    // Before the first paint, preparation waits for didPaint(), so it stays out of the first
    // frame's drawing.
    if (m_painted)
        m_frames.textures().prepare(m_tree->picturesToPrepare());
    m_frames.didDraw(core::RunLoop::main().now());
    m_frames.redrawOnceResized(m_widget);
    m_uploads.keepFor(m_widget);
}

void Canvas::deliver(std::vector<Finger> const& fingers)
{
    auto window = ui::Window::keyWindow();
    // With no key window the fingers are dropped.
    if (!window)
        return;
    std::vector<ui::Window::RawTouch> touches;
    touches.reserve(fingers.size());
    for (auto const& f : fingers)
        touches.push_back({ f.fingerId, f.phase, f.location });
    window->sendTouches(touches, core::RunLoop::main().now());
    // Armed only by a batch with a finger going down; std::exchange empties m_afterFirstTouch, so
    // it runs for the first touch only.
    if (m_afterFirstTouch && std::any_of(fingers.begin(), fingers.end(), [](Finger const& f) { return f.phase == ui::TouchPhase::Began; }))
        m_firstTouchPaint.wait(gtk_widget_get_frame_clock(m_widget), std::exchange(m_afterFirstTouch, nullptr));
}

} // namespace shell
