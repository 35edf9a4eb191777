#pragma once
// shell::UpperCanvas: the window's layer over the native widgets that cover views (web pages). It
// draws, from the Canvas's render tree, only the views painted after a covered view - those above it
// in the tree, such as a web screen's close button or an alert - at the same letterbox as the canvas,
// and it takes pointer and touch input only where such a view is; elsewhere input falls through to
// the widget below. Input it takes goes to the canvas's touch handling, so the view tree routes it as
// usual. With nothing covered it draws nothing and takes no input. Main thread only.

#include "shell/SnapshotBuilder.h"

#include "ui/Geometry.h"
#include "ui/RenderTree.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkSnapshot GdkSnapshot;

namespace shell {

class Canvas;

class UpperCanvas {
public:
    explicit UpperCanvas(Canvas& canvas);
    ~UpperCanvas();
    UpperCanvas(UpperCanvas const&) = delete;
    UpperCanvas& operator=(UpperCanvas const&) = delete;

    GtkWidget* widget() const { return m_widget; }

    // The views that native widgets cover now (by view id).
    void setCoveredViews(std::vector<std::uint64_t> viewIds);
    // Takes the canvas's latest tree (after each of the canvas's ticks); redraws when what it shows
    // changed.
    void update();

    // The index of the first node drawn here (the nodes' count when none is).
    std::size_t firstNode() const { return m_firstNode; }
    // Whether a point in widget coordinates lies on a view drawn here.
    bool contains(double widgetX, double widgetY) const;

    // Called by the widget.
    void snapshot(GdkSnapshot* snapshot, double width, double height);

private:
    Canvas& m_canvas;
    GtkWidget* m_widget = nullptr;
    std::vector<std::uint64_t> m_covered;
    std::shared_ptr<ui::RenderTree const> m_tree;
    std::size_t m_firstNode = 0;
    std::vector<ui::Rect> m_inputRects; // screen points
    FrameNodes m_frames;
};

} // namespace shell
