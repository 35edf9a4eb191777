#pragma once
// ui::GestureRecognizer: the abstract base of gesture recognizers (pan, tap). A view holds its
// recognizers by shared_ptr; a recognizer knows its view weakly. The recognizers' states, the touch
// routing through them and the concrete kinds are the touch dispatch's business.

#include "ui/Badge.h"

#include "core/Object.h"

#include <memory>

namespace ui {

class View;

class GestureRecognizer : public core::Object {
public:
    ~GestureRecognizer() override = default;

    std::shared_ptr<View> view() const { return m_view.lock(); }

    // Called by View::addGestureRecognizer / removeGestureRecognizer.
    void attachToView(std::weak_ptr<View> view, Badge<View>)
    {
        m_view = std::move(view);
        didAttachToView();
    }

protected:
    GestureRecognizer() = default;
    // The view changed (it may now be null).
    virtual void didAttachToView() {}

private:
    std::weak_ptr<View> m_view;
};

} // namespace ui
