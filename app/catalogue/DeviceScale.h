#pragma once
// DeviceScale: the play app is laid out on a fixed 768 x 1024 point canvas; these class operations
// give the factors that scale it to the actual screen. Nothing is kept: every call reads the
// screen (core::Device) again. Main thread.

#include "ui/Geometry.h"

namespace ui {
class View;
}

class DeviceScale {
public:
    static constexpr double kCanvasWidth = 768;
    static constexpr double kCanvasHeight = 1024;

    DeviceScale() = delete;

    // (screen width / 768, screen height / 1024), the screen measured in points.
    static ui::Point scale();
    // The view's current centre with both coordinates multiplied by the horizontal factor: the play
    // app scales vertical positions by the width's factor too, so that nothing is stretched.
    static ui::Point centerPoint(ui::View const& view);
    // How much smaller than the canvas's this device's pictures are drawn: the width's factor on a
    // phone (whose pictures are the phone's own, smaller drawings), 1 on a tablet. Points inside a
    // picture (a spout, a cup's opening) and sizes framed for the tablet scale by it.
    static double pictureScale();
};
