#pragma once
// ui::AnimationCompletion: the shared end of a set of layer animations - the animations of one view
// animation block, or of one transaction. It counts the animations that still run; once the set is
// committed and the last one has stopped, its callback is posted to the main run loop, exactly once,
// with finished = whether every one of them ran to its end. A set with no animations at commit posts
// its callback at once (still later, never inside commit).

#include <functional>
#include <memory>

namespace ui {

class AnimationCompletion : public std::enable_shared_from_this<AnimationCompletion> {
public:
    explicit AnimationCompletion(std::function<void(bool finished)> done) : m_done(std::move(done)) {}

    // One more animation belongs to the set.
    void animationAdded() { ++m_pending; }
    // One of them stopped (finished, or removed / replaced / dropped with its layer).
    void animationStopped(bool finished);
    // No more animations will join.
    void commit();

    bool isCommitted() const { return m_committed; }
    int pendingCount() const { return m_pending; }

private:
    void fireIfDone();

    std::function<void(bool)> m_done;
    int m_pending = 0;
    bool m_committed = false;
    bool m_allFinished = true;
    bool m_fired = false;
};

} // namespace ui
