#pragma once
// shell::SnapshotBuilder: the one translation of a ui::RenderTree into GTK render nodes, used by
// the window's canvas (into the widget's GtkSnapshot) and by the headless host (into a node that
// SoftwareRenderer draws with cairo; no display is needed for either). User space is the screen in
// points. Per node, in painting order: its transform to the parent, its opacity over the whole
// subtree, its clip, the background colour or repeated pattern, the picture (as its content mode
// places it), the text layout, the activity spinner, then the subtree. Pictures become textures
// through a TextureCache. Main thread only (text layouts are shared with the view layer).

#include "shell/TextureCache.h"

#include "core/Clock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>

typedef struct _GdkSnapshot GdkSnapshot; // GtkSnapshot is this type
typedef struct _GskRenderNode GskRenderNode;
typedef struct _GtkWidget GtkWidget;

namespace ui {
class RenderTree;
}

namespace shell {

class SnapshotBuilder {
public:
    // Appends the tree's nodes to `snapshot`; nodes before `firstPainted` paint nothing themselves but
    // still place, fade and clip the nodes after it that lie inside them.
    static void append(GdkSnapshot* snapshot, ui::RenderTree const& tree, TextureCache& textures, std::size_t firstPainted = 0);
    // The tree as one render node (the caller owns the reference; null for an empty tree).
    static GskRenderNode* build(ui::RenderTree const& tree, TextureCache& textures);
};

// The window's frames: the widget's content (black, the screen letterboxed on it) made frame after
// frame, with the textures kept between frames.
//
// With cairo pictures, views that have not changed for settleTime() are drawn once into a surface of
// their own, a run of them between two changing views as one picture, which the next frames draw
// as it is (GSK's cairo renderer redraws every layer under a changed area at every frame: a fading
// glow over a laid table would otherwise redraw the cloth, the table and each dish under it). A run
// is drawn again when one of its views changes, and let go when it is no longer drawn. Their memory
// is bounded: the layers alive at once hold at most stillLayerScreens() screens of device pixels
// (layers not drawn lately go first; a run that does not fit then is drawn view by view).
//
// With cairo pictures, made at the window's resolution exactly, a window being resized (a new size
// within resizeSettleTime() of the last) keeps drawing the pictures made for its former size
// (resampled, without still layers) until it has kept its size for resizeSettleTime(), instead of
// making every picture again at every step of the drag.
class FrameNodes {
public:
    // How pictures are drawn: as GDK textures (GSK's GL renderer uploads each once), or as cairo
    // drawings of the cached pictures (GSK's cairo renderer, which would otherwise convert every
    // texture it draws on every frame).
    enum class Pictures { Textures, CairoSurfaces };
    explicit FrameNodes(Pictures pictures = Pictures::Textures);
    ~FrameNodes();
    FrameNodes(FrameNodes const&) = delete;
    FrameNodes& operator=(FrameNodes const&) = delete;

    void setPictures(Pictures pictures);
    Pictures pictures() const { return m_pictures; }
    TextureCache& textures() { return m_textures; }

    // Appends the widget's content for `tree` in a widget of `width` x `height` with `scaleFactor`
    // device pixels per widget unit.
    void append(GdkSnapshot* snapshot, ui::RenderTree const& tree, double width, double height, int scaleFactor = 1);
    // The same without the black, painting only the nodes from `firstPainted` on: a layer over
    // other widgets.
    void appendFrom(GdkSnapshot* snapshot, ui::RenderTree const& tree, std::size_t firstPainted, double width, double height, int scaleFactor = 1);
    // How pictures are best drawn for the renderer that draws `widget`'s window.
    static Pictures picturesFor(GtkWidget* widget);
    // After the frame was drawn: lets go of what was not drawn for a while.
    void didDraw(core::TimePoint now);

    // Whether the last frame drew pictures made for another size of the widget (it is being
    // resized): a frame drawn once resizeSettleTime() has passed makes them again at the new size.
    bool resizing() const { return m_resizing; }
    // After a frame for `widget`: while resizing(), has it drawn again once the size may have settled.
    void redrawOnceResized(GtkWidget* widget);
    static constexpr std::chrono::milliseconds resizeSettleTime() { return std::chrono::milliseconds(200); }

    // How long (in the tree's time) a view stays unchanged before it is drawn with the still views.
    static constexpr std::chrono::milliseconds settleTime() { return std::chrono::milliseconds(500); }
    // Whether still views are drawn as above (the default); off, every view is drawn at every frame.
    void setStillLayers(bool on);
    // The runs of still views drawn as one picture, kept for the next frames, and their device pixels.
    std::size_t stillLayers() const;
    std::size_t stillLayerPixels() const;
    static constexpr double stillLayerScreens() { return 4; }
    // The device pixels a layer of a whole screen of `width` x `height` device pixels may take.
    static std::size_t stillLayerScreenPixels(double width, double height);

private:
    struct StillViews;
    Pictures m_pictures;
    TextureCache m_textures;
    bool m_stillLayers = true;
    bool m_resizing = false;
    std::array<double, 3> m_widget {}; // the last frame's width, height and device pixels per unit
    std::chrono::steady_clock::time_point m_resized; // when they last changed
    unsigned m_resizeRedraw = 0; // the timeout of redrawOnceResized()
    std::unique_ptr<StillViews> m_still;
};

} // namespace shell
