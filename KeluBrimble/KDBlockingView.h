#pragma once
// KDBlockingView: a plain view that swallows every touch on it: its four touch handlers do nothing,
// so a touch neither acts nor travels on to the views behind it or to its superview. Main thread only.

#include "ui/View.h"

#include <memory>

class KDBlockingView final : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<KDBlockingView> make(ui::Rect frame) { return std::make_shared<KDBlockingView>(frame); }

    void touchesBegan(ui::TouchSet const&, ui::Event const*) override { }
    void touchesMoved(ui::TouchSet const&, ui::Event const*) override { }
    void touchesEnded(ui::TouchSet const&, ui::Event const*) override { }
    void touchesCancelled(ui::TouchSet const&, ui::Event const*) override { }
};
