/*
 * Computes the factors that map the fixed canvas to the current screen, read again on every call;
 * centre points and phone pictures use the width's factor for both axes.
 */
#include "catalogue/DeviceScale.h"

#include "core/Device.h"
#include "ui/View.h"

ui::Point DeviceScale::scale()
{
    auto screen = core::Device::current().screenSize();
    return {screen.width / kCanvasWidth, screen.height / kCanvasHeight};
}

double DeviceScale::pictureScale()
{
    return core::Device::current().idiom() == core::Idiom::Phone ? scale().x : 1;
}

ui::Point DeviceScale::centerPoint(ui::View const& view)
{
    double sx = scale().x;
    auto center = view.center();
    return {center.x * sx, center.y * sx};
}
