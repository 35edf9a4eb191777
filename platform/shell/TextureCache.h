#pragma once
// shell::TextureCache: the GDK texture of each ui::Image, made once per picture and found again by the
// picture's identity. The cache holds pictures weakly: an entry whose picture is gone is dropped by
// prune(), and an address that a new picture reuses is never taken for the old one.
//
// Textures are made at the resolution the window shows (setPixelsPerPoint()): a picture with more
// pixels per point than that is scaled down once, when its texture is made, instead of at every frame;
// a picture made on demand from a file is then decoded straight at that size and never keeps its own
// pixels. Textures share the picture's pixel memory where they are the same size (no copy). For a
// caller that draws only through the cairo nodes (setCropsClearMargins()), a picture whose margins are
// clear keeps only the pixels within them: an animation's frames are mostly clear around the drawing.
// A texture not drawn for a while (keepUnused()) is let go by prune(), with the decoded pixels of an
// on-demand picture, so that an animation's frames take memory only while they play.
//
// prepare() makes textures ahead of their first draw: the pictures it is given are decoded (or
// scaled) on a worker thread at the present resolution, and their first texture() or cairoNode() takes
// those pixels instead of decoding on the main thread (waiting for the worker when it is still at
// that picture, which is sooner than starting again). The worker touches only the pictures and its
// own results. Main thread only, but for that worker.

#include "core/Clock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <unordered_map>

typedef struct _GdkTexture GdkTexture;
typedef struct _GskRenderNode GskRenderNode;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace ui {
class Image;
}

namespace shell {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(TextureCache const&) = delete;
    TextureCache& operator=(TextureCache const&) = delete;

    // Device pixels per point of what is drawn next (0, the default: every picture at its own size).
    // Rounded up to a sixteenth, so that small resizes keep the textures; a larger value than a
    // texture was made for makes it again. `exact` keeps the value as it is, for a caller that draws
    // the pixels one to one: then any other value than a texture was made for makes it again (a
    // window being resized makes its textures again at every step).
    void setPixelsPerPoint(double pixelsPerPoint, bool exact = false);
    double pixelsPerPoint() const { return m_pixelsPerPoint; }
    // While on, textures made for another resolution are kept as they are (a window being resized
    // draws them resampled, and they are made again once it keeps its size); pictures without one
    // are made at the current resolution.
    void setKeepsMadeTextures(bool on) { m_keepsMade = on; }
    // While on, pictures made from here on whose clear margins take a quarter of their pixels or more
    // keep only the pixels within those margins (and a clear pixel around them, so that resampling
    // at the edge reads what it read before). The cairo nodes draw them as before; texture() always
    // answers the whole picture, made again if need be.
    void setCropsClearMargins(bool on) { m_crops = on; }

    // The texture of `image`, owned by the cache (valid until prune() or clear() drops it). Counts as
    // drawn now.
    GdkTexture* texture(std::shared_ptr<ui::Image const> const& image);
    // The same picture as a render node that cairo draws straight from the texture's pixels at
    // `alpha`, filling (0, 0, width, height) (the caller's units), or with `tile` non-empty repeated
    // from the corner at that size: what GSK's cairo renderer draws without converting the pixels, where it converts a
    // texture's on every frame (and repeats a tile with seams where the tile's edge falls between
    // pixels). The node is owned by the cache and stays the same one frame after frame while the
    // picture is shown so, so that GSK sees it unchanged. Counts as drawn now.
    GskRenderNode* cairoNode(std::shared_ptr<ui::Image const> const& image, float width, float height, float tileWidth = 0, float tileHeight = 0,
        float alpha = 1);
    // The same for a caller that draws the node so that one of the texture's pixels lands on one
    // device pixel (textureSize() at `width` x `height`, no rotation): the pixels are taken as they
    // are, which cairo copies instead of resampling.
    GskRenderNode* pixelExactCairoNode(std::shared_ptr<ui::Image const> const& image, float width, float height, float alpha = 1);
    // The picture repeated over (0, 0, width, height) from the corner at `tile`'s size, drawn once
    // into device pixels (`scaleX` x `scaleY` of them per unit) and then pixel for pixel as above.
    GskRenderNode* pixelExactCairoNode(std::shared_ptr<ui::Image const> const& image, float width, float height, float tileWidth,
        float tileHeight, float scaleX, float scaleY);
    // Counts the picture's texture, if it has one, as drawn now: for pictures drawn once into another
    // picture that stays on screen, whose textures would otherwise be let go and made again.
    void keep(std::shared_ptr<ui::Image const> const& image);
    // The texture's size in pixels (made now if it was not).
    std::pair<int, int> textureSize(std::shared_ptr<ui::Image const> const& image);
    // Makes ready the textures of `images` at the present resolution, on a worker thread, and keeps
    // those made as if drawn. Call it with the same pictures for as long as they are wanted: what was
    // made ready for pictures left out of the call, or for another resolution, is let go.
    void prepare(std::vector<std::shared_ptr<ui::Image const>> const& images);
    // Whether a worker is still making textures ready (for tests).
    bool isPreparing() const;
    // Drops the textures of pictures that are gone, and of pictures not drawn for keepUnused() before
    // `now` (call it after a frame is drawn). Answers the bytes of pixels let go since the last call:
    // of the pictures dropped, of the fills let go, and as many as the pictures decoded or scaled
    // took (those went through larger buffers, let go once they were made).
    std::size_t prune(core::TimePoint now = core::TimePoint::max());
    void clear();
    std::size_t size() const { return m_entries.size(); }
    // The bytes of pixels the cache holds: the pictures' and the fills'.
    std::size_t pixelBytes() const;
    static constexpr std::chrono::seconds keepUnused() { return std::chrono::seconds(4); }

private:
    using Shape = std::array<float, 7>;
    struct CairoNode {
        Shape shape;
        GskRenderNode* node = nullptr;
        std::uint64_t frame = 0; // the prune() count when it was last drawn
        std::size_t bytes = 0; // of the fill it holds
        bool fills() const { return shape[2] > 0 && shape[4] > 0; } // repeated, filled once in device pixels
    };
    struct Entry {
        std::weak_ptr<ui::Image const> image;
        GdkTexture* texture = nullptr;
        cairo_surface_t* surface = nullptr; // the texture's pixels, or those within the clear margins
        int width = 0, height = 0; // the whole picture's pixels
        int x = 0, y = 0; // where `surface` lies in them
        // Whether `surface` holds only part of them (there is no texture then).
        bool cropped() const;
        // Drawn from `surface`, by their shape (width, height, tile width, tile height, device pixels
        // per unit across and down for one drawn pixel for pixel, else 0, opacity); the last used last.
        // A few, for a picture shown at several sizes at once.
        std::vector<CairoNode> cairoNodes;
        // The last fill asked for (a repeated picture drawn pixel for pixel), and in which frame.
        Shape fillAsked {};
        std::uint64_t fillAskedFrame = 0;
        double pixelsPerPoint = 0; // what the texture was made for (0: the picture's own size)
        bool drawnSincePrune = true;
        core::TimePoint lastDrawn = core::TimePoint::min(); // the prune() that last saw it drawn
    };
    struct Prepared;
    struct Worker;
    // `whole`: the entry must hold the whole picture (for its texture, or to repeat it).
    Entry& entry(std::shared_ptr<ui::Image const> const& image, bool whole = false);
    // Whether an entry made for `pixelsPerPoint` serves the present resolution.
    bool serves(double pixelsPerPoint) const;
    // The pixel size a texture of `image` is made at for the present resolution; nothing for the
    // picture's own pixels.
    std::optional<std::pair<int, int>> scaledSize(ui::Image const& image) const;
    Entry make(std::shared_ptr<ui::Image const> const& image, bool crops) const;
    // The entry made ready for `image`, waited for if need be; nothing when none was made for it at
    // the present resolution.
    std::optional<Entry> takePrepared(std::shared_ptr<ui::Image const> const& image, bool crops);
    // Makes `entry` hold `surface` (taken over): the picture's `width` x `height` pixels, or the part
    // of them from `x`, `y` (with no texture then).
    static void hold(Entry& entry, cairo_surface_t* surface, int width, int height, int x = 0, int y = 0);
    GskRenderNode* cairoNode(std::shared_ptr<ui::Image const> const& image, Shape const& shape);
    void drop(Entry& entry);
    static void release(Entry& entry);
    static std::size_t bytes(cairo_surface_t* surface);
    static std::size_t bytes(int width, int height); // of ARGB pixels
    void letGo(CairoNode const& made); // a node of the cache, with the fill it holds

    std::unordered_map<ui::Image const*, Entry> m_entries;
    // Made ready or being made, by picture (each holds its picture, so an address is not reused).
    std::unordered_map<ui::Image const*, std::shared_ptr<Prepared>> m_prepared;
    std::vector<std::unique_ptr<Worker>> m_workers;
    double m_pixelsPerPoint = 0;
    bool m_exact = false;
    bool m_keepsMade = false;
    bool m_crops = false;
    std::uint64_t m_frame = 0; // prune() calls so far: frames drawn
    std::size_t m_released = 0; // bytes of pixels let go since the last prune()
};

// A new texture of the picture's pixels at its own size, sharing its memory (the caller owns the
// reference).
GdkTexture* makeTexture(ui::Image const& image);

// A pattern that draws `surface` (an image surface) as cairo_pattern_create_for_surface() does, for
// drawings that are recorded (GSK's cairo nodes): each recording of it holds a reference to the surface
// itself, so that the pixels go with the last drawing that uses them. A plain surface pattern is
// recorded as cairo's snapshot of the surface instead, which copies the whole surface the moment the
// surface goes (a screen-sized layer or fill: tens of milliseconds and as much memory again).
cairo_pattern_t* recordablePattern(cairo_surface_t* surface);

} // namespace shell
