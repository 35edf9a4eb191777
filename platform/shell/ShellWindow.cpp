/*
 * Builds the app's window as a GTK widget tree and routes GTK's signals into ShellWindow's
 * methods. A horizontal box holds the overlay and then the tilt control; the overlay stacks the
 * canvas, the native widgets and, on top, the upper canvas. The free functions here are signal
 * trampolines, each given `this` as data. The canvas's tick drives the upper canvas and the idle
 * inhibition, while the lifecycle's two callbacks move the app and its sound between background
 * and foreground. The destructor disconnects every handler carrying `this` before the window goes.
 */
#include "shell/ShellWindow.h"

#include "media/AudioEngine.h"

#include "ui/Accelerometer.h"
#include "ui/Application.h"
#include "ui/Window.h"

#include "core/Device.h"
#include "core/RunLoop.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace shell {

namespace {

// Answering TRUE tells GTK the key was used and stops it going further.
gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType state, gpointer data)
{
    return static_cast<ShellWindow*>(data)->keyPressed(keyval, state);
}

void onKeyReleased(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer data)
{
    static_cast<ShellWindow*>(data)->keyReleased(keyval);
}

gboolean onChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data)
{
    auto rect = static_cast<ShellWindow*>(data)->nativeWidgetAllocation(child);
    if (!rect)
        return FALSE;
    allocation->x = int(rect->origin.x);
    allocation->y = int(rect->origin.y);
    allocation->width = std::max(1, int(rect->size.width));
    allocation->height = std::max(1, int(rect->size.height));
    return TRUE;
}

void onSurfaceState(GObject* surface, GParamSpec*, gpointer data)
{
    GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
    static_cast<ShellWindow*>(data)->setMinimized((state & GDK_TOPLEVEL_STATE_MINIMIZED) != 0);
}

void onMap(GtkWidget*, gpointer data)
{
    static_cast<ShellWindow*>(data)->setMapped(true);
}

void onUnmap(GtkWidget*, gpointer data)
{
    static_cast<ShellWindow*>(data)->setMapped(false);
}

// The toplevel surface exists only once the window is realized, so its state is watched from here.
// The destructor disconnects this handler by its data.
void onRealize(GtkWidget* widget, gpointer data)
{
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (surface && GDK_IS_TOPLEVEL(surface))
        g_signal_connect(surface, "notify::state", G_CALLBACK(onSurfaceState), data);
}

void onActiveChanged(GObject* window, GParamSpec*, gpointer data)
{
    // Held arrow keys would never see their release once focus is elsewhere.
    if (!gtk_window_is_active(GTK_WINDOW(window)))
        static_cast<ShellWindow*>(data)->releaseHeldKeys();
}

// Keypad arrows tilt the same way as the main ones; any other key is no arrow.
std::optional<Arrow> arrowOf(unsigned keyval)
{
    switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        return Arrow::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        return Arrow::Right;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        return Arrow::Up;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        return Arrow::Down;
    default:
        return std::nullopt;
    }
}

// The control's width and side margins also size the widening in setTiltControlVisible(): 180 + 2
// × 12 = 204.
constexpr int kTiltControlWidth = 180;
constexpr int kTiltControlMargin = 12;

} // namespace

// The lifecycle's first callback runs on going to the background, the second on coming back.
// Touches are cancelled before the app is told, so nothing stays pressed in the background. On
// return the sound resumes before the app hears it is in the foreground. Both callbacks re-check
// idle inhibition, as the app's state changed.
ShellWindow::ShellWindow(GtkApplication* application)
    : m_application(application)
    , m_canvas(std::make_unique<Canvas>())
    , m_lifecycle(
          [this] {
              m_canvas->cancelTouches();
              ui::Application::shared().enterBackground();
              // As the phone suspends an app in the background: its sound stops until it is back.
              media::AudioEngine::shared().setSuspended(true);
              updateIdleInhibit();
          },
          [this] {
              media::AudioEngine::shared().setSuspended(false);
              ui::Application::shared().enterForeground();
              updateIdleInhibit();
          })
    , m_accelerometer(IioAccelerometer::find())
{
    // Without an application (tests) a plain window is made, and updateIdleInhibit() then does
    // nothing.
    m_window = application ? gtk_application_window_new(application) : gtk_window_new();
    // The window keeps a reference of its own, which the destructor releases after destroying the
    // window.
    g_object_ref_sink(m_window);
    gtk_window_set_title(GTK_WINDOW(m_window), "Zorbel");
    auto screen = core::Device::current().screenSize();
    // Portrait, as large as fits a common desktop without the window manager shrinking it.
    double fit = std::min(1.0, 900 / screen.height);
    gtk_window_set_default_size(GTK_WINDOW(m_window), int(screen.width * fit), int(screen.height * fit));

    m_overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(m_overlay), m_canvas->widget());
    // GtkOverlay asks this for each overlay child at every allocation; it is how native widgets
    // follow the letterbox when the window is resized.
    g_signal_connect(m_overlay, "get-child-position", G_CALLBACK(onChildPosition), this);
    // The scene and, when shown, the tilt control beside it: the control never covers the scene.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(m_overlay, TRUE);
    gtk_widget_set_vexpand(m_overlay, TRUE);
    gtk_box_append(GTK_BOX(row), m_overlay);
    gtk_window_set_child(GTK_WINDOW(m_window), row);
    m_upperCanvas = std::make_unique<UpperCanvas>(*m_canvas);
    // The upper canvas is the first overlay. Native widgets added later are inserted before it, so
    // it stays on top of them.
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), m_upperCanvas->widget());
    buildTiltControl();
    // Appended after the overlay, the control sits to its right; buildTiltControl() leaves it
    // hidden.
    gtk_box_append(GTK_BOX(row), m_tiltControl);

    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(onKeyPressed), this);
    g_signal_connect(keys, "key-released", G_CALLBACK(onKeyReleased), this);
    gtk_widget_add_controller(m_window, keys);

    g_signal_connect(m_window, "realize", G_CALLBACK(onRealize), this);
    g_signal_connect(m_window, "map", G_CALLBACK(onMap), this);
    g_signal_connect(m_window, "unmap", G_CALLBACK(onUnmap), this);
    g_signal_connect(m_window, "notify::is-active", G_CALLBACK(onActiveChanged), this);
    // The upper canvas and the idle inhibition follow the canvas's frames; no clock of their own.
    m_canvas->setAfterTick([this] {
        m_upperCanvas->update();
        updateIdleInhibit();
    });

    if (m_accelerometer) {
        // Only with an accelerometer. A poll whose read yields nothing delivers nothing.
        m_accelerometerPoll = core::RunLoop::main().every(core::seconds(1.0 / 30), [this] {
            if (auto reading = m_accelerometer->read())
                ui::Accelerometer::shared().deliver(reading->x, reading->y, reading->z);
        });
    }
}

ShellWindow::~ShellWindow()
{
    m_accelerometerPoll.cancel();
    if (m_inhibitCookie && m_application)
        gtk_application_uninhibit(m_application, m_inhibitCookie);
    // Members are destroyed after this body, the upper canvas before the canvas. A tick during
    // that teardown would call into a destroyed upper canvas.
    m_canvas->setAfterTick(nullptr);
    // A surface exists only for a realized window; its state handler was connected in onRealize.
    if (GtkNative* native = GTK_NATIVE(m_window); gtk_widget_get_realized(m_window)) {
        if (GdkSurface* surface = gtk_native_get_surface(native))
            g_signal_handlers_disconnect_by_data(surface, this);
    }
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_overlay, this);
    // Each item from the list model comes with a reference of its own, released once its handlers
    // are gone.
    GListModel* controllers = gtk_widget_observe_controllers(m_window);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = static_cast<GObject*>(g_list_model_get_item(controllers, i));
        g_signal_handlers_disconnect_by_data(controller, this);
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    if (m_tiltX)
        g_signal_handlers_disconnect_by_data(m_tiltX, this);
    if (m_tiltY)
        g_signal_handlers_disconnect_by_data(m_tiltY, this);
    // Drops the references addNativeWidget took; the widgets leave the overlay with the window
    // itself.
    for (auto const& [widget, frame] : m_nativeWidgets)
        g_object_unref(widget);
    gtk_window_destroy(GTK_WINDOW(m_window));
    g_object_unref(m_window);
}

void ShellWindow::present()
{
    gtk_window_present(GTK_WINDOW(m_window));
}

void ShellWindow::toggleFullscreen()
{
    m_fullscreen = !m_fullscreen;
    if (m_fullscreen)
        gtk_window_fullscreen(GTK_WINDOW(m_window));
    else
        gtk_window_unfullscreen(GTK_WINDOW(m_window));
}

void ShellWindow::buildTiltControl()
{
    m_tiltControl = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_valign(m_tiltControl, GTK_ALIGN_END);
    gtk_widget_set_margin_start(m_tiltControl, kTiltControlMargin);
    gtk_widget_set_margin_end(m_tiltControl, kTiltControlMargin);
    gtk_widget_set_margin_bottom(m_tiltControl, kTiltControlMargin);
    gtk_widget_set_size_request(m_tiltControl, kTiltControlWidth, -1);
    gtk_box_append(GTK_BOX(m_tiltControl), gtk_label_new("Tilt (arrow keys, T hides)"));
    // The unary + turns the captureless lambda into a plain function for the signal. Both sliders
    // are read on any change, so either slider delivers a full reading.
    auto onValue = +[](GtkRange*, gpointer data) {
        auto* self = static_cast<ShellWindow*>(data);
        self->deliverTilt(tiltReading(gtk_range_get_value(GTK_RANGE(self->m_tiltX)), gtk_range_get_value(GTK_RANGE(self->m_tiltY))));
    };
    m_tiltX = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, -1, 1, 0.05);
    m_tiltY = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, -1, 1, 0.05);
    for (GtkWidget* scale : { m_tiltX, m_tiltY }) {
        gtk_range_set_value(GTK_RANGE(scale), 0);
        gtk_scale_add_mark(GTK_SCALE(scale), 0, GTK_POS_BOTTOM, nullptr);
        g_signal_connect(scale, "value-changed", G_CALLBACK(onValue), this);
        // The arrow keys stay the window's tilt; the sliders are for the mouse.
        gtk_widget_set_focusable(scale, FALSE);
        gtk_box_append(GTK_BOX(m_tiltControl), scale);
    }
    gtk_widget_set_visible(m_tiltControl, FALSE);
}

void ShellWindow::setTiltControlVisible(bool visible)
{
    // Without this check, a second call with the same value would widen or narrow the default size
    // again.
    if (visible == isTiltControlVisible())
        return;
    gtk_widget_set_visible(m_tiltControl, visible);
    // A window not yet on screen widens by the control, so the scene keeps its size beside it.
    if (!gtk_widget_get_mapped(m_window)) {
        int width = 0, height = 0;
        gtk_window_get_default_size(GTK_WINDOW(m_window), &width, &height);
        // Example: a default width of 675 becomes 879 when the control shows, and goes back to 675
        // when it hides. Once the window is mapped, its size stays and the overlay narrows
        // instead.
        int const extra = kTiltControlWidth + 2 * kTiltControlMargin;
        gtk_window_set_default_size(GTK_WINDOW(m_window), width + (visible ? extra : -extra), height);
    }
}

bool ShellWindow::isTiltControlVisible() const
{
    return gtk_widget_get_visible(m_tiltControl);
}

void ShellWindow::addNativeWidget(GtkWidget* widget, ui::Rect screenFrame)
{
    // Adding a widget already held only moves it, so it is never sunk or referenced twice.
    if (m_nativeWidgets.count(widget))
        return setNativeWidgetFrame(widget, screenFrame);
    // Takes a floating reference over, or adds one; removeNativeWidget() or the destructor gives
    // it back.
    g_object_ref_sink(widget);
    m_nativeWidgets[widget] = screenFrame;
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), widget);
    // Below the upper canvas (and so below the tilt control too).
    gtk_widget_insert_before(widget, m_overlay, m_upperCanvas->widget());
}

void ShellWindow::setNativeWidgetFrame(GtkWidget* widget, ui::Rect screenFrame)
{
    auto it = m_nativeWidgets.find(widget);
    if (it == m_nativeWidgets.end())
        return;
    it->second = screenFrame;
    // Queuing an allocation makes the overlay ask onChildPosition again, which reads the frame
    // just stored.
    gtk_widget_queue_allocate(m_overlay);
}

void ShellWindow::removeNativeWidget(GtkWidget* widget)
{
    auto it = m_nativeWidgets.find(widget);
    if (it == m_nativeWidgets.end())
        return;
    // Unknown widgets are ignored; a held one leaves the overlay before the window's reference
    // goes.
    gtk_overlay_remove_overlay(GTK_OVERLAY(m_overlay), widget);
    g_object_unref(widget);
    m_nativeWidgets.erase(it);
}

std::optional<ui::Rect> ShellWindow::nativeWidgetAllocation(GtkWidget* widget) const
{
    auto it = m_nativeWidgets.find(widget);
    if (it == m_nativeWidgets.end())
        return std::nullopt;
    // The frame is in screen points: its origin goes through the canvas's letterbox mapping and
    // its size is multiplied by the letterbox scale. At scale 0.5, a 200 x 100 frame takes 100 x
    // 50.
    Letterbox box = m_canvas->letterbox();
    ui::Point origin = box.toWidget(it->second.origin);
    return ui::Rect { origin.x, origin.y, it->second.size.width * box.scale, it->second.size.height * box.scale };
}

// The order matters. F11 always toggles full screen, then, without an accelerometer, arrows are
// taken before anything else, then T. Only after that does the key window get Backspace, Enter,
// Escape or text. Answering false leaves the key to GTK.
bool ShellWindow::keyPressed(unsigned keyval, unsigned modifiers)
{
    if (keyval == GDK_KEY_F11) {
        toggleFullscreen();
        return true;
    }
    auto window = ui::Window::keyWindow();
    if (!m_accelerometer) {
        if (auto arrow = arrowOf(keyval)) {
            // A reading is delivered only when setPressed answers true; the arrow counts as used
            // either way.
            if (m_arrows.setPressed(*arrow, true))
                deliverTilt(m_arrows.reading());
            return true;
        }
    }
    bool textFocused = window && window->focusedTextField();
    // With Ctrl or Alt held, T is left alone; with a text field focused, it is typed as text
    // below.
    if (!m_accelerometer && !textFocused && (keyval == GDK_KEY_t || keyval == GDK_KEY_T) && !(modifiers & (GDK_CONTROL_MASK | GDK_ALT_MASK))) {
        setTiltControlVisible(!isTiltControlVisible());
        return true;
    }
    if (!window)
        return false;
    switch (keyval) {
    case GDK_KEY_BackSpace:
        window->sendKey(ui::Key::Backspace);
        return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        window->sendKey(ui::Key::Enter);
        return true;
    case GDK_KEY_Escape:
        window->sendKey(ui::Key::Escape);
        return true;
    default:
        break;
    }
    if (modifiers & (GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK))
        return false;
    gunichar c = gdk_keyval_to_unicode(keyval);
    // Keys without a character (c == 0) and control characters are not text.
    if (c == 0 || g_unichar_iscntrl(c))
        return false;
    // A character takes at most 6 UTF-8 bytes, so 8 always holds it; length bounds the string, not
    // a terminator.
    char utf8[8] = {};
    int length = g_unichar_to_utf8(c, utf8);
    window->sendText(std::string(utf8, std::size_t(length)));
    return true;
}

void ShellWindow::keyReleased(unsigned keyval)
{
    if (m_accelerometer)
        return;
    if (auto arrow = arrowOf(keyval); arrow && m_arrows.setPressed(*arrow, false))
        deliverTilt(m_arrows.reading());
}

void ShellWindow::releaseHeldKeys()
{
    if (m_accelerometer)
        return;
    // A tilt that was already flat sends no reading, so losing focus with no arrow held delivers
    // nothing.
    bool wasTilted = m_arrows.reading().x != 0 || m_arrows.reading().y != 0;
    m_arrows.releaseAll();
    if (wasTilted)
        deliverTilt(m_arrows.reading());
}

void ShellWindow::deliverTilt(ui::Accelerometer::Reading reading)
{
    ui::Accelerometer::shared().deliver(reading.x, reading.y, reading.z);
}

void ShellWindow::updateIdleInhibit()
{
    if (!m_application)
        return;
    auto& app = ui::Application::shared();
    // Inhibition is wanted only while the window is on screen, the app asks for it, and the app is
    // not in the background. A cookie of 0 means none is held, and a failed inhibit leaves it 0,
    // so the next call tries again.
    bool wanted = m_lifecycle.isOnScreen() && app.isIdleTimerDisabled() && app.state() != ui::ApplicationState::Background;
    if (wanted && !m_inhibitCookie)
        m_inhibitCookie = gtk_application_inhibit(m_application, GTK_WINDOW(m_window), GTK_APPLICATION_INHIBIT_IDLE, "Playing");
    else if (!wanted && m_inhibitCookie) {
        gtk_application_uninhibit(m_application, m_inhibitCookie);
        m_inhibitCookie = 0;
    }
}

} // namespace shell
