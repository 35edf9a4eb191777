#pragma once
// shell::MoviePicture: what the movie's picture widget draws: the poster or the stream's pictures,
// whichever it is given. Under GSK's GL renderer it draws them as they draw themselves. Under GSK's
// cairo renderer a picture drawn as it is (a texture node) is converted into a cairo picture anew at
// every frame that draws it and resampled at that frame, with a convolution where it is shrunk below
// three quarters (the tablet's intro, 768 x 1024, on a phone's window of 375 x 667: 15 to 20 ms of the
// main thread per frame, so the touch that ends the intro and every frame of the menu's reveal waited
// for it). Here each picture is converted and scaled once, to the device pixels it is drawn at, and
// the frames after it copy those pixels; a new picture of the stream or another size makes it again.
// Main thread only.

#include <cstdint>

typedef struct _GdkPaintable GdkPaintable;
typedef struct _GtkWidget GtkWidget;

namespace shell {

class MoviePicture {
public:
    // Drawn in `widget` (whose window's renderer decides the way); the widget outlives this.
    explicit MoviePicture(GtkWidget* widget);
    ~MoviePicture();
    MoviePicture(MoviePicture const&) = delete;
    MoviePicture& operator=(MoviePicture const&) = delete;

    // The paintable to give the widget; it stays the same while what it shows changes.
    GdkPaintable* paintable() const { return m_paintable; }
    // Shows `picture` (a reference is held; null: nothing).
    void show(GdkPaintable* picture);
    GdkPaintable* shown() const;
    // How many times a picture has been converted for cairo so far.
    std::uint64_t picturesMade() const;

private:
    GdkPaintable* m_paintable = nullptr; // owned reference
};

} // namespace shell
