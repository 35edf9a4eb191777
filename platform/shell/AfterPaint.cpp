#include "shell/AfterPaint.h"

#include <gtk/gtk.h>

#include <utility>

namespace shell {

AfterPaint::~AfterPaint()
{
    cancel();
}

void AfterPaint::wait(GdkFrameClock* clock, std::function<void()> call)
{
    cancel();
    if (!clock)
        return;
    m_clock = clock;
    m_call = std::move(call);
    m_handler = g_signal_connect(clock, "after-paint", G_CALLBACK(&AfterPaint::painted), this);
}

void AfterPaint::cancel()
{
    if (m_handler)
        g_signal_handler_disconnect(m_clock, m_handler);
    m_handler = 0;
    m_clock = nullptr;
    m_call = nullptr;
}

void AfterPaint::painted(GdkFrameClock*, void* self)
{
    auto& wait = *static_cast<AfterPaint*>(self);
    // Done before the call, which may start another wait or destroy the owner of this one.
    auto call = std::move(wait.m_call);
    wait.cancel();
    if (call)
        call();
}

} // namespace shell
