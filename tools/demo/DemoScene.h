#pragma once
// demo::DemoScene: the platform layer's demonstration, shared by zorbel-demo (in a window) and the
// headless driver: a sky-blue backdrop, three coloured squares, two drawn pictures (a sun and a cup), a
// label, a half-transparent panel with a pattern fill, a turning star (a repeating layer animation),
// and an orange box that can be dragged about. Laid out for any screen size. Main thread.

namespace ui {
class View;
}

namespace demo {

class DemoScene {
public:
    // Fills `root` (the window) with the demo views.
    static void build(ui::View& root);

    // Tags of views that tests look for.
    static constexpr long kDraggableTag = 7;
    static constexpr long kStarTag = 8;
};

} // namespace demo
