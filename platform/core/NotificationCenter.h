#pragma once
// core::NotificationCenter: app-wide events by name. post() delivers synchronously, on the posting
// thread (the main thread in this app), to every matching observer in registration order. Observers
// register by name, optionally only for one sender; an observer identity groups registrations so that
// removeObserver() drops all of them. Registering or removing during a post is safe: a removed
// observer gets nothing more, one added during a post is first called by the next post.

#include "core/Object.h"
#include "core/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct Notification {
    std::string name;
    std::shared_ptr<Object> object; // the sender, may be null
    Value userInfo;                 // null when there is none
};

class NotificationCenter {
public:
    using Handler = std::function<void(Notification const&)>;

    // A registration made with observe(); removes it on destruction.
    class Token {
    public:
        Token() = default;
        Token(NotificationCenter* center, std::uint64_t id) : m_center(center), m_id(id) {}
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        ~Token() { reset(); }
        void reset();

    private:
        NotificationCenter* m_center = nullptr;
        std::uint64_t m_id = 0;
    };

    // The centre of the current core::Context.
    static NotificationCenter& defaultCenter();

    // Registers `handler` for `name` under the identity `observer` (only compared, never used);
    // `sender` limits it to posts whose object is that one (null: any sender). The sender is held weakly:
    // once it is gone the registration matches nothing.
    void addObserver(void const* observer, std::string name, std::shared_ptr<Object> const& sender, Handler handler);
    // Removes every registration of `observer`.
    void removeObserver(void const* observer);
    // Removes the registrations of `observer` for `name` (and only for that sender when given).
    void removeObserver(void const* observer, std::string_view name, Object const* sender = nullptr);

    // Same as addObserver, owned by the returned token.
    [[nodiscard]] Token observe(std::string name, std::shared_ptr<Object> const& sender, Handler handler);

    void post(std::string name, std::shared_ptr<Object> object = nullptr, Value userInfo = {});

    // Sees every post before the observers do (the headless host's trace). Cleared with nullptr.
    void setTap(Handler tap);

private:
    struct Registration {
        std::uint64_t id = 0;
        void const* observer = nullptr;
        std::string name;
        bool anySender = true;
        std::weak_ptr<Object> sender;
        std::shared_ptr<Handler> handler;
        bool removed = false;
    };
    void removeId(std::uint64_t id);
    void compact();

    std::vector<std::shared_ptr<Registration>> m_registrations;
    std::uint64_t m_lastId = 0;
    int m_postDepth = 0;
    Handler m_tap;
};

} // namespace core
