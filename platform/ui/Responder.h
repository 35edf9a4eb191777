#pragma once
// ui::Responder: something that can handle touches - views, and view controllers through their root
// views. A handler that does not take the touches passes them on to nextResponder(); the default
// handlers do exactly that. Main thread only.

#include "ui/Touch.h"

#include "core/Object.h"

#include <memory>

namespace ui {

class Event;

class Responder : public core::Object {
public:
    // Where unhandled touches go next; null at the end of the chain.
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(TouchSet const& touches, Event const* event);
    virtual void touchesMoved(TouchSet const& touches, Event const* event);
    virtual void touchesEnded(TouchSet const& touches, Event const* event);
    virtual void touchesCancelled(TouchSet const& touches, Event const* event);

protected:
    Responder() = default;
};

} // namespace ui
