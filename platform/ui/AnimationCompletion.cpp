/*
 * Counts the animations still running and posts the callback once, after commit(), when all of
 * them have stopped.
 */
#include "ui/AnimationCompletion.h"

#include "core/RunLoop.h"

namespace ui {

void AnimationCompletion::animationStopped(bool finished)
{
    // Extra stops never push the count below zero.
    if (m_pending > 0)
        --m_pending;
    m_allFinished = m_allFinished && finished;
    fireIfDone();
}

void AnimationCompletion::commit()
{
    m_committed = true;
    fireIfDone();
}

void AnimationCompletion::fireIfDone()
{
    // m_fired makes the callback post at most once.
    if (m_fired || !m_committed || m_pending > 0)
        return;
    m_fired = true;
    auto done = std::move(m_done);
    m_done = nullptr;
    if (!done)
        return;
    bool finished = m_allFinished;
    core::RunLoop::main().post([done = std::move(done), finished] { done(finished); });
}

} // namespace ui
