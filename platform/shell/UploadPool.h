#pragma once
// shell::UploadPool: keeps the memory through which each frame reaches the X server. With GSK's cairo
// renderer on X11, every frame is drawn into a picture in this process and then copied to the window
// through a shared-memory segment that cairo takes from a pool and destroys as soon as the pool is
// empty again: each frame then gets fresh pages and faults a whole window's worth of them in while
// it copies (600 faults for a 675 x 900 window, a third or more of a frame's drawing on a machine
// where faults are dear). Holding a picture in that pool keeps it, and the pages the copies have
// touched, from one frame to the next: the canvas holds it while frames follow one another and lets it
// go when the screen is still. The picture is placed so that every copy, of the whole window or of a
// part, reuses the same window's worth of pages (about one copy of the window stays touched), and its
// own pages are given back to the system at once. It is
// made again for a window that has grown. Nothing on other display servers or under another of GSK's
// renderers (the GL renderer draws into the window itself). Main thread only.

#include <array>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkSurface GdkSurface;
typedef struct _cairo_surface cairo_surface_t;

namespace shell {

class UploadPool {
public:
    UploadPool() = default;
    ~UploadPool();
    UploadPool(UploadPool const&) = delete;
    UploadPool& operator=(UploadPool const&) = delete;

    // For the window that shows `widget`, at its present size: made once, again when it grows; only
    // where that window is drawn by GSK's cairo renderer on X11.
    void keepFor(GtkWidget* widget);
    // The same for a surface that GSK's cairo renderer draws (a benchmark's own).
    void keepFor(GdkSurface* surface);
    // Lets the pool go: cairo destroys it, and gives its pages back, at its next copy.
    void release();
    // Whether a pool is held.
    bool isKept() const { return m_keeper != nullptr; }

private:

    cairo_surface_t* m_keeper = nullptr; // a picture inside the pool, its pages given back
    std::array<int, 2> m_size {}; // the device pixels it was made for
};

} // namespace shell
