/*
 * Drags the view: a touch raises it above its siblings, each move shifts it by the touch's travel,
 * and a lift posts a notification carrying the view.
 */
#include "demo/DraggableView.h"

#include "core/NotificationCenter.h"

namespace demo {

DraggableView::DraggableView(ui::Rect frame)
    : View(frame)
{
}

void DraggableView::touchesBegan(ui::TouchSet const&, ui::Event const*)
{
    if (auto parent = superview())
        parent->bringSubviewToFront(*this);
}

void DraggableView::touchesMoved(ui::TouchSet const& touches, ui::Event const*)
{
    follow(touches);
}

void DraggableView::touchesEnded(ui::TouchSet const& touches, ui::Event const*)
{
    follow(touches);
    // The shared pointer keeps the view alive through the post.
    auto protector = shared_from_this();
    core::NotificationCenter::defaultCenter().post(DemoViewDroppedNotification, protector);
}

void DraggableView::touchesCancelled(ui::TouchSet const&, ui::Event const*)
{
}

void DraggableView::follow(ui::TouchSet const& touches)
{
    if (touches.empty())
        return;
    auto parent = superview();
    auto const& touch = touches.front();
    ui::Point now = touch->locationInView(parent.get());
    ui::Point before = touch->previousLocationInView(parent.get());
    // Only the first touch counts; a touch from (10, 10) to (13, 8) shifts the centre by (3, -2).
    setCenter(center() + (now - before));
}

} // namespace demo
