#pragma once
// demo::DraggableView: a view that follows the finger that touches it. On lift it posts
// "DemoViewDroppedNotification" with itself as sender, so that traces show where it landed. Main thread.

#include "ui/View.h"

namespace demo {

inline constexpr char const* DemoViewDroppedNotification = "DemoViewDroppedNotification";

class DraggableView : public ui::View {
public:
    explicit DraggableView(ui::Rect frame);

    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesMoved(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesEnded(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesCancelled(ui::TouchSet const& touches, ui::Event const* event) override;

private:
    void follow(ui::TouchSet const& touches);
};

} // namespace demo
