#pragma once
// shell::AfterPaint: one call after a frame clock's next paint (its "after-paint" phase), for figures
// and waits that concern what is on screen rather than what was asked to be drawn. One wait at a
// time; a new one, cancel() or the destructor drops the one before. Main thread only.

#include <functional>

typedef struct _GdkFrameClock GdkFrameClock;

namespace shell {

class AfterPaint {
public:
    AfterPaint() = default;
    ~AfterPaint();
    AfterPaint(AfterPaint const&) = delete;
    AfterPaint& operator=(AfterPaint const&) = delete;

    // `call` runs once, after `clock`'s next paint. Nothing happens without a clock.
    void wait(GdkFrameClock* clock, std::function<void()> call);
    void cancel();
    bool isWaiting() const { return m_handler != 0; }

private:
    static void painted(GdkFrameClock* clock, void* self);

    GdkFrameClock* m_clock = nullptr; // not owned: the window's
    unsigned long m_handler = 0;
    std::function<void()> m_call;
};

} // namespace shell
