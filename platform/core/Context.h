#pragma once
// core::Context: the process-wide services of one run of the app - the run loop, the notification
// centre, the user defaults, the device, the random source, and whatever the layers above keep for
// the whole process (the animator, the application, the audio engine, the analytics clients, the
// app's catalogue and sound service, flags such as "the first cup was poured"). `main`, the headless
// host and the test main each make one; destroying it destroys every service it made, newest first,
// so the next context starts from nothing. Nobody resets a service by hand.
//
// The context knows none of the types it holds: a service is made on first use by the layer that
// owns it, in a slot keyed by its type. A service that needs another asks for it while it is being
// made, so it is made later and destroyed earlier than what it uses.
//
// Contexts nest: a new one becomes current and hides the one that was current until it is destroyed
// (a test's own context inside the test program's). Destroy them in the reverse order of making them.
// Only the main thread makes and destroys contexts; services may be asked for from any thread.
//
// Spelling. A process-wide service answers from a static accessor on its class that asks the current
// context: new ones are written
//     Foo& Foo::shared() { return core::Context::current().service<Foo>(); }
// The accessors that predate the context keep their names and work the same way: RunLoop::main(),
// NotificationCenter::defaultCenter(), UserDefaults::standard(), Device::current(),
// RandomSource::shared(), and the shared()/sharedInstance() of the classes above the platform.

#include "core/Check.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace core {

class Context {
public:
    Context();
    ~Context();
    Context(Context const&) = delete;
    Context& operator=(Context const&) = delete;

    // The innermost context alive. Checked: make one first.
    static Context& current();
    static bool exists() { return s_current.load() != nullptr; }

    // The service of type T, made on first use with `make` (a callable answering std::shared_ptr<T>).
    template<class T, class Make>
    std::shared_ptr<T> const& shared(Make&& make)
    {
        std::size_t const index = slotIndex<T>();
        std::lock_guard guard(m_lock);
        if (auto const* found = findLocked(index))
            return static_cast<Holder<T> const*>(found)->value;
        auto holder = std::make_unique<Holder<T>>(make()); // may ask for other services first
        ZORBEL_CHECK(holder->value, "a service's factory must make the service");
        return static_cast<Holder<T> const*>(storeLocked(index, std::move(holder)))->value;
    }
    template<class T, class Make>
    T& service(Make&& make) { return *shared<T>(std::forward<Make>(make)); }
    // The same, made with T's default constructor.
    template<class T>
    T& service() { return *shared<T>([] { return std::make_shared<T>(); }); }
    // Runs `close` when the context starts to go, before any service is destroyed (newest first): a
    // service drops what others' objects left in it while all of them still exist.
    void onClose(std::function<void()> close)
    {
        std::lock_guard guard(m_lock);
        m_closers.push_back(std::move(close));
    }

    // The service of type T when it has been made; null otherwise (nothing is made).
    template<class T>
    T* existing() const
    {
        std::lock_guard guard(m_lock);
        auto const* found = findLocked(slotIndex<T>());
        return found ? static_cast<Holder<T> const*>(found)->value.get() : nullptr;
    }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template<class T>
    struct Holder final : Slot {
        explicit Holder(std::shared_ptr<T> v) : value(std::move(v)) {}
        std::shared_ptr<T> value;
    };

    static std::size_t nextSlotIndex();
    template<class T>
    static std::size_t slotIndex()
    {
        static std::size_t const index = nextSlotIndex();
        return index;
    }
    Slot const* findLocked(std::size_t index) const;
    Slot const* storeLocked(std::size_t index, std::unique_ptr<Slot> slot);

    static inline std::atomic<Context*> s_current { nullptr };

    Context* m_outer = nullptr;
    mutable std::recursive_mutex m_lock; // recursive: a factory asks for the services it uses
    std::vector<std::unique_ptr<Slot>> m_slots; // by slot index
    std::vector<std::size_t> m_made; // slot indexes in the order they were made
    std::vector<std::function<void()>> m_closers;
};

} // namespace core
