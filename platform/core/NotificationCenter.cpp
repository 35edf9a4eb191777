/*
 * Keeps registrations as shared records in one list. post copies that list and calls each matching
 * record not marked removed. Removal only marks records, and compact drops the marked ones once no
 * post is running. A Token from observe holds the centre pointer and a registration id and removes
 * the registration through removeId. m_postDepth counts nested posts, so a handler may post,
 * register or remove without changing the list under a running loop. No locking is done here.
 */
#include "core/NotificationCenter.h"

#include "core/Context.h"

#include <algorithm>
#include <utility>

namespace core {

// The moved-from token is emptied so its destructor does not remove the registration now owned
// here.
NotificationCenter::Token::Token(Token&& other) noexcept
    : m_center(std::exchange(other.m_center, nullptr))
    , m_id(std::exchange(other.m_id, 0))
{
}

NotificationCenter::Token& NotificationCenter::Token::operator=(Token&& other) noexcept
{
    if (this != &other) {
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void NotificationCenter::Token::reset()
{
    // A default or moved-from token has no centre and removes nothing; a token that holds a centre
    // must not outlive it.
    if (m_center)
        m_center->removeId(m_id);
    m_center = nullptr;
    m_id = 0;
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    return Context::current().service<NotificationCenter>();
}

void NotificationCenter::addObserver(void const* observer, std::string name, std::shared_ptr<Object> const& sender, Handler handler)
{
    auto registration = std::make_shared<Registration>();
    registration->id = ++m_lastId;
    registration->observer = observer;
    registration->name = std::move(name);
    registration->anySender = !sender;
    registration->sender = sender;
    // The handler sits in its own shared_ptr so post can keep it alive while calling it, even if
    // the record is dropped meanwhile.
    registration->handler = std::make_shared<Handler>(std::move(handler));
    m_registrations.push_back(std::move(registration));
}

NotificationCenter::Token NotificationCenter::observe(std::string name, std::shared_ptr<Object> const& sender, Handler handler)
{
    // A null observer identity is ignored by both removeObserver overloads, so only the token can
    // remove this registration.
    addObserver(nullptr, std::move(name), sender, std::move(handler));
    // addObserver has just set m_lastId to the new registration's id; ids start at 1, leaving 0
    // for an empty token.
    return Token(this, m_lastId);
}

void NotificationCenter::removeObserver(void const* observer)
{
    if (!observer)
        return;
    for (auto& registration : m_registrations) {
        if (registration->observer == observer)
            registration->removed = true;
    }
    compact();
}

void NotificationCenter::removeObserver(void const* observer, std::string_view name, Object const* sender)
{
    if (!observer)
        return;
    for (auto& registration : m_registrations) {
        if (registration->observer != observer || registration->name != name)
            continue;
        // With no sender given, every registration of that observer and name is marked, whatever
        // its sender. A registration whose sender is gone locks to null and so never matches a
        // given sender.
        if (sender && registration->sender.lock().get() != sender)
            continue;
        registration->removed = true;
    }
    compact();
}

void NotificationCenter::removeId(std::uint64_t id)
{
    for (auto& registration : m_registrations) {
        if (registration->id == id)
            registration->removed = true;
    }
    compact();
}

void NotificationCenter::compact()
{
    // While a post is being delivered its snapshot still holds the registrations; the removed flag
    // keeps them silent and they are dropped from the list once no post is running.
    if (m_postDepth == 0)
        std::erase_if(m_registrations, [](auto const& registration) { return registration->removed; });
}

void NotificationCenter::post(std::string name, std::shared_ptr<Object> object, Value userInfo)
{
    Notification notification { std::move(name), std::move(object), std::move(userInfo) };
    if (m_tap) {
        // Called through a copy so the tap may replace itself with setTap while it runs.
        auto tap = m_tap;
        tap(notification);
    }

    // Handlers added during this post are missing from the snapshot. Ones removed during it are
    // still there, but their flag skips them.
    auto snapshot = m_registrations;
    ++m_postDepth;
    for (auto const& registration : snapshot) {
        if (registration->removed || registration->name != notification.name)
            continue;
        if (!registration->anySender) {
            auto sender = registration->sender.lock();
            // An expired sender matches nothing, not even a post whose object is null.
            if (!sender || sender != notification.object)
                continue;
        }
        auto handler = registration->handler;
        (*handler)(notification);
    }
    --m_postDepth;
    // Only the outermost post, back at depth zero, drops the records marked during delivery.
    compact();
}

void NotificationCenter::setTap(Handler tap)
{
    m_tap = std::move(tap);
}

} // namespace core
