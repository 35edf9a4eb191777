/*
 * Keeps one process-wide list of observers behind a mutex, each under its own increasing id. add
 * stores the observer and returns a Handle holding that id, and the handle's reset,
 * move-assignment or destruction erases that entry. notify copies the observers under the lock and
 * calls them after releasing it, so an observer may add or remove observers during a call; one
 * removed meanwhile still runs in that round.
 */
#include "services/AnalyticsEvent.h"

#include <memory>
#include <mutex>
#include <vector>

namespace services {

namespace {

struct Registry {
    std::mutex lock;
    // Ids start at 1 because a handle holding 0 owns nothing.
    std::uint64_t lastId = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<AnalyticsObservers::Observer>>> observers;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

AnalyticsObservers::Handle& AnalyticsObservers::Handle::operator=(Handle&& other) noexcept
{
    if (this != &other) {
        reset();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

void AnalyticsObservers::Handle::reset()
{
    // A default-constructed or moved-from handle holds 0 and removes nothing.
    if (!m_id)
        return;
    auto& r = registry();
    std::lock_guard guard(r.lock);
    std::erase_if(r.observers, [this](auto const& entry) { return entry.first == m_id; });
    m_id = 0;
}

AnalyticsObservers::Handle AnalyticsObservers::add(Observer observer)
{
    auto& r = registry();
    std::lock_guard guard(r.lock);
    auto id = ++r.lastId;
    r.observers.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return Handle(id);
}

void AnalyticsObservers::notify(AnalyticsEvent const& event)
{
    std::vector<std::shared_ptr<Observer>> snapshot;
    {
        auto& r = registry();
        std::lock_guard guard(r.lock);
        for (auto const& entry : r.observers)
            snapshot.push_back(entry.second);
    }
    for (auto const& observer : snapshot)
        (*observer)(event);
}

} // namespace services
