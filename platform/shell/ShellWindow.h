#pragma once
// shell::ShellWindow: the app's one portrait window. A GtkOverlay holds the Canvas (the simulated
// screen, scaled to fit and letterboxed) and, above it, native widgets placed at frames given in
// screen points (kept in place through the letterbox when the window is resized), the UpperCanvas
// (views above the ones native widgets cover). The tilt control, when shown, stands beside that
// overlay in the same window, never over the scene.
//
// Keys: F11 toggles full screen. Typed text goes to the key window's sendText(); Backspace, Enter and
// Escape to sendKey(). Without an IIO accelerometer the arrow keys tilt the device (ArrowKeyTilt) and
// T shows or hides a small tilt control (two sliders) - T only while no text field has focus, since
// it is text otherwise. With an accelerometer its readings are polled 30 times a second.
//
// Lifecycle: minimising or hiding the window sends the app to the background (touches that were down
// are cancelled first); restoring brings it back (WindowLifecycle). While the app is in the foreground
// and asks for it (Application::isIdleTimerDisabled()) the session is kept from going idle. Main
// thread only; made and destroyed inside the GTK main loop's lifetime.

#include "shell/ArrowKeyTilt.h"
#include "shell/Canvas.h"
#include "shell/IioAccelerometer.h"
#include "shell/UpperCanvas.h"
#include "shell/WindowLifecycle.h"

#include "ui/Geometry.h"

#include "core/ScheduledCall.h"

#include <map>
#include <memory>
#include <optional>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;

namespace shell {

class ShellWindow {
public:
    // `application` may be null (tests); then nothing inhibits idling.
    explicit ShellWindow(GtkApplication* application);
    ~ShellWindow();
    ShellWindow(ShellWindow const&) = delete;
    ShellWindow& operator=(ShellWindow const&) = delete;

    GtkWidget* window() const { return m_window; }
    Canvas& canvas() { return *m_canvas; }
    // Over the native widgets: the views above the ones they cover.
    UpperCanvas& upperCanvas() { return *m_upperCanvas; }

    void present();
    void toggleFullscreen();
    void setTiltControlVisible(bool visible);
    bool isTiltControlVisible() const;
    GtkWidget* tiltControl() const { return m_tiltControl; }
    bool hasAccelerometer() const { return m_accelerometer.has_value(); }

    // Native widgets over the canvas, at a frame in screen points. The window holds a reference.
    void addNativeWidget(GtkWidget* widget, ui::Rect screenFrame);
    void setNativeWidgetFrame(GtkWidget* widget, ui::Rect screenFrame);
    void removeNativeWidget(GtkWidget* widget);
    // Where a native widget goes in the overlay for the present size (nothing when it is not ours).
    std::optional<ui::Rect> nativeWidgetAllocation(GtkWidget* widget) const;

    // Key handling (also called by tests); answers whether the key was used.
    bool keyPressed(unsigned keyval, unsigned modifiers);
    void keyReleased(unsigned keyval);
    // Every held arrow key counts as released (focus went elsewhere and releases will not come).
    void releaseHeldKeys();

    // The desktop's view of the window (also called by tests).
    void setMinimized(bool minimized) { m_lifecycle.setMinimized(minimized); }
    void setMapped(bool mapped) { m_lifecycle.setMapped(mapped); }

    // Called after each of the canvas's ticks: keeps the idle inhibition in step with the app.
    void updateIdleInhibit();

private:
    void deliverTilt(ui::Accelerometer::Reading reading);
    void buildTiltControl();

    GtkApplication* m_application = nullptr;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_overlay = nullptr;
    GtkWidget* m_tiltControl = nullptr;
    GtkWidget* m_tiltX = nullptr;
    GtkWidget* m_tiltY = nullptr;
    std::unique_ptr<Canvas> m_canvas;
    std::unique_ptr<UpperCanvas> m_upperCanvas;
    std::map<GtkWidget*, ui::Rect> m_nativeWidgets;
    WindowLifecycle m_lifecycle;
    ArrowKeyTilt m_arrows;
    std::optional<IioAccelerometer> m_accelerometer;
    core::ScheduledCall m_accelerometerPoll;
    unsigned m_inhibitCookie = 0;
    bool m_fullscreen = false;
};

} // namespace shell
