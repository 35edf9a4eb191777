#pragma once
// core::ContextFlag<Tag>: a process-wide yes/no ("the first cup was poured") that lives in the current
// core::Context, so every new context starts with it false and nobody resets it by hand. Declare one
// per flag with a tag type of its own; the object itself holds nothing. Any thread.

#include "core/Context.h"

#include <atomic>

namespace core {

template<class Tag>
class ContextFlag {
public:
    constexpr ContextFlag() = default;

    operator bool() const { return slot().value.load(); }
    ContextFlag& operator=(bool value)
    {
        slot().value.store(value);
        return *this;
    }

private:
    struct Slot {
        std::atomic<bool> value { false };
    };
    static Slot& slot() { return Context::current().service<Slot>(); }
};

} // namespace core
