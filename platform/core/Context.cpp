#include "core/Context.h"

namespace core {

Context::Context()
    : m_outer(s_current.load())
{
    s_current.store(this);
}

Context::~Context()
{
    ZORBEL_CHECK(s_current.load() == this, "destroy contexts in the reverse order of making them");
    for (;;) {
        std::function<void()> close;
        {
            std::lock_guard guard(m_lock);
            if (m_closers.empty())
                break;
            close = std::move(m_closers.back());
            m_closers.pop_back();
        }
        close();
    }
    // Newest first. A service's destructor may still ask for others: those it asks for anew are made
    // and then destroyed in turn, so the loop runs until nothing is left.
    for (;;) {
        std::unique_ptr<Slot> last;
        {
            std::lock_guard guard(m_lock);
            if (m_made.empty())
                break;
            std::size_t const index = m_made.back();
            m_made.pop_back();
            last = std::move(m_slots[index]);
        }
        last.reset(); // outside the lock: the destructor may ask the context for something
    }
    s_current.store(m_outer);
}

Context& Context::current()
{
    Context* context = s_current.load();
    ZORBEL_CHECK(context, "make a core::Context first (main, the headless host and the test main each make one)");
    return *context;
}

std::size_t Context::nextSlotIndex()
{
    static std::atomic<std::size_t> next { 0 };
    return next++;
}

Context::Slot const* Context::findLocked(std::size_t index) const
{
    return index < m_slots.size() ? m_slots[index].get() : nullptr;
}

Context::Slot const* Context::storeLocked(std::size_t index, std::unique_ptr<Slot> slot)
{
    if (index >= m_slots.size())
        m_slots.resize(index + 1);
    // A factory that asked for its own type through another service made it already: keep the first.
    if (m_slots[index])
        return m_slots[index].get();
    m_slots[index] = std::move(slot);
    m_made.push_back(index);
    return m_slots[index].get();
}

} // namespace core
