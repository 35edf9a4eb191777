#pragma once
// shell::Canvas: the widget that shows the simulated screen. Each tick of the GTK frame clock it
// hands any fingers still held to the window (TouchInput's batching), runs one frame of
// core::RunLoop::main() (the GLib driver in external-frames mode), takes the key window's render tree
// (rebuilt only when the model changed or something animates) and redraws when the tree is a new one. Drawing goes through SnapshotBuilder, scaled into the letterbox with black bars.
//
// The canvas ticks only while something moves: while the run loop has frame callbacks (animations,
// display callbacks, a playing movie's placement), while fingers wait for their frame, and for one
// frame after the tree changed. Otherwise it lets the frame clock rest until a visible model change,
// a new frame callback, input or requestFrames() wakes it. While the canvas lives it is the one that
// hears of model changes and new frame callbacks.
//
// Input: pointer and touch-screen events of the widget (a legacy event controller, so that every
// touch sequence is seen) go through handleEvent(); the same mapping can be driven directly with
// widget coordinates (pointer()/touch(), used by tests). Fingers that go down are not left for the
// next frame tick: they reach the window as soon as the main loop has handled the events that came
// in with them (an idle just below GDK's event priority), so that a touch's sound starts at the touch
// while fingers that arrive together still come as one set; the picture changes on the next frame.
// The pictures of hidden views that prepare theirs (ui::View::preparesPicturesWhileHidden()) are
// made ready by the texture cache's worker from the first painted frame on.
// The canvas owns its GtkWidget (a reference is held until the canvas is destroyed). Main thread only.

#include "shell/AfterPaint.h"
#include "shell/Letterbox.h"
#include "shell/SnapshotBuilder.h"
#include "shell/TouchInput.h"
#include "shell/UploadPool.h"

#include "ui/RenderTree.h"

#include <functional>
#include <memory>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEvent GdkEvent;
typedef struct _GdkSnapshot GdkSnapshot;

namespace shell {

enum class PointerAction { Press, Motion, Release };

class Canvas {
public:
    Canvas();
    ~Canvas();
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    GtkWidget* widget() const { return m_widget; }
    // The letterbox for the widget's present size.
    Letterbox letterbox() const;
    // The tree drawn last (null before the first frame).
    std::shared_ptr<ui::RenderTree const> const& tree() const { return m_tree; }
    std::uint64_t framesTicked() const { return m_ticks; }

    // One frame: deliver held touches, run the loop's frame, take the tree, redraw when it changed.
    // Answers whether the canvas goes on ticking.
    bool tick();
    // Ticks for at least `count` more frames (and wakes the frame clock).
    void requestFrames(int count = 1);
    bool isTicking() const { return m_tickId != 0; }
    // Called after each tick (the window keeps its own state in step).
    void setAfterTick(std::function<void()> afterTick) { m_afterTick = std::move(afterTick); }

    // Whether a frame with a tree has been painted.
    bool hasPainted() const { return m_painted; }
    // Runs `call` once, after the first frame with a tree has been painted (at once when it has been).
    void afterFirstPaint(std::function<void()> call);
    // Runs `call` once, after the frame painted once the first finger to go down has reached the app
    // (the frame that shows what that touch did; for start-up figures).
    void afterFirstTouchPaint(std::function<void()> call) { m_afterFirstTouch = std::move(call); }

    // Input in widget coordinates (button 1 of the mouse).
    void pointer(PointerAction action, double widgetX, double widgetY);
    // A GDK event of the widget; answers whether it was used.
    bool handleEvent(GdkEvent* event);
    // Cancels every finger that is down (the window went away).
    void cancelTouches();

    // Called by the widget's snapshot function.
    void snapshot(GdkSnapshot* snapshot, double width, double height);

private:
    // The first frame with a tree has been painted.
    void didPaint();
    void deliver(std::vector<Finger> const& fingers);
    // Delivers held fingers once the events read with them have been handled.
    void deliverSoon();

    GtkWidget* m_widget = nullptr;
    TouchInput m_input;
    ui::RenderTreeCache m_trees;
    std::shared_ptr<ui::RenderTree const> m_tree;
    FrameNodes m_frames;
    UploadPool m_uploads; // the memory through which frames reach the window
    std::uint64_t m_ticks = 0;
    unsigned m_tickId = 0;
    unsigned m_deliverId = 0;
    int m_framesWanted = 0;
    std::function<void()> m_afterTick;
    bool m_painted = false;
    AfterPaint m_firstPaint; // while the first frame with a tree is being painted
    std::vector<std::function<void()>> m_afterFirstPaint;
    std::function<void()> m_afterFirstTouch;
    AfterPaint m_firstTouchPaint;
};

} // namespace shell
