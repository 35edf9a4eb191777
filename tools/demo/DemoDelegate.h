#pragma once
// demo::DemoDelegate: the demo's application delegate. Launching makes the window, fills it with the
// DemoScene and makes it key; the delegate owns the window. Main thread.

#include "ui/Application.h"

#include <memory>

namespace demo {

class DemoDelegate : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(core::Value const& options) override;
    std::shared_ptr<ui::Window> window() const override { return m_window; }

private:
    std::shared_ptr<ui::Window> m_window;
};

} // namespace demo
